#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;
class SmtpClient;

// While it lives, a wait of the SMTP client for its server (up to the
// minutes mail standards allow) keeps the windows painted and shows a
// progress window with Cancel; Cancel ends the wait and the send in flight.
// The client goes back to waiting without a hook when this goes.
class SmtpWaitProgress
{
public:
    SmtpWaitProgress(SmtpClient &client, QWidget *parent);
    ~SmtpWaitProgress();
    SmtpWaitProgress(const SmtpWaitProgress &) = delete;
    SmtpWaitProgress &operator=(const SmtpWaitProgress &) = delete;

    // What is being waited for, e.g. the medic whose message goes out.
    void setLabelText(const QString &text);
    bool wasCancelled() const { return m_cancelled; }

    static QString waitingText() { return QStringLiteral("Waiting for the SMTP server..."); }
    // A wait shorter than this shows no window.
    static constexpr int ShowAfterMs = 400;

private:
    bool onWait();

    SmtpClient &m_client;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_since;
    bool m_cancelled = false;
};
