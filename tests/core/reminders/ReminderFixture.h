#pragma once

#include "TestDatabase.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QVariant>

#include <memory>

// A database with the full schema on either engine and a few helpers that put
// medics, sites and certifications into it. SQLite is a medic.mdb opened by a
// real TDM; PostgreSQL is a fresh server database.
class ReminderFixture
{
public:
    using Engine = TestDatabase::Engine;

    static inline const QString user = QStringLiteral("reminders");
    static inline const QString password = QStringLiteral("secret-for-tests");

    explicit ReminderFixture(Engine engine) : m_engine(engine)
    {
        QString error;
        if (engine == Engine::SQLite) {
            if (!m_dir.isValid() || !TDM::createDatabase(m_dir.path(), user, password, &error)) {
                QTest::qFail(qPrintable(QStringLiteral("createDatabase: ") + error), __FILE__, __LINE__);
                return;
            }
            m_dm = std::make_unique<TDM>();
            if (!m_dm->open(user, password, m_dir.path()))
                QTest::qFail(qPrintable(m_dm->openError()), __FILE__, __LINE__);
            m_db = m_dm->ADOConnection();
        } else {
            m_pg = std::make_unique<TestDatabase>(engine);
            m_db = m_pg->db();
            setZone(m_db);
            if (!TDM::createServerSchema(m_db, QString(), &error))
                QTest::qFail(qPrintable(QStringLiteral("createServerSchema: ") + error), __FILE__, __LINE__);
        }
    }

    static void setZone(const QSqlDatabase &db)
    {
        // As TDM does on the server: timestamps are the program's wall clock.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT set_config('TimeZone', :tz, false)"));
        q.bindValue(QStringLiteral(":tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        q.exec();
    }

    Engine engine() const { return m_engine; }
    QSqlDatabase db() const { return m_db; }
    const Dialect &dialect() const { return Dialect::forDatabase(m_db); }
    QString folder() const { return m_dir.path(); }
    QString pgName() const { return m_pg ? m_pg->location() : QString(); }

    // A second, independent connection, made in the calling thread; the
    // caller keeps the returned TDM (SQLite) alive while using it.
    std::unique_ptr<TDM> openTdm() const
    {
        auto dm = std::make_unique<TDM>();
        dm->open(user, password, m_dir.path());
        return dm;
    }
    QSqlDatabase openPg(const QString &connection) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(TestDatabase::pgSetting(QStringLiteral("host")));
        db.setPort(TestDatabase::pgSetting(QStringLiteral("port")).toInt());
        db.setUserName(TestDatabase::pgSetting(QStringLiteral("user")));
        db.setDatabaseName(pgName());
        db.open();
        setZone(db);
        return db;
    }

    bool run(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(m_db);
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            q.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            ok = q.exec();
        }
        if (!ok) {
            QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    void addMedic(const QString &number, const QVariant &first, const QVariant &middle, const QVariant &last,
                  const QVariant &email = QVariant(), const QVariant &address = QVariant()) const
    {
        run(QStringLiteral(
                "INSERT INTO Medics (MedicNum, FIRSTNAME, Middle, LASTNAME, email, ADDRESS, CITY, STATE, ZIP) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, first, middle, last, email, address, QStringLiteral("Springfield"), QStringLiteral("IL"),
             QStringLiteral("62701")});
    }

    int addCert(const QString &name) const
    {
        run(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES (?, ?, 2)"),
            {name, name + QStringLiteral(" full")});
        return lastId(QStringLiteral("SELECT CertID FROM Certs WHERE CertName = ?"), name);
    }

    int addSite(const QString &code, const QVariant &email, const QString &supervisorFirst = QStringLiteral("Sue"),
                const QString &supervisorLast = QStringLiteral("Visor")) const
    {
        run(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, SiteAddress, SiteCity, "
                           "SiteState, SiteZip, email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, code + QStringLiteral(" station"), supervisorFirst, supervisorLast, QStringLiteral("1 Main St"),
             QStringLiteral("Shelbyville"), QStringLiteral("IL"), QStringLiteral("62565"), email});
        return lastId(QStringLiteral("SELECT SiteID FROM Sites WHERE Site = ?"), code);
    }

    void link(const QString &medic, int siteId, bool main) const
    {
        run(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, ?)"),
            {medic, siteId, dialect().toDb(main, FieldKind::YesNo)});
    }

    void holds(const QString &medic, int certId, const QDateTime &expires, bool instructor = false) const
    {
        run(QStringLiteral(
                "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires) VALUES (?, ?, ?, ?, ?)"),
            {medic, certId, dialect().toDb(instructor, FieldKind::YesNo),
             dialect().toDb(QDateTime(expires.date().addYears(-2), QTime(0, 0)), FieldKind::DateTime),
             dialect().toDb(expires, FieldKind::DateTime)});
    }

    int count(const QString &sql) const
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private:
    int lastId(const QString &sql, const QString &key) const
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.addBindValue(key);
        if (!q.exec() || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TestDatabase> m_pg;
    QSqlDatabase m_db;
};
