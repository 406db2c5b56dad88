#include "SmtpTestServer.h"
#include "core/mail/MailMessage.h"
#include "core/mail/SmtpClient.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using Address = MailMessage::Address;
Q_DECLARE_METATYPE(MailMessage::Address)

namespace {

MailMessage simple()
{
    MailMessage m;
    m.from = Address{"Pat Clerk", "pat@example.org"};
    m.to = {{"Nina Novak", "nina@example.org"}};
    m.subject = "Hello";
    m.body = "Line one\r\nLine two";
    m.date = QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7), QTimeZone("America/New_York"));
    m.messageId = "<fixed@example.org>";
    return m;
}

// The header block unfolded, one entry per field.
QStringList headerFields(const QByteArray &wire)
{
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n"));
    QStringList fields;
    for (const QByteArray &line : head.split('\n')) {
        const QString text = QString::fromLatin1(line).chopped(line.endsWith('\r') ? 1 : 0);
        if (!fields.isEmpty() && (text.startsWith(' ') || text.startsWith('\t')))
            fields.last() += text;
        else
            fields << text;
    }
    return fields;
}

QStringList fieldNames(const QByteArray &wire)
{
    QStringList names;
    for (const QString &field : headerFields(wire))
        names << field.section(':', 0, 0);
    return names;
}

} // namespace

// The wire form: what a mail reader of its own (Python's parser, behind a real
// SMTP server) makes of names, subjects and bodies, and what no field can do
// to the header.
class TestMailMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headerOfASimpleMessage();
    void nothingInjectsAHeader_data();
    void nothingInjectsAHeader();
    void invalidAddressesAreRefused_data();
    void invalidAddressesAreRefused();
    void quotedPrintableBody_data();
    void quotedPrintableBody();
    void arrivesIntact_data();
    void arrivesIntact();
    void senderWithoutAddress();

private:
    std::unique_ptr<SmtpTestServer> m_server;
    std::unique_ptr<SmtpClient> m_client;
};

void TestMailMessage::initTestCase()
{
    m_server = std::make_unique<SmtpTestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_client = std::make_unique<SmtpClient>();
    SmtpClient::Settings settings;
    settings.host = "127.0.0.1";
    settings.port = m_server->port();
    QVERIFY2(m_client->connect(settings), qPrintable(m_client->lastError().text));
}

void TestMailMessage::headerOfASimpleMessage()
{
    const QByteArray wire = simple().wireForm();
    QCOMPARE(headerFields(wire),
             (QStringList{"Date: Tue, 10 Mar 2026 09:05:07 -0400", "From: Pat Clerk <pat@example.org>",
                          "To: Nina Novak <nina@example.org>", "Subject: Hello", "Message-ID: <fixed@example.org>",
                          "MIME-Version: 1.0", "Content-Type: text/plain; charset=UTF-8",
                          "Content-Transfer-Encoding: quoted-printable"}));
    QVERIFY(wire.endsWith("\r\n\r\nLine one\r\nLine two\r\n"));
    // Every line ends with CR LF.
    QCOMPARE(wire.count('\n'), wire.count("\r\n"));

    // A message made up without date or id still gets both, and a unique id.
    MailMessage bare = simple();
    bare.date = QDateTime();
    bare.messageId.clear();
    const QStringList first = headerFields(bare.wireForm()), second = headerFields(bare.wireForm());
    QVERIFY(first.first().startsWith("Date: "));
    QVERIFY(first.filter(QRegularExpression("^Message-ID: <[0-9a-f-]+@example\\.org>$")).size() == 1);
    QVERIFY(first.filter("Message-ID") != second.filter("Message-ID"));
}

void TestMailMessage::nothingInjectsAHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::newRow("CR LF in a name") << "Nina\r\nBcc: all@example.org"
                                     << "Hello";
    QTest::newRow("LF in a subject") << "Nina"
                                     << "Hello\nBcc: all@example.org";
    QTest::newRow("CR alone, and a blank line") << "Nina\rBcc: x@example.org"
                                                << "Hi\r\n\r\nbody text";
    QTest::newRow("non-ASCII with a line break") << "Zo\u00eb\r\nBcc: x@example.org"
                                                 << "\u00c5\nBcc: y@example.org";
    QTest::newRow("Unicode line separator") << "Nina\u2028Bcc: x@example.org"
                                            << "Hi\u2029Bcc: y@example.org";
}

void TestMailMessage::nothingInjectsAHeader()
{
    QFETCH(QString, name);
    QFETCH(QString, subject);
    MailMessage m = simple();
    m.to.first().name = name;
    m.from->name = name;
    m.subject = subject;
    QVERIFY(m.problem().isEmpty());
    const QByteArray wire = m.wireForm();
    QCOMPARE(fieldNames(wire), (QStringList{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                            "Content-Type", "Content-Transfer-Encoding"}));
    QVERIFY(!wire.contains("\nBcc"));

    // The reader agrees: the text arrives with blanks where the breaks were.
    const int before = int(m_server->messages().size());
    QVERIFY2(m_client->send(m), qPrintable(m_client->lastError().text));
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), before + 1);
    const SmtpTestServer::Mail &mail = mails.last();
    QVERIFY(!mail.hasHeader("Bcc"));
    QCOMPARE(mail.rcptTo(), QStringList{"nina@example.org"});
    QString flat = subject;
    for (QChar &c : flat)
        if (c == '\r' || c == '\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = ' ';
    QCOMPARE(mail.subject(), flat);
    QVERIFY2(mail.defects().isEmpty(), qPrintable(mail.defects().join(", ")));
}

void TestMailMessage::invalidAddressesAreRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "nina.novak+certs@example.org" << true;
    QTest::newRow("sub-domain") << "a@mail.north-station.example.org" << true;
    QTest::newRow("CR LF and a header") << "nina@example.org\r\nBcc: all@example.org" << false;
    QTest::newRow("angle brackets") << "nina@example.org> <all@example.org" << false;
    QTest::newRow("two addresses") << "a@example.org, b@example.org" << false;
    QTest::newRow("semicolon list") << "a@example.org;b@example.org" << false;
    QTest::newRow("blank") << "nina novak@example.org" << false;
    QTest::newRow("no at") << "nina.example.org" << false;
    QTest::newRow("no local part") << "@example.org" << false;
    QTest::newRow("dot at the end") << "nina.@example.org" << false;
    QTest::newRow("non-ASCII") << "zo\u00eb@example.org" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMailMessage::invalidAddressesAreRefused()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(MailMessage::isValidAddress(address), valid);
    MailMessage m = simple();
    m.cc = {{"Sue", address}};
    QCOMPARE(m.problem().isEmpty(), valid);
    if (valid)
        return;
    // The client refuses it before talking to the server, and names it.
    const int before = m_server->count();
    QVERIFY(!m_client->send(m));
    QCOMPARE(m_client->lastError().kind, SmtpClient::Error::Kind::Message);
    QVERIFY(!m_client->lastError().text.contains('\n'));
    QCOMPARE(m_server->count(), before);
}

void TestMailMessage::quotedPrintableBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("equals sign") << "a=b" << QByteArray("a=3Db");
    QTest::newRow("blank before a line end") << "end \r\nnext\t" << QByteArray("end=20\r\nnext=09");
    QTest::newRow("non-ASCII") << "Zo\u00eb" << QByteArray("Zo=C3=AB");
    QTest::newRow("lone LF and CR") << "a\nb\rc" << QByteArray("a=0A=\r\nb=0Dc");
    QTest::newRow("dot line stays for the transport") << ".\r\n..x" << QByteArray(".\r\n..x");
    QTest::newRow("long line") << QString(80, 'x') << QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x');
    QTest::newRow("escape not split by a soft break") << QString(74, 'x') + "=" << QByteArray(74, 'x') + "=\r\n=3D";
}

void TestMailMessage::quotedPrintableBody()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, encoded);
    const QByteArray out = MailMessage::quotedPrintable(body.toUtf8());
    QCOMPARE(out, encoded);
    for (const QByteArray &line : out.split('\n'))
        QVERIFY(line.size() <= 77);
}

void TestMailMessage::arrivesIntact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("non-ASCII name and subject") << "Zo\u00eb \u00c5ngstr\u00f6m"
                                                << "Medic Cert Status  M7 - Zo\u00eb \u00c5ngstr\u00f6m"
                                                << "Dear Zo\u00eb:<br>\r\n<p>\u00e9t\u00e9";
    QTest::newRow("doubled blanks, quotes and a comma") << "Sue  \"Doc\" Visor, Jr."
                                                        << "Medic Cert Status  M1 - Ann  Adams"
                                                        << "x";
    QTest::newRow("body lines starting with a dot") << "Ann"
                                                    << "Dots"
                                                    << ".\r\n.hidden\r\n..two\r\nend.\r\n.";
    QTest::newRow("text that looks encoded") << "=?UTF-8?B?QQ==?="
                                             << "=?UTF-8?Q?x?= not encoded"
                                             << "=?x?=";
    QTest::newRow("long subject, folded")
        << "Ann"
        << "Medic Cert Status  M00001 - " + QString("Annabelle Maximiliana ").repeated(6).trimmed()
        << QString("word ").repeated(60);
    QTest::newRow("long name, emoji, a long encoded subject")
        << "Maria-\u00c9l\u00e9onore de la Cruz \u00c5ngstr\u00f6m-\u00de\u00f3rsd\u00f3ttir \U0001F691"
        << QString("\U0001F691").repeated(30) << "\U0001F691\r\n" + QString("\u00e9").repeated(200);
    QTest::newRow("doubled blank beside a non-ASCII word") << "Zo\u00eb  Visor"
                                                           << "x"
                                                           << "x";
}

void TestMailMessage::arrivesIntact()
{
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    MailMessage m = simple();
    m.to.first().name = name;
    m.cc = {{name, "copy@example.org"}};
    m.subject = subject;
    m.contentType = "text/html";
    m.body = body;
    const QByteArray wire = m.wireForm();
    for (const QByteArray &line : wire.split('\n'))
        QVERIFY2(line.size() <= 78 || !line.contains("=?"), line.constData());

    QVERIFY2(m_client->send(m), qPrintable(m_client->lastError().text));
    const SmtpTestServer::Mail mail = m_server->messages().last();
    QVERIFY2(mail.defects().isEmpty(), qPrintable(mail.defects().join(", ")));
    QCOMPARE(mail.to(), QStringList{name + " <nina@example.org>"});
    QCOMPARE(mail.cc(), QStringList{name + " <copy@example.org>"});
    QCOMPARE(mail.from(), QStringList{"Pat Clerk <pat@example.org>"});
    QCOMPARE(mail.subject(), subject);
    QCOMPARE(mail.contentType(), QString("text/html"));
    QCOMPARE(mail.json.value("charset").toString(), QString("utf-8"));
    QCOMPARE(mail.body(), body + "\r\n");
    QCOMPARE(mail.json.value("bareLineFeeds").toInt(), 0);
    QVERIFY(mail.json.value("longestLine").toInt() <= 78);
    QCOMPARE(mail.rcptTo(), (QStringList{"nina@example.org", "copy@example.org"}));
    QCOMPARE(mail.mailFrom(), QString("pat@example.org"));
}

void TestMailMessage::senderWithoutAddress()
{
    MailMessage m = simple();
    m.from = Address{"Vantrel", QString()};
    QVERIFY(m.problem().isEmpty());
    QVERIFY(headerFields(m.wireForm()).contains("From: Vantrel:;"));
    QVERIFY(m_client->send(m));
    const SmtpTestServer::Mail mail = m_server->messages().last();
    QCOMPARE(mail.mailFrom(), QString("<>"));
    QVERIFY(mail.from().isEmpty());
    QVERIFY(mail.hasHeader("From"));
    // No sender at all: no From field.
    m.from.reset();
    QVERIFY(!fieldNames(m.wireForm()).contains("From"));
    m.to.clear();
    QCOMPARE(m.problem(), QString("the message has no recipient"));
}

QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
