#pragma once

#include "core/mail/MailMessage.h"

#include <QWidget>

class QLabel;
class QTextBrowser;

// One message of the e-mail window: To, Cc and Subject above the body shown
// as HTML. The frame keeps the message it shows.
class TEmailFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TEmailFrame(QWidget *parent = nullptr);

    const MailMessage &emailMsg() const { return m_message; }
    // The medic the message reminds, for the reminder log.
    QString medicNum() const { return m_medicNum; }
    void setMedicNum(const QString &medicNum) { m_medicNum = medicNum; }
    void setEmailMsg(const MailMessage &message);

    // Each address in its display form, joined with ", ".
    static QString addressList(const QList<MailMessage::Address> &addresses);

    QLabel *lTo = nullptr;
    QLabel *lCc = nullptr;
    QLabel *lSubject = nullptr;
    QTextBrowser *lBody = nullptr;

private:
    void buildUi();

    MailMessage m_message;
    QString m_medicNum;
};
