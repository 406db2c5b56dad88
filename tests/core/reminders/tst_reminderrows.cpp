#include "core/reminders/ReminderRows.h"
#include "core/reports/ReportContext.h"

#include <QTest>

// The report engine reads reminder rows by the work table's column names.
class TestReminderRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsByColumnName_data();
    void fieldsByColumnName();
    void reportExpressionsNameTheMember();
};

namespace {

ReminderRows twoRows()
{
    return ReminderRows({{.medicNum = "M1",
                          .siteAddress = "1 Main St",
                          .siteCity = "Shelbyville",
                          .supervisorEmail = "n@example.org",
                          .certOD = "CPR\t\t3/1/2026\r\n"},
                         {.medicNum = "M2"}});
}

} // namespace

void TestReminderRows::fieldsByColumnName_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("as spelt") << 0 << "SiteAddress" << QVariant(QStringLiteral("1 Main St"));
    QTest::newRow("lower case") << 0 << "siteaddress" << QVariant(QStringLiteral("1 Main St"));
    QTest::newRow("upper case") << 0 << "SITECITY" << QVariant(QStringLiteral("Shelbyville"));
    QTest::newRow("supervisor's e-mail") << 0 << "SupervisorEmail" << QVariant(QStringLiteral("n@example.org"));
    QTest::newRow("second row") << 1 << "MedicNum" << QVariant(QStringLiteral("M2"));
    QTest::newRow("empty text is null") << 0 << "cert90" << QVariant();
    QTest::newRow("no such column") << 0 << "CertName" << QVariant();
    QTest::newRow("no such row") << 2 << "MedicNum" << QVariant();
    QTest::newRow("negative row") << -1 << "MedicNum" << QVariant();
}

void TestReminderRows::fieldsByColumnName()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const ReminderRows rows = twoRows();
    QCOMPARE(rows.rowCount(), 2);
    const QVariant read = rows.value(row, field);
    QCOMPARE(read.isNull(), value.isNull());
    QCOMPARE(read, value);
}

void TestReminderRows::reportExpressionsNameTheMember()
{
    const ReminderRows rows = twoRows();
    const ReportContext context{&rows, 0, 1, {}};
    QCOMPARE(ReminderRows::text(context, &ReminderRow::certOD), QStringLiteral("CPR\t\t3/1/2026\r\n"));
    QVERIFY(ReminderRows::isNull(context, &ReminderRow::cert30));
    QVERIFY(!ReminderRows::isNull(context, &ReminderRow::supervisorEmail));
}

QTEST_GUILESS_MAIN(TestReminderRows)
#include "tst_reminderrows.moc"
