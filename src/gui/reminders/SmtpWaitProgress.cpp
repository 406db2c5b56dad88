#include "gui/reminders/SmtpWaitProgress.h"

#include "core/mail/SmtpClient.h"

#include <QApplication>
#include <QProgressDialog>

SmtpWaitProgress::SmtpWaitProgress(SmtpClient &client, QWidget *parent) : m_client(client)
{
    m_dialog = new QProgressDialog(waitingText(), QStringLiteral("&Cancel"), 0, 0, parent);
    m_dialog->setObjectName(QStringLiteral("SmtpWaitProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Sending e-mails"));
    m_dialog->setAccessibleName(QStringLiteral("Sending e-mails"));
    // Nothing else is touched while the run is in the middle of a message.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->reset();
    m_dialog->hide();
    m_since.start();
    m_client.setWaitHook([this](bool) { return onWait(); });
}

SmtpWaitProgress::~SmtpWaitProgress()
{
    m_client.setWaitHook({});
    delete m_dialog;
}

void SmtpWaitProgress::setLabelText(const QString &text)
{
    if (m_dialog)
        m_dialog->setLabelText(text);
    // Each message gets its own grace before the window shows.
    if (m_dialog && !m_dialog->isVisible())
        m_since.restart();
}

bool SmtpWaitProgress::onWait()
{
    if (m_cancelled)
        return true;
    if (m_dialog && !m_dialog->isVisible() && m_since.elapsed() >= ShowAfterMs)
        m_dialog->show();
    // Paints, moves and the Cancel button; input elsewhere is held by the modality.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    m_cancelled = m_dialog && m_dialog->wasCanceled();
    return m_cancelled;
}
