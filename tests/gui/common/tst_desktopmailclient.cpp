#include "gui/common/DesktopMailClient.h"

#include "Recorders.h"
#include "gui/common/QtDesktop.h"

#include <QFile>
#include <QTemporaryDir>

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
    void aComposerThatFailsIsReported();
    void realComposerOneAfterAnother();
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
        << QStringList{"--utf8", "--cc", "sup1@example.org", "--cc", "sup2@example.org", "--cc", "me@example.org",
                       "--subject", "Medic Cert Status  M7 - Nina Novak",
                       // xdg-email writes each line end as CR LF itself.
                       "--body", "Dear Nina:\n\nACLS\t\t3/1/2026\n", "nina@example.org"};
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
    desktop.runResult = Desktop::Run::NotStarted;
    DesktopMailClient client(desktop);
    Item item = reminder();
    item.subject = "R&D? #1 100%";
    // A lone line feed goes out as CR LF like the others.
    item.body += "Bye\n";
    fill(client, item);
    QVERIFY(client.display());
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(), QString("nina@example.org"));
    QCOMPARE(
        url.toEncoded(),
        QByteArray(
            "mailto:nina@example.org?cc=sup1@example.org,sup2@example.org,me@example.org"
            "&subject=R%26D%3F%20%231%20100%25&body=Dear%20Nina%3A%0D%0A%0D%0AACLS%09%093%2F1%2F2026%0D%0ABye%0D%0A"));
}

void TestDesktopMailClient::failsWhenNeitherStarts()
{
    RecordingDesktop desktop;
    desktop.runResult = Desktop::Run::NotStarted;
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

// xdg-email ran and found no mail program: that is the answer, not a link
// that would meet the same desktop and be taken for success.
void TestDesktopMailClient::aComposerThatFailsIsReported()
{
    RecordingDesktop desktop;
    desktop.runResult = Desktop::Run::Failed;
    DesktopMailClient client(desktop);
    fill(client, reminder());
    QVERIFY(!client.display());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::System);
    QCOMPARE(client.lastError().text, desktop.runError);
    QVERIFY(desktop.urls.isEmpty());
}

// A real program in xdg-email's place: it is waited for and its complaint is the error.
void TestDesktopMailClient::realComposerOneAfterAnother()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString log = bin.filePath("calls.log");
    const QString script = bin.filePath("xdg-email");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s|' \"$a\" >> \"$LOG\"; done; echo >> \"$LOG\"\n"
               "case \"$MODE\" in\n"
               "fail) echo \"xdg-email: no method available for opening 'mailto:x'\" >&2; exit 3;;\n"

               "esac\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    qputenv("LOG", QFile::encodeName(log));
    QtDesktop desktop;
    DesktopMailClient client(desktop);

    qputenv("MODE", "ok");
    fill(client, reminder());
    QVERIFY(client.display());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::None);

    qputenv("MODE", "fail");
    fill(client, reminder());
    QVERIFY(!client.display());
    QCOMPARE(client.lastError().kind, MailClient::Error::Kind::System);
    QCOMPARE(client.lastError().text, QString("xdg-email: no method available for opening 'mailto:x'"));

    qputenv("PATH", oldPath);

    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    const QByteArray said = calls.readAll();
    // One call each, the body with plain line feeds.
    QCOMPARE(said.count("--utf8|"), 2);
    QVERIFY(said.contains("|--body|Dear Nina:\n\nACLS"));
    QVERIFY(!said.contains('\r'));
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
