#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/mail/SmtpClient.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/reminders/TEmailFrame.h"
#include "gui/reminders/TfrmEmails.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

MailMessage reminder(const QString &medic, const QString &name, const QString &address)
{
    MailMessage m;
    m.from = MailMessage::Address{"Pat Clerk", "pat@example.org"};
    m.to = {{name, address}};
    m.cc = {{"Sue  Visor", "north@example.org"}, {"Sam Q Tee", "south@example.org"}};
    m.subject = "Medic Cert Status  " + medic + " - " + name;
    m.contentType = "text/html";
    m.body = "Dear " + name + ":<br>\r\nOur records show:\r\n<p>Overdue:<br><table><tr><td>Cert</td></tr></table>";
    return m;
}

} // namespace

// The e-mail window against a real SMTP server: its pages, sending one or
// all, stopping at a refusal, and closing when nothing is left.
class TestTfrmEmails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pagesShowTheMessages();
    void sendTheShownPage_data();
    void sendTheShownPage();
    void sendAllGoesOnPastARefusal();
    void sendingTheLastPageClosesTheWindow();
    void refusedConnectionKeepsThePages();
    void cancelWhileTheServerWaits();
    void closeDiscards();

private:
    TfrmEmails *openWindow(const QList<std::pair<QString, QString>> &medics);

    std::unique_ptr<SmtpTestServer> m_server;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    ScriptedMessageBoxes m_boxes;
    std::unique_ptr<SmtpClient> m_smtp;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(8, 30))};
    AppContext m_context;
    std::unique_ptr<QMdiArea> m_area;
};

void TestTfrmEmails::initTestCase()
{
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void TestTfrmEmails::init()
{
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpPort(m_server->port());
    m_ini->setSmtpUser("pclerk");
    m_boxes.clear();
    m_smtp = std::make_unique<SmtpClient>();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setBoxes(m_boxes);
    m_context.setSmtp(*m_smtp);
    m_context.setClock(m_clock);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 700);
    m_area->show();
}

void TestTfrmEmails::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_area.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_smtp.reset();
}

TfrmEmails *TestTfrmEmails::openWindow(const QList<std::pair<QString, QString>> &medics)
{
    auto *w = new TfrmEmails(m_context);
    w->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &[medic, address] : medics)
        w->addMsg(medic, reminder(medic, "Name " + medic, address));
    QMdiSubWindow *frame = m_area->addSubWindow(w);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    return w;
}

void TestTfrmEmails::pagesShowTheMessages()
{
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "m2@example.org"}});
    QCOMPARE(w->windowTitle(), QString("Emails"));
    QCOMPARE(TfrmEmails::current(), w);
    QCOMPARE(w->btnClose->text(), QString("&Close"));
    QCOMPARE(w->btnSendAll->text(), QString("Send &All"));
    QCOMPARE(w->btnSend->text(), QString("&Send"));
    QCOMPARE(w->PageControl1->count(), 2);
    QCOMPARE(w->PageControl1->tabText(0), QString("M1"));
    QCOMPARE(w->PageControl1->tabText(1), QString("M2"));

    MailMessage odd = reminder("M3", "Al <b>&amp;</b>", "al@example.org");
    odd.body += "<a href=\"https://example.org/\">link</a>";
    w->addMsg("M3", odd);
    TEmailFrame *frame = w->frameAt(2);
    QCOMPARE(frame->lTo->text(), QString("Al <b>&amp;</b> <al@example.org>"));
    QCOMPARE(frame->lTo->textFormat(), Qt::PlainText);
    QCOMPARE(frame->lCc->text(), QString("Sue  Visor <north@example.org>, Sam Q Tee <south@example.org>"));
    QCOMPARE(frame->lSubject->text(), QString("Medic Cert Status  M3 - Al <b>&amp;</b>"));
    // The body is shown as the HTML it is; a click on a link goes nowhere.
    QVERIFY(frame->lBody->toPlainText().startsWith("Dear Al &:\nOur records show:"));
    QVERIFY(!frame->lBody->openLinks());
    QVERIFY(!frame->lBody->openExternalLinks());
    QCOMPARE(frame->emailMsg().subject, odd.subject);
    QVERIFY(!frame->lBody->accessibleName().isEmpty());
}

void TestTfrmEmails::sendTheShownPage_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes sends it") << true;
    QTest::newRow("No leaves it") << false;
}

void TestTfrmEmails::sendTheShownPage()
{
    QFETCH(bool, yes);
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "m2@example.org"}});
    const int before = m_server->count();
    w->PageControl1->setCurrentIndex(1);
    yes ? m_boxes.answerYes() : m_boxes.answerNo();
    QTest::mouseClick(w->btnSend, Qt::LeftButton);
    QCOMPARE(m_boxes.texts(), QStringList{"Would you like to send a message to Name M2 (medic # M2) ?"});
    QCOMPARE(m_server->count(), before + (yes ? 1 : 0));
    QCOMPARE(w->PageControl1->count(), yes ? 1 : 2);
    QCOMPARE(w->PageControl1->tabText(0), QString("M1"));
    QVERIFY(!m_smtp->isConnected());
    if (yes) {
        const SmtpTestServer::Mail mail = m_server->messages().last();
        QCOMPARE(mail.subject(), QString("Medic Cert Status  M2 - Name M2"));
        QCOMPARE(mail.cc(), (QStringList{"Sue  Visor <north@example.org>", "Sam Q Tee <south@example.org>"}));
    }
    QVERIFY(w->isVisible());
}

void TestTfrmEmails::sendAllGoesOnPastARefusal()
{
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "refuse@example.org"}, {"M3", "m3@example.org"}});
    const QPointer<TfrmEmails> alive(w);
    const int before = m_server->count();
    m_boxes.answerYes();
    QTest::mouseClick(w->btnSendAll, Qt::LeftButton);
    // Last page first: M3 and M1 went; M2 was refused, and its page stays open.
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(m_boxes.texts().first(), QString("Would you like to send all messages?"));
    QCOMPARE(m_boxes.shown().at(1).kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(m_boxes.texts().at(1),
             QStringLiteral("These messages have not been sent; their pages stay open:\r\nMedic # M2: SmtpReplyError "
                            "SMTP server 127.0.0.1:%1 refused the message: 550 5.1.1 <refuse@example.org>: Recipient "
                            "address rejected.")
                 .arg(m_server->port()));
    QCOMPARE(m_server->count(), before + 2);
    QCOMPARE(w->PageControl1->count(), 1);
    QCOMPARE(w->PageControl1->tabText(0), QString("M2"));
    QVERIFY(!m_smtp->isConnected());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QVERIFY(w->isVisible());
}

void TestTfrmEmails::sendingTheLastPageClosesTheWindow()
{
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "m2@example.org"}});
    const QPointer<TfrmEmails> gone(w);
    const QPointer<QWidget> frame(w->parentWidget());
    m_boxes.answerYes();
    QTest::mouseClick(w->btnSendAll, Qt::LeftButton);
    QCOMPARE(m_boxes.texts(), QStringList{"Would you like to send all messages?"});
    QTRY_VERIFY(gone.isNull());
    QTRY_VERIFY(frame.isNull());
    QVERIFY(!TfrmEmails::current());
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.at(mails.size() - 2).subject(), QString("Medic Cert Status  M2 - Name M2"));
    QCOMPARE(mails.last().subject(), QString("Medic Cert Status  M1 - Name M1"));
    // One connection for the whole of "Send All".
    QCOMPARE(mails.last().peer(), mails.at(mails.size() - 2).peer());

    // The same with "Send" on the one page left.
    TfrmEmails *one = openWindow({{"M9", "m9@example.org"}});
    const QPointer<TfrmEmails> oneGone(one);
    m_boxes.answerYes();
    QTest::mouseClick(one->btnSend, Qt::LeftButton);
    QTRY_VERIFY(oneGone.isNull());
}

void TestTfrmEmails::refusedConnectionKeepsThePages()
{
    m_ini->setSmtpPort(SmtpTestServer::closedPort());
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "m2@example.org"}});
    m_boxes.answerYes();
    QTest::mouseClick(w->btnSendAll, Qt::LeftButton);
    QCOMPARE(m_boxes.texts(), (QStringList{"Would you like to send all messages?", SmtpClient::refusedText()}));
    QCOMPARE(w->PageControl1->count(), 2);
    QVERIFY(w->isVisible());
}

// A server that scans each message before it answers: the window goes on
// painting meanwhile, shows its progress, and Cancel stops the rest.
void TestTfrmEmails::cancelWhileTheServerWaits()
{
    SmtpTestServer::Options options;
    options.slowData = 1.5;
    SmtpTestServer slow(options);
    QVERIFY2(slow.isRunning(), qPrintable(slow.error()));
    m_ini->setSmtpPort(slow.port());
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}, {"M2", "m2@example.org"}, {"M3", "m3@example.org"}});
    int ticks = 0;
    QStringList labels;
    QTimer ticker;
    ticker.setInterval(50);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        auto *progress = w->findChild<QProgressDialog *>("SmtpWaitProgress");
        if (!progress || !progress->isVisible())
            return;
        if (labels.isEmpty() || labels.last() != progress->labelText())
            labels << progress->labelText();
        // While the second message waits for its reply.
        if (progress->labelText().contains("(2 of 3)"))
            progress->cancel();
    });
    ticker.start();
    m_boxes.answerYes();
    QTest::mouseClick(w->btnSendAll, Qt::LeftButton);
    ticker.stop();
    // Last page first: M3 went; M2 was cancelled while its reply was awaited
    // (it would have gone, and its page with it, had the wait run out), M1 never tried.
    QCOMPARE(w->PageControl1->count(), 2);
    QCOMPARE(w->PageControl1->tabText(0), QString("M1"));
    QCOMPARE(w->PageControl1->tabText(1), QString("M2"));
    QCOMPARE(m_boxes.texts().last(),
             QString("Sending was cancelled: 2 messages have not been sent; their pages stay open."));
    QCOMPARE(m_boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Inform);
    QCOMPARE(labels.first(), QString("Sending the message to medic # M3 (1 of 3)..."));
    // The window's own timers ran during the waits.
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QVERIFY(!m_smtp->isConnected());
    QTRY_VERIFY(slow.count() >= 1);
    QCOMPARE(slow.messages().first().rcptTo().first(), QString("m3@example.org"));
    // The progress window went with the send.
    QVERIFY(!w->findChild<QProgressDialog *>("SmtpWaitProgress"));
}

void TestTfrmEmails::closeDiscards()
{
    TfrmEmails *w = openWindow({{"M1", "m1@example.org"}});
    const QPointer<TfrmEmails> gone(w);
    const int before = m_server->count();
    QTest::mouseClick(w->btnClose, Qt::LeftButton);
    QTRY_VERIFY(gone.isNull());
    QVERIFY(m_area->subWindowList().isEmpty());
    QCOMPARE(m_server->count(), before);
    QVERIFY(m_boxes.texts().isEmpty());
}

QTEST_MAIN(TestTfrmEmails)
#include "tst_tfrmemails.moc"
