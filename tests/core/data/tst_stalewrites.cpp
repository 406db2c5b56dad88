#include "core/data/DataSet.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using Engine = TestDatabase::Engine;

namespace {

const QString updateRefused
    = "Row cannot be located for updating. Some values may have been changed since it was last read.";
const QString deleteRefused
    = "Row cannot be located for deleting. Some values may have been changed since it was last read.";

// A second copy of the program: its own connection to the same database.
class OtherCopy
{
public:
    OtherCopy(const TestDatabase &tdb, const QString &name) : m_name(name)
    {
        if (tdb.engine() == Engine::SQLite) {
            m_db = QSqlDatabase::addDatabase("QSQLITE", name);
            m_db.setDatabaseName(tdb.location());
            m_db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        } else {
            m_db = QSqlDatabase::addDatabase("QPSQL", name);
            m_db.setHostName(TestDatabase::pgSetting("host"));
            m_db.setPort(TestDatabase::pgSetting("port").toInt());
            m_db.setUserName(TestDatabase::pgSetting("user"));
            m_db.setDatabaseName(tdb.location());
        }
        m_db.open();
    }
    ~OtherCopy()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The program's own tables: Medics has texts and a memo that compare without
// case, a date and a long, and here a floating column no kind describes;
// Certs has a yes/no with a default and a counter.
std::unique_ptr<DataSet> table(const QSqlDatabase &db, const QString &name)
{
    auto ds = std::make_unique<DataSet>(db);
    ds->setSql("SELECT * FROM " + name);
    ds->setUpdateTable(name, {});
    return ds;
}

QVariant stored(const TestDatabase &tdb, const QString &tableName, const QString &column)
{
    const auto ds = table(tdb.db(), tableName);
    if (!ds->open() || ds->recordCount() != 1)
        return QString("<not one row>");
    return ds->value(column);
}

int rows(const TestDatabase &tdb, const QString &tableName)
{
    QSqlQuery q(tdb.db());
    return q.exec("SELECT COUNT(*) FROM " + tableName) && q.next() ? q.value(0).toInt() : -1;
}

QDateTime at(int day, QTime time = QTime(0, 0))
{
    return QDateTime(QDate(2001, 2, day), time);
}

} // namespace

// Two copies of the program on one database: a save or delete over a row the
// other copy changed since it was read fails instead of overwriting or
// removing the newer values.
class TestStaleWrites : public QObject
{
    Q_OBJECT

private:
    // One medic with the given columns, one certification type that is not required.
    std::unique_ptr<TestDatabase> makeDb(const QVariantMap &medic)
    {
        const Engine engine = EngineTest::engine();
        auto tdb = std::make_unique<TestDatabase>(engine);
        QString error;
        if (!tdb->isOpen() || !SchemaBuilder::create(tdb->db(), &error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        const Dialect &dialect = Dialect::forDatabase(tdb->db());
        const QString real = engine == Engine::SQLite ? "REAL" : "double precision";
        if (!tdb->exec("ALTER TABLE Medics ADD COLUMN Ratio " + real)
            || !tdb->exec("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR', 2)"))
            return nullptr;
        QStringList columns{"MedicNum"}, marks{"?"};
        QVariantList values{"M1"};
        for (auto it = medic.cbegin(); it != medic.cend(); ++it) {
            const ColumnDef *def = Schema::column("Medics", it.key());
            columns << it.key();
            marks << "?";
            values << (def ? dialect.toDb(it.value(), def->kind) : it.value());
        }
        QSqlQuery q(tdb->db());
        q.prepare(QString("INSERT INTO Medics (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return nullptr;
        }
        return tdb;
    }

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void staleSave_data();
    void staleSave();
    void staleDelete_data();
    void staleDelete();
    void datesWrittenByOtherTools_data();
    void datesWrittenByOtherTools();
    void rowGoneElsewhere();
    void newRowSavedAndDeletedAgain();
};

#define NEED_DB(medic)                                                                                                 \
    auto tdbHolder = makeDb(medic);                                                                                    \
    if (!tdbHolder)                                                                                                    \
        QFAIL("database setup failed");                                                                                \
    TestDatabase &tdb = *tdbHolder

void TestStaleWrites::staleSave_data()
{
    QTest::addColumn<QVariantMap>("medic");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("otherColumn");
    QTest::addColumn<QVariant>("otherValue");
    QTest::addColumn<QString>("myColumn");
    QTest::addColumn<QVariant>("myValue");
    QTest::addColumn<bool>("stale");
    const double sum = 0.1 + 0.2; // 0.30000000000000004: no short decimal form
    const QVariantMap full{
        {"LASTNAME", "smith"}, {"Notes", "call back"}, {"DOB", at(1, QTime(8, 0))}, {"Status", 1}, {"Ratio", sum}};
    const auto row = [](const char *what, const QVariantMap &medic, const char *table, const char *otherColumn,
                        const QVariant &other, const char *myColumn, const QVariant &mine, bool stale) {
        QTest::newRow(what) << medic << QString(table) << QString(otherColumn) << other << QString(myColumn) << mine
                            << stale;
    };
    row("text changed", full, "Medics", "LASTNAME", "jones", "LASTNAME", "brown", true);
    // The columns compare without case, the check does not.
    row("text case only", full, "Medics", "LASTNAME", "Smith", "LASTNAME", "brown", true);
    row("memo case only", full, "Medics", "Notes", "Call back", "Notes", "done", true);
    row("text was null", {}, "Medics", "LASTNAME", "jones", "LASTNAME", "brown", true);
    row("text made null", full, "Medics", "LASTNAME", QVariant(), "LASTNAME", "brown", true);
    row("date a day later", full, "Medics", "DOB", at(2, QTime(8, 0)), "DOB", at(5), true);
    row("date a second later", full, "Medics", "DOB", at(1, QTime(8, 0, 1)), "DOB", at(5), true);
    row("date was null", {}, "Medics", "DOB", at(2), "DOB", at(5), true);
    row("long", full, "Medics", "Status", 2, "Status", 3, true);
    row("long was null", {}, "Medics", "Status", 2, "Status", 3, true);
    row("floating", full, "Medics", "Ratio", 0.5, "Ratio", 0.75, true);
    row("yes/no", full, "Certs", "Required", true, "Required", true, true);
    // Only the columns this copy changes are checked.
    row("other column changed", full, "Medics", "Status", 2, "LASTNAME", "brown", false);
    row("other copy cleared another column", full, "Medics", "Notes", QVariant(), "DOB", at(5), false);
    row("null columns, other column changed", {}, "Medics", "Status", 2, "LASTNAME", "brown", false);
    row("floating read and written back", full, "Medics", "Status", 2, "Ratio", 0.75, false);
    row("yes/no kept, other column changed", full, "Certs", "RenewalCycle", 3, "Required", true, false);
}

void TestStaleWrites::staleSave()
{
    QFETCH(QVariantMap, medic);
    QFETCH(QString, table);
    QFETCH(QString, otherColumn);
    QFETCH(QVariant, otherValue);
    QFETCH(QString, myColumn);
    QFETCH(QVariant, myValue);
    QFETCH(bool, stale);
    NEED_DB(medic);
    OtherCopy other(tdb, "other_copy");
    QVERIFY(other.db().isOpen());

    const auto mine = ::table(tdb.db(), table);
    QVERIFY(mine->open());
    const auto theirs = ::table(other.db(), table);
    QVERIFY(theirs->open());
    QVERIFY(theirs->fieldByName(otherColumn).setValue(otherValue));
    QVERIFY2(theirs->post(), qPrintable(theirs->lastError().description));

    QStringList reported;
    connect(mine.get(), &DataSet::postError, this, [&reported](const DbError &e) { reported << e.description; });
    QVERIFY(mine->fieldByName(myColumn).setValue(myValue));
    QCOMPARE(mine->post(), !stale);
    if (!stale) {
        QVERIFY(reported.isEmpty());
        QCOMPARE(stored(tdb, table, myColumn), myValue);
        QCOMPARE(stored(tdb, table, otherColumn), otherValue);
        return;
    }
    QCOMPARE(reported, QStringList{updateRefused});
    QCOMPARE(mine->lastError().description, updateRefused);
    // The record stays in edit with what the user typed; the newer value stays in the table.
    QCOMPARE(mine->state(), DataSet::State::Edit);
    QCOMPARE(mine->value(myColumn), myValue);
    QCOMPARE(stored(tdb, table, otherColumn), otherValue);

    // Read again, the same change goes through.
    QVERIFY(mine->cancel());
    QVERIFY(mine->requery());
    QCOMPARE(mine->value(otherColumn), otherValue);
    QVERIFY(mine->fieldByName(myColumn).setValue(myValue));
    QVERIFY2(mine->post(), qPrintable(mine->lastError().description));
    QCOMPARE(stored(tdb, table, myColumn), myValue);
}

void TestStaleWrites::staleDelete_data()
{
    QTest::addColumn<QString>("otherColumn");
    QTest::addColumn<QVariant>("otherValue");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("unchanged") << QString() << QVariant() << true;
    QTest::newRow("text case only") << "LASTNAME" << QVariant("Smith") << false;
    QTest::newRow("null column set") << "Notes" << QVariant("new") << false;
    QTest::newRow("date") << "DOB" << QVariant(at(3)) << false;
    QTest::newRow("floating") << "Ratio" << QVariant(2.5) << false;
}

void TestStaleWrites::staleDelete()
{
    QFETCH(QString, otherColumn);
    QFETCH(QVariant, otherValue);
    QFETCH(bool, deleted);
    // Notes and most other columns stay null.
    NEED_DB((QVariantMap{{"LASTNAME", "smith"}, {"DOB", at(1)}, {"Status", 1}, {"Ratio", 0.1 + 0.2}}));
    OtherCopy other(tdb, "other_copy");
    QVERIFY(other.db().isOpen());

    const auto mine = table(tdb.db(), "Medics");
    QVERIFY(mine->open());
    if (!otherColumn.isEmpty()) {
        const auto theirs = table(other.db(), "Medics");
        QVERIFY(theirs->open());
        QVERIFY(theirs->fieldByName(otherColumn).setValue(otherValue));
        QVERIFY(theirs->post());
    }
    QStringList reported;
    connect(mine.get(), &DataSet::deleteError, this, [&reported](const DbError &e) { reported << e.description; });
    QCOMPARE(mine->remove(), deleted);
    QCOMPARE(mine->isEmpty(), deleted);
    QCOMPARE(reported, deleted ? QStringList() : QStringList{deleteRefused});
    QCOMPARE(rows(tdb, "Medics"), deleted ? 0 : 1);
}

void TestStaleWrites::datesWrittenByOtherTools_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sqliteOnly");
    // A timestamp column keeps no text form: only the fraction differs there.
    QTest::newRow("date only") << "2001-02-01" << true;
    QTest::newRow("ISO form") << "2001-02-01T08:00:00" << true;
    QTest::newRow("fraction of a second") << "2001-02-01 08:00:00.250" << false;
}

void TestStaleWrites::datesWrittenByOtherTools()
{
    QFETCH(QString, text);
    QFETCH(bool, sqliteOnly);
    if (sqliteOnly && EngineTest::isPostgres())
        QSKIP("Text forms of a date: PostgreSQL stores a timestamp");
    NEED_DB({});
    // Read to the second, a date another tool wrote in another form is still
    // the date as read: saving over it works, and so does deleting the row.
    QSqlQuery q(tdb.db());
    q.prepare(EngineTest::isPostgres() ? "UPDATE Medics SET DOB = CAST(? AS timestamp)" : "UPDATE Medics SET DOB = ?");
    q.addBindValue(text);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    const auto mine = table(tdb.db(), "Medics");
    QVERIFY(mine->open());
    QCOMPARE(mine->value("DOB").toDateTime().date(), QDate(2001, 2, 1));
    QVERIFY(mine->fieldByName("DOB").setValue(at(5)));
    QVERIFY2(mine->post(), qPrintable(mine->lastError().description));
    QCOMPARE(stored(tdb, "Medics", "DOB"), QVariant(at(5)));
    QVERIFY(q.exec());
    QVERIFY(mine->requery());
    QVERIFY2(mine->remove(), qPrintable(mine->lastError().description));
    QCOMPARE(rows(tdb, "Medics"), 0);
}

void TestStaleWrites::rowGoneElsewhere()
{
    NEED_DB((QVariantMap{{"LASTNAME", "smith"}}));
    OtherCopy other(tdb, "other_copy");
    const auto mine = table(tdb.db(), "Medics");
    QVERIFY(mine->open());
    QVERIFY(QSqlQuery(other.db()).exec("DELETE FROM Medics"));

    QVERIFY(mine->fieldByName("LASTNAME").setValue("brown"));
    QVERIFY(!mine->post());
    QCOMPARE(mine->lastError().description, updateRefused);
    QCOMPARE(mine->state(), DataSet::State::Edit);
    QVERIFY(!mine->remove());
    QCOMPARE(mine->lastError().description, deleteRefused);
}

void TestStaleWrites::newRowSavedAndDeletedAgain()
{
    NEED_DB({});
    const auto mine = table(tdb.db(), "Certs");
    QVERIFY(mine->open());
    // Inserted without a yes/no: the table's default fills it, while the row
    // as held here has none. Later writes find the row all the same.
    QVERIFY(mine->append());
    for (const char *column : {"CertName", "CertFull"})
        QVERIFY(mine->fieldByName(column).setValue("ACLS"));
    QVERIFY(mine->fieldByName("RenewalCycle").setValue(2));
    QVERIFY2(mine->post(), qPrintable(mine->lastError().description));
    QVERIFY(mine->value("Required").isNull());
    QVERIFY(mine->fieldByName("CertFull").setValue("Advanced life support"));
    QVERIFY(mine->fieldByName("Required").setValue(true));
    QVERIFY2(mine->post(), qPrintable(mine->lastError().description));
    QVERIFY(mine->fieldByName("Required").setValue(false));
    QVERIFY(mine->post());
    QVERIFY2(mine->remove(), qPrintable(mine->lastError().description));
    QCOMPARE(rows(tdb, "Certs"), 1);
    QVERIFY(mine->locate("CertName", "CPR"));
    QVERIFY2(mine->remove(), qPrintable(mine->lastError().description));
    QCOMPARE(rows(tdb, "Certs"), 0);
}

QTEST_GUILESS_MAIN(TestStaleWrites)
#include "tst_stalewrites.moc"
