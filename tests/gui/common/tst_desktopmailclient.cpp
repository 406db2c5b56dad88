#include "gui/common/DesktopMailClient.h"

#include "Recorders.h"

#include <QTest>

using Message = MailClient::Message;
using Type = MailClient::Recipient::Type;
Q_DECLARE_METATYPE(MailClient::Message)

// The composer is the only way out: what it is given, and the link it falls back on.
class TestDesktopMailClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsTheMessageToTheComposer_data();
    void handsTheMessageToTheComposer();
    void fallsBackOnAMailtoLink();
    void failsWhenNeitherStarts();
    void cannotSendByItself();
};

namespace {

Message reminder()
{
    return {{{"nina@example.org", Type::To},
             {"sup1@example.org;  sup2@example.org;", Type::Cc},
             {"me@example.org", Type::Cc}},
            "Medic Cert Status  M7 - Nina Novak",
            "Dear Nina:\r\n\r\nACLS\t\t3/1/2026\r\n"};
}

} // namespace

void TestDesktopMailClient::handsTheMessageToTheComposer_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("to, joined and single copies, subject, body")
        << reminder()
        << QStringList{"--utf8",
                       "--cc",
                       "sup1@example.org",
                       "--cc",
                       "sup2@example.org",
                       "--cc",
                       "me@example.org",
                       "--subject",
                       "Medic Cert Status  M7 - Nina Novak",
                       "--body",
                       "Dear Nina:\r\n\r\nACLS\t\t3/1/2026\r\n",
                       "nina@example.org"};
    QTest::newRow("address only") << Message{{{"a@example.org", Type::To}}, {}, {}}
                                  << QStringList{"--utf8", "a@example.org"};
    QTest::newRow("no recipient") << Message{{}, "Hello", {}} << QStringList{"--utf8", "--subject", "Hello"};
}

void TestDesktopMailClient::handsTheMessageToTheComposer()
{
    QFETCH(Message, message);
    QFETCH(QStringList, arguments);
    RecordingDesktop desktop;
    DesktopMailClient client(desktop);
    QVERIFY(client.display(message));
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started.first().program, QString("xdg-email"));
    QCOMPARE(desktop.started.first().arguments, arguments);
    QVERIFY(desktop.urls.isEmpty());
    QVERIFY(client.lastError().isEmpty());
}

void TestDesktopMailClient::fallsBackOnAMailtoLink()
{
    RecordingDesktop desktop;
    desktop.startResult = false;
    DesktopMailClient client(desktop);
    Message message = reminder();
    message.subject = "R&D? #1 100%";
    QVERIFY(client.display(message));
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(), QString("nina@example.org"));
    QCOMPARE(
        url.toEncoded(),
        QByteArray("mailto:nina@example.org?cc=sup1@example.org,sup2@example.org,me@example.org"
                   "&subject=R%26D%3F%20%231%20100%25&body=Dear%20Nina%3A%0D%0A%0D%0AACLS%09%093%2F1%2F2026%0D%0A"));
}

void TestDesktopMailClient::failsWhenNeitherStarts()
{
    RecordingDesktop desktop;
    desktop.startResult = false;
    desktop.result = false;
    DesktopMailClient client(desktop);
    QVERIFY(!client.display(reminder()));
    QCOMPARE(client.lastError(), QString("No mail program could be started."));
    // A later success leaves no old error behind.
    desktop.result = true;
    QVERIFY(client.display(reminder()));
    QVERIFY(client.lastError().isEmpty());
}

void TestDesktopMailClient::cannotSendByItself()
{
    RecordingDesktop desktop;
    DesktopMailClient client(desktop);
    QVERIFY(!client.canSend());
    QVERIFY(!client.send(reminder()));
    QVERIFY(!client.lastError().isEmpty());
    // Nothing is opened behind the caller's back.
    QVERIFY(desktop.started.isEmpty());
    QVERIFY(desktop.urls.isEmpty());
}

QTEST_MAIN(TestDesktopMailClient)
#include "tst_desktopmailclient.moc"
