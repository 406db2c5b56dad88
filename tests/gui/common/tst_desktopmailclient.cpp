#include "gui/common/DesktopMailClient.h"

#include "Recorders.h"

#include <QTest>

using Item = DesktopMailClient::Item;
using Type = MailClient::RecipientType;
Q_DECLARE_METATYPE(DesktopMailClient::Item)

// The composer is the only way out: what it is given, and the link it falls back on.
class TestDesktopMailClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsTheItemToTheComposer_data();
    void handsTheItemToTheComposer();
    void fallsBackOnAMailtoLink();
    void failsWhenNeitherStarts();
    void cannotSendByItself();
    void callsNeedAnItem();
};

namespace {

Item reminder()
{
    return {{{"nina@example.org", Type::To},
             {"sup1@example.org;  sup2@example.org;", Type::Cc},
             {"me@example.org", Type::Cc}},
            "Medic Cert Status  M7 - Nina Novak",
            "Dear Nina:\r\n\r\nACLS\t\t3/1/2026\r\n"};
}

// The item through the automation calls, in their order.
void fill(DesktopMailClient &client, const Item &item)
{
    QVERIFY(client.connect());
    QVERIFY(client.createItem());
    QVERIFY(client.setPlainTextFormat());
    for (const Item::Recipient &r : item.recipients)
        QVERIFY(client.addRecipient(r.address, r.type));
    QVERIFY(client.setSubject(item.subject));
    QVERIFY(client.setBody(item.body));
}

} // namespace

void TestDesktopMailClient::handsTheItemToTheComposer_data()
{
    QTest::addColumn<Item>("item");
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
    QTest::newRow("address only") << Item{{{"a@example.org", Type::To}}, {}, {}}
                                  << QStringList{"--utf8", "a@example.org"};
    QTest::newRow("no recipient") << Item{{}, "Hello", {}} << QStringList{"--utf8", "--subject", "Hello"};
    // An address the composer would take for one of its options is left out.
    QTest::newRow("option-like addresses")
        << Item{{{"--attach=/etc/passwd", Type::To}, {"b@example.org;-x", Type::Cc}}, "--body", {}}
        << QStringList{"--utf8", "--cc", "b@example.org", "--subject", "--body"};
}

void TestDesktopMailClient::handsTheItemToTheComposer()
{
    QFETCH(Item, item);
    QFETCH(QStringList, arguments);
    RecordingDesktop desktop;
    DesktopMailClient client(desktop);
    fill(client, item);
    QVERIFY(client.display());
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started.first().program, QString("xdg-email"));
    QCOMPARE(desktop.started.first().arguments, arguments);
    QVERIFY(desktop.urls.isEmpty());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::None);
}

void TestDesktopMailClient::fallsBackOnAMailtoLink()
{
    RecordingDesktop desktop;
    desktop.startResult = false;
    DesktopMailClient client(desktop);
    Item item = reminder();
    item.subject = "R&D? #1 100%";
    fill(client, item);
    QVERIFY(client.display());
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
    fill(client, reminder());
    QVERIFY(!client.display());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::System);
    QCOMPARE(client.lastError().text, QString("No mail program could be started"));
    // A later success leaves no old error behind.
    desktop.result = true;
    fill(client, reminder());
    QVERIFY(client.display());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::None);
}

void TestDesktopMailClient::cannotSendByItself()
{
    RecordingDesktop desktop;
    DesktopMailClient client(desktop);
    fill(client, reminder());
    QVERIFY(!client.send());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::Automation);
    QCOMPARE(client.lastError().text, DesktopMailClient::cannotSendText());
    // Nothing is opened behind the caller's back.
    QVERIFY(desktop.started.isEmpty());
    QVERIFY(desktop.urls.isEmpty());
}

void TestDesktopMailClient::callsNeedAnItem()
{
    RecordingDesktop desktop;
    DesktopMailClient client(desktop);
    QVERIFY(client.connect());
    QVERIFY(!client.addRecipient("a@example.org", Type::To));
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::Automation);
    QVERIFY(!client.display());
    // Each item starts empty: nothing of the one before is handed on.
    fill(client, reminder());
    client.disconnect();
    QVERIFY(client.connect());
    QVERIFY(client.createItem());
    QVERIFY(client.addRecipient("b@example.org", Type::To));
    QVERIFY(client.display());
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started.first().arguments, (QStringList{"--utf8", "b@example.org"}));
}

QTEST_MAIN(TestDesktopMailClient)
#include "tst_desktopmailclient.moc"
