#pragma once

#include "TestDatabase.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>

// A database with the full schema opened by a real TDM on either engine:
// SQLite through medic.mdb, PostgreSQL through a medic.mdw naming a fresh
// server database. Helpers put medics, sites, certifications and CEUs in.
class MedicFixture
{
public:
    using Engine = TestDatabase::Engine;

    explicit MedicFixture(Engine engine) : m_engine(engine)
    {
        const QString user = QStringLiteral("medic");
        const QString password = QStringLiteral("secret-for-tests");
        QString error;
        m_dm = std::make_unique<TDM>();
        if (engine == Engine::SQLite) {
            if (!TDM::createDatabase(m_dir.path(), user, password, &error)) {
                QTest::qFail(qPrintable(QStringLiteral("createDatabase: ") + error), __FILE__, __LINE__);
                return;
            }
            if (!m_dm->open(user, password, m_dir.path()))
                QTest::qFail(qPrintable(m_dm->openError()), __FILE__, __LINE__);
            return;
        }
        m_pg = std::make_unique<TestDatabase>(engine);
        if (!TDM::createServerSchema(m_pg->db(), QString(), &error)) {
            QTest::qFail(qPrintable(QStringLiteral("createServerSchema: ") + error), __FILE__, __LINE__);
            return;
        }
        QFile mdw(m_dir.filePath(QStringLiteral("medic.mdw")));
        if (!mdw.open(QIODevice::WriteOnly))
            return;
        mdw.write(QStringLiteral("[Server]\nhost=%1\nport=%2\ndatabase=%3\nsslmode=disable\n")
                      .arg(TestDatabase::pgSetting(QStringLiteral("host")),
                           TestDatabase::pgSetting(QStringLiteral("port")), m_pg->location())
                      .toUtf8());
        mdw.close();
        if (!m_dm->open(TestDatabase::pgSetting(QStringLiteral("user")), password, m_dir.path()))
            QTest::qFail(qPrintable(m_dm->openError()), __FILE__, __LINE__);
    }

    ~MedicFixture() { m_dm.reset(); }

    Engine engine() const { return m_engine; }
    TDM &dm() const { return *m_dm; }
    QSqlDatabase db() const { return m_dm->ADOConnection(); }
    const Dialect &dialect() const { return m_dm->dialect(); }
    QString folder() const { return m_dir.path(); }

    bool run(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    QVariant date(const QDate &day) const { return dialect().toDb(QDateTime(day, QTime(0, 0)), FieldKind::DateTime); }
    QVariant yes(bool on) const { return dialect().toDb(on, FieldKind::YesNo); }

    void addMedic(const QString &number, const QString &first, const QString &last, const QVariant &email = QVariant(),
                  const QVariant &recert = QVariant()) const
    {
        run(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, ADDRESS, CITY, STATE, ZIP, email, "
                           "Status, LastStateRecertDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {number, first, last, QStringLiteral("1 Elm St"), QStringLiteral("Trenton"), QStringLiteral("NJ"),
             QStringLiteral("08601"), email, recert.isNull() ? QVariant() : date(recert.toDate())});
    }

    int addSite(const QString &code) const
    {
        run(QStringLiteral("INSERT INTO Sites (Site, SiteName) VALUES (?, ?)"), {code, code + QStringLiteral(" base")});
        return value(QStringLiteral("SELECT SiteID FROM Sites WHERE Site = ?"), {code}).toInt();
    }

    void link(const QString &medic, int siteId, bool main) const
    {
        run(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, ?)"),
            {medic, siteId, yes(main)});
    }

    int addCert(const QString &name, bool required) const
    {
        run(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES (?, ?, 2, ?)"),
            {name, name + QStringLiteral(" full"), yes(required)});
        return value(QStringLiteral("SELECT CertID FROM Certs WHERE CertName = ?"), {name}).toInt();
    }

    void holds(const QString &medic, int certId, const QDate &expires) const
    {
        run(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) VALUES (?, ?, ?, ?)"),
            {medic, certId, date(QDate(2020, 1, 1)), expires.isValid() ? date(expires) : QVariant()});
    }

    int addCategory(const QString &name) const
    {
        run(QStringLiteral("INSERT INTO Categories (CatName) VALUES (?)"), {name});
        return value(QStringLiteral("SELECT CategoryID FROM Categories WHERE CatName = ?"), {name}).toInt();
    }

    int addClass(const QString &title, int categoryId) const
    {
        run(QStringLiteral("INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) VALUES (?, ?, 1)"),
            {categoryId, title});
        return value(QStringLiteral("SELECT ClassID FROM Classes WHERE ClassTitle = ?"), {title}).toInt();
    }

    void addCeu(const QString &medic, int classId, int categoryId, int hours, const QDate &completed) const
    {
        run(QStringLiteral("INSERT INTO MedicCEUs (MedicNum, ClassID, CategoryID, Hours, DateCompleted, Refresh) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {medic, classId, categoryId, hours, date(completed), yes(false)});
    }

    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_pg;
    std::unique_ptr<TDM> m_dm;
};
