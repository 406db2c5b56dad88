#include "Recorders.h"
#include "core/reports/StatusEmail.h"
#include "core/reports/VariantRows.h"

#include <QTest>

namespace {
VariantRows certRows(const QStringList &exps)
{
    VariantRows rows;
    int i = 0;
    for (const QString &exp : exps) {
        rows.append({{"MedicNum", "1001"},
                     {"FullName", "Ann  Adams"},
                     {"CertName", QStringLiteral("C%1").arg(++i)},
                     {"Expires", QDateTime(QDate(2026, 3, i), QTime(0, 0))},
                     {"Req", i == 1 ? "Required" : "        "},
                     {"Exp", exp}});
    }
    return rows;
}
const QString Forward = QStringLiteral("\r\nPlease forward copies of your certification(s) to your Site Supervisor and "
                                       "myself as soon as possible, thank you.\r\n");
} // namespace

class TestStatusEmail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void body_data();
    void body();
    void fullName_data();
    void fullName();
    void recipients_data();
    void recipients();
    void failureDisconnects();
};

void TestStatusEmail::body_data()
{
    QTest::addColumn<QStringList>("exps");
    QTest::addColumn<QString>("salutation");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    const QString head = "Dear Ann  Adams,\r\nYour current certification status:\r\n\r\nCert\t\tExpires\r\n";
    const QString line1 = "C1\t\t3/1/2026\t\tRequired\t\t";
    const QString line2 = "C2\t\t3/2/2026\t\t        \t\t";
    const QString tail = "\r\nSincerely,\r\nJo Q. Smith\r\nCoordinator";
    QTest::newRow("all current") << QStringList{"Current", "Current"} << "Sincerely,"
                                 << "Cert Status for [ 1001] - Ann  Adams"
                                 << head + line1 + "Current\r\n" + line2 + "Current\r\n" + tail;
    QTest::newRow("expired, said once") << QStringList{"Expired", "Expired"} << "Sincerely,"
                                        << "Cert Status for [ 1001] - Ann  Adams"
                                        << head + line1 + "Expired\r\n" + line2 + "Expired\r\n" + Forward + tail;
    QTest::newRow("two-line salutation")
        << QStringList{"Current"} << "With thanks,\\nThe office"
        << "Cert Status for [ 1001] - Ann  Adams"
        << head + line1 + "Current\r\n\r\nWith thanks,\r\nThe office\r\nJo Q. Smith\r\nCoordinator";
    QTest::newRow("no certifications") << QStringList() << "Sincerely,"
                                       << "Cert Status for [ ] - "
                                       << "Dear ,\r\nYour current certification status:\r\n\r\nCert\t\tExpires\r\n"
                                              + tail;
}

void TestStatusEmail::body()
{
    QFETCH(QStringList, exps);
    QFETCH(QString, salutation);
    const VariantRows rows = certRows(exps);
    const StatusEmail::Sender sender{"Jo", "Q", "Smith", "Coordinator", "jo@example.org", salutation};
    QTEST(StatusEmail::subject(rows), "subject");
    QTEST(StatusEmail::body(rows, sender), "body");
}

void TestStatusEmail::fullName_data()
{
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("name");
    QTest::newRow("initial") << "Q"
                             << "Smith"
                             << "Jo Q. Smith";
    QTest::newRow("longer") << "Quinn"
                            << "Smith"
                            << "Jo Quinn Smith";
    QTest::newRow("empty middle") << ""
                                  << "Smith"
                                  << "Jo Smith";
    QTest::newRow("empty last") << "Q"
                                << ""
                                << "Jo Q.";
}

void TestStatusEmail::fullName()
{
    QFETCH(QString, middle);
    QFETCH(QString, last);
    QTEST(StatusEmail::fullName({"Jo", middle, last, {}, {}, {}}), "name");
}

void TestStatusEmail::recipients_data()
{
    QTest::addColumn<QString>("userEmail");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("user copied") << "jo@example.org"
                                 << QStringList{"connect", "create", "format", "to ann@example.org",
                                                "cc jo@example.org"};
    QTest::newRow("no user e-mail") << "" << QStringList{"connect", "create", "format", "to ann@example.org"};
}

void TestStatusEmail::recipients()
{
    QFETCH(QString, userEmail);
    QFETCH(QStringList, calls);
    RecordingMailClient mail;
    QString error;
    const VariantRows rows = certRows({"Current"});
    const StatusEmail::Sender sender{"Jo", "", "Smith", "Coordinator", userEmail, "Bye"};
    QVERIFY(StatusEmail::compose(mail, "ann@example.org", rows, sender, &error));
    calls << "subject " + StatusEmail::subject(rows) << "body " + StatusEmail::body(rows, sender) << "display"
          << "disconnect";
    QCOMPARE(mail.calls, calls);
}

void TestStatusEmail::failureDisconnects()
{
    RecordingMailClient mail;
    mail.failAt = "to ";
    // The plain-text format may be refused; the message goes on.
    QString error;
    QVERIFY(!StatusEmail::compose(mail, "ann@example.org", certRows({"Current"}), {}, &error));
    QCOMPARE(error, QStringLiteral("refused"));
    QCOMPARE(mail.calls, (QStringList{"connect", "create", "format", "to ann@example.org", "disconnect"}));

    RecordingMailClient formatRefused;
    formatRefused.failAt = "format";
    QVERIFY(StatusEmail::compose(formatRefused, "ann@example.org", certRows({"Current"}), {}, &error));
    QCOMPARE(formatRefused.calls.last(), QStringLiteral("disconnect"));
    QVERIFY(formatRefused.calls.contains("display"));
}

QTEST_GUILESS_MAIN(TestStatusEmail)
#include "tst_statusemail.moc"
