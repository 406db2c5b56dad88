#include "core/data/Dialect.h"

#include <QDateTime>
#include <QTest>

namespace {

// Qt's own readings of a date text, in the order a date column was always read.
QDateTime generalParse(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Dialect::dateTimeFormat());
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedDateReadsAsTheGeneralParser_data();
    void storedDateReadsAsTheGeneralParser();
};

void TestDialect::storedDateReadsAsTheGeneralParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime none;
    QTest::newRow("midnight") << "2026-03-10 00:00:00" << QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    QTest::newRow("time of day") << "2026-03-10 14:30:15" << QDateTime(QDate(2026, 3, 10), QTime(14, 30, 15));
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("year 1") << "0001-01-01 00:00:00" << QDateTime(QDate(1, 1, 1), QTime(0, 0));
    QTest::newRow("year 9999") << "9999-12-31 23:59:59" << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    // The tests run in New York time: this hour is skipped in spring.
    QTest::newRow("in the spring gap") << "2026-03-08 02:30:00" << generalParse("2026-03-08 02:30:00");
    QTest::newRow("twice in autumn") << "2026-11-01 01:30:00" << generalParse("2026-11-01 01:30:00");
    QTest::newRow("year 0") << "0000-01-01 00:00:00" << generalParse("0000-01-01 00:00:00");
    QTest::newRow("no such day") << "2026-02-30 10:00:00" << none;
    QTest::newRow("month 13") << "2026-13-01 10:00:00" << none;
    QTest::newRow("hour 24") << "2026-03-10 24:00:00" << generalParse("2026-03-10 24:00:00");
    // The general reading takes a bad time of day for midnight.
    QTest::newRow("minute 60") << "2026-03-10 10:60:00" << QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    QTest::newRow("second 60") << "2026-03-10 10:00:60" << generalParse("2026-03-10 10:00:60");
    QTest::newRow("blank for a digit") << "2026-03- 1 10:00:00" << generalParse("2026-03- 1 10:00:00");
    QTest::newRow("signed year") << "+026-03-10 10:00:00" << generalParse("+026-03-10 10:00:00");
    QTest::newRow("wide digits") << QString::fromUtf8("２０２６-03-10 10:00:00")
                                 << generalParse(QString::fromUtf8("２０２６-03-10 10:00:00"));
    QTest::newRow("T between") << "2026-03-10T10:00:00" << QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    QTest::newRow("slashes") << "2026/03/10 10:00:00" << generalParse("2026/03/10 10:00:00");
    QTest::newRow("one-digit month") << "2026-3-10 10:00:00" << generalParse("2026-3-10 10:00:00");
    QTest::newRow("date only") << "2026-03-10" << QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    QTest::newRow("zone") << "2026-03-10 10:00:00Z" << generalParse("2026-03-10 10:00:00Z");
    QTest::newRow("leading blank") << " 2026-03-10 10:00:00" << generalParse(" 2026-03-10 10:00:00");
    QTest::newRow("empty") << "" << none;
    QTest::newRow("garbage") << "not a date at all!!" << none;
}

void TestDialect::storedDateReadsAsTheGeneralParser()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(generalParse(text), expected);
    for (const char *driver : {"QSQLITE", "QPSQL"}) {
        const Dialect &dialect = Dialect::forDriver(QString::fromLatin1(driver));
        const QVariant stored = dialect.storedDate(text);
        const QVariant read = dialect.fromDb(text, FieldKind::DateTime);
        QCOMPARE(stored.isValid(), expected.isValid());
        QCOMPARE(read.isValid(), expected.isValid());
        if (!expected.isValid())
            continue;
        QCOMPARE(stored.toDateTime(), expected);
        QCOMPARE(read.toDateTime(), expected);
        QCOMPARE(stored.toDateTime().offsetFromUtc(), expected.offsetFromUtc());
    }
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
