#include "gui/reminders/TfrmEmails.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/mail/SmtpSession.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/ReminderLog.h"
#include "gui/reminders/SmtpWaitProgress.h"
#include "gui/reminders/TEmailFrame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPointer<TfrmEmails> &openWindow()
{
    static QPointer<TfrmEmails> window;
    return window;
}

// The hourglass while the window waits for the server.
class Busy
{
public:
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

QString sendingText(const QString &medic, int number, int total)
{
    return QStringLiteral("Sending the message to medic # %1 (%2 of %3)...").arg(medic).arg(number).arg(total);
}

} // namespace

TfrmEmails::TfrmEmails(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    buildUi();
    openWindow() = this;
}

TfrmEmails::~TfrmEmails() = default;

TfrmEmails *TfrmEmails::current()
{
    return openWindow().data();
}

void TfrmEmails::buildUi()
{
    setObjectName(QStringLiteral("TfrmEmails"));
    setWindowTitle(QStringLiteral("Emails"));
    resize(620, 490);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Messages"));
    PageControl1->setMinimumSize(610, 420);

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSendAll = new QPushButton(QStringLiteral("Send &All"), this);
    btnSendAll->setObjectName(QStringLiteral("btnSendAll"));
    btnSend = new QPushButton(QStringLiteral("&Send"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnSendAll);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, &TfrmEmails::closeWindow);
    connect(btnSend, &QPushButton::clicked, this, &TfrmEmails::btnSendClick);
    connect(btnSendAll, &QPushButton::clicked, this, &TfrmEmails::btnSendAllClick);
}

void TfrmEmails::addMsg(const QString &medicNum, const MailMessage &message)
{
    auto *frame = new TEmailFrame;
    frame->setEmailMsg(message);
    frame->setMedicNum(medicNum);
    PageControl1->addTab(frame, medicNum);
}

void TfrmEmails::setLog(const ReminderLog &log)
{
    m_log = std::make_unique<ReminderLog>(log);
}

TEmailFrame *TfrmEmails::frameAt(int index) const
{
    return qobject_cast<TEmailFrame *>(PageControl1->widget(index));
}

void TfrmEmails::closeWindow()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void TfrmEmails::btnSendClick()
{
    const int index = PageControl1->currentIndex();
    if (TEmailFrame *frame = frameAt(index)) {
        const MailMessage &message = frame->emailMsg();
        const QString name = message.to.isEmpty() ? QString() : message.to.first().name;
        if (m_context.boxes().confirm(QStringLiteral("Would you like to send a message to %1 (medic # %2) ?")
                                          .arg(name, PageControl1->tabText(index)))) {
            const Busy busy;
            SmtpWaitProgress progress(m_context.smtp(), this);
            progress.setLabelText(sendingText(PageControl1->tabText(index), 1, 1));
            SmtpSession session(m_context.smtp(), m_context.ini(), m_context.boxes());
            bool lost = false;
            if (session.connectSmtp())
                if (const QString why = sendActiveMessage(session, &lost); !why.isEmpty() && !progress.wasCancelled())
                    m_context.boxes().error(why);
        }
    }
    closeWhenEmpty();
}

void TfrmEmails::btnSendAllClick()
{
    if (m_context.boxes().confirm(QStringLiteral("Would you like to send all messages?"))) {
        const Busy busy;
        SmtpWaitProgress progress(m_context.smtp(), this);
        SmtpSession session(m_context.smtp(), m_context.ini(), m_context.boxes());
        QStringList failed;
        if (session.connectSmtp()) {
            // A page that fails stays open and the others still go.
            const int total = PageControl1->count();
            for (int index = total - 1; index >= 0; --index) {
                PageControl1->setCurrentIndex(index);
                const QString medic = PageControl1->tabText(index);
                progress.setLabelText(sendingText(medic, total - index, total));
                bool lost = false;
                if (const QString why = sendActiveMessage(session, &lost); !why.isEmpty()) {
                    if (progress.wasCancelled())
                        break;
                    failed << QStringLiteral("Medic # %1: %2").arg(medic, why);
                    if (lost)
                        break;
                }
            }
        }
        // What went out is logged and its pages are gone; a cancel is no failure to list.
        if (progress.wasCancelled())
            m_context.boxes().inform(
                QStringLiteral("Sending was cancelled: %1 messages have not been sent; their pages stay open.")
                    .arg(PageControl1->count()));
        else if (!failed.isEmpty())
            m_context.boxes().error(QStringLiteral("These messages have not been sent; their pages stay open:\r\n")
                                    + failed.join(QStringLiteral("\r\n")));
    }
    closeWhenEmpty();
}

QString TfrmEmails::sendActiveMessage(SmtpSession &session, bool *connectionLost)
{
    const int index = PageControl1->currentIndex();
    TEmailFrame *frame = frameAt(index);
    if (!frame)
        return QString();
    MailMessage message = frame->emailMsg();
    message.date = m_context.clock().now();
    const SmtpSession::Delivery delivery = session.deliver(message);
    if (!delivery.sent) {
        *connectionLost = delivery.connectionLost;
        const SmtpClient::Error error = session.lastError();
        return error.isError() ? error.typeName() + QLatin1Char(' ') + delivery.failure : delivery.failure;
    }
    const ReminderLog::Notice notice{frame->medicNum(), delivery.recipients};
    PageControl1->removeTab(index);
    delete frame;
    if (m_log) {
        // The run's selection and run id, but the time it really went out.
        m_log->setSentAt(m_context.clock().now());
        if (!m_log->record(notice, ReminderLog::Channel::EmailSmtp))
            m_context.boxes().error(EmailStep::logFailedLine(m_log->lastError().description));
    }
    if (!delivery.droppedCopies.isEmpty())
        m_context.boxes().warn(
            QStringLiteral("The message to medic # %1 went out without these copies:\r\n").arg(notice.medicNum)
            + delivery.droppedCopies.join(QStringLiteral("\r\n")));
    return QString();
}

void TfrmEmails::closeWhenEmpty()
{
    if (PageControl1->count() == 0)
        closeWindow();
}
