#include "core/data/DataRules.h"
#include "core/data/DataSet.h"

#include "TestDatabase.h"

#include <QTest>

class TestDataRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkMandatory_data();
    void checkMandatory();
    void mandatoryMessage_data();
    void mandatoryMessage();
    void nullIfEmptyAndSetOrNull();
};

namespace {
bool openSet(TestDatabase &tdb, DataSet &ds)
{
    if (!tdb.exec("CREATE TABLE T (id INTEGER PRIMARY KEY, a TEXT, b TEXT);\n"
                  "INSERT INTO T (id, a, b) VALUES (1, NULL, NULL)"))
        return false;
    ds.setTable("T", "id");
    return ds.open();
}
} // namespace

void TestDataRules::checkMandatory_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QString>("labelsBefore");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("first");
    QTest::newRow("both null") << QVariant() << QVariant() << QString() << true << "First A, b"
                               << "a";
    QTest::newRow("empty text is missing") << QVariant("") << QVariant("x") << QString() << true << "First A"
                                           << "a";
    QTest::newRow("blanks count as text")
        << QVariant("  ") << QVariant(" ") << QString() << false << QString() << QString();
    QTest::newRow("second only, list already started")
        << QVariant("x") << QVariant() << "Earlier" << true << "Earlier, b"
        << "b";
}

void TestDataRules::checkMandatory()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QString, labelsBefore);
    TestDatabase tdb(TestDatabase::Engine::SQLite);
    DataSet ds(tdb.db());
    QVERIFY(openSet(tdb, ds));
    ds.fieldByName("a").setLabel("First A");
    QVERIFY(ds.fieldByName("a").setValue(a));
    QVERIFY(ds.fieldByName("b").setValue(b));
    bool missing = false;
    QString labels = labelsBefore;
    QString first;
    DataRules::checkMandatory(ds.fieldByName("a"), missing, labels, first);
    DataRules::checkMandatory(ds.fieldByName("b"), missing, labels, first);
    QTEST(missing, "missing");
    QTEST(labels, "labels");
    QTEST(first, "first");
}

void TestDataRules::mandatoryMessage_data()
{
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two") << "Id, Last Name"
                         << "Field(s): Id, Last Name are mandatory!";
}

void TestDataRules::mandatoryMessage()
{
    QFETCH(QString, labels);
    QTEST(DataRules::mandatoryMessage(labels), "message");
}

void TestDataRules::nullIfEmptyAndSetOrNull()
{
    TestDatabase tdb(TestDatabase::Engine::SQLite);
    DataSet ds(tdb.db());
    QVERIFY(openSet(tdb, ds));
    Field &a = ds.fieldByName("a");
    QVERIFY(a.setValue(""));
    QVERIFY(!a.isNull());
    DataRules::nullIfEmpty(a);
    QVERIFY(a.isNull());
    QVERIFY(a.setValue(" "));
    DataRules::nullIfEmpty(a);
    QCOMPARE(a.value(), QVariant(" "));

    Field &b = ds.fieldByName("b");
    DataRules::setOrNull(b, "text");
    QCOMPARE(b.value(), QVariant("text"));
    DataRules::setOrNull(b, "");
    QVERIFY(b.isNull());
    QVERIFY(ds.post());
    ds.requery();
    QVERIFY(ds.fieldByName("a").value() == QVariant(" "));
    QVERIFY(ds.fieldByName("b").isNull());
}

QTEST_GUILESS_MAIN(TestDataRules)
#include "tst_datarules.moc"
