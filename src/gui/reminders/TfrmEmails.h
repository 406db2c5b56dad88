#pragma once

#include "core/mail/MailMessage.h"

#include <QWidget>

#include <memory>

class AppContext;
class QPushButton;
class ReminderLog;
class QTabWidget;
class SmtpSession;
class TEmailFrame;

// The e-mail window: one page per reminder message, titled with the medic
// number, from which the user sends the shown message or all of them. It
// closes when no page is left. At most one is open: a new one replaces it.
class TfrmEmails : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmEmails(AppContext &context, QWidget *parent = nullptr);
    ~TfrmEmails() override;

    // The window an earlier run left open, if any.
    static TfrmEmails *current();

    void addMsg(const QString &medicNum, const MailMessage &message);
    // The log of the run the messages came from: each one the server accepts
    // is written to it. Without one nothing is logged.
    void setLog(const ReminderLog &log);
    TEmailFrame *frameAt(int index) const;
    // Closes the frame in the work area too.
    void closeWindow();

    QTabWidget *PageControl1 = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnSendAll = nullptr;
    QPushButton *btnSend = nullptr;

private:
    void buildUi();
    void btnSendClick();
    void btnSendAllClick();
    // Empty when the message went; otherwise why not, and the page stays.
    QString sendActiveMessage(SmtpSession &session, bool *connectionLost);
    void closeWhenEmpty();

    AppContext &m_context;
    std::unique_ptr<ReminderLog> m_log;
};
