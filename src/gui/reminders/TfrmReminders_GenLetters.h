#pragma once

#include <QDialog>

class DBRadioGroup;
class MessageBoxes;
class QCheckBox;
class QPushButton;

// Asks how the letters and e-mails of a reminder run are produced.
class TfrmReminders_GenLetters : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReminders_GenLetters(MessageBoxes &boxes, QWidget *parent = nullptr);

    int numberOfLetters() const { return m_numberOfLetters; }
    void setNumberOfLetters(int number);
    int numberOfEmails() const { return m_numberOfEmails; }
    void setNumberOfEmails(int number);
    // The first item of the group is chosen.
    bool autoPrintLetters() const;
    bool autoSendEmails() const;
    // Off when the dialog opens.
    bool skipReminded() const;
    static QString skipRemindedText()
    {
        return QStringLiteral("Skip certifications already reminded in the same band");
    }
    // The transport: with the desktop's mail program, Ok first shows what it
    // will open when the messages are left to the user. Without an SMTP
    // server nothing can send by itself, and that choice is off, saying why.
    void setMailTransport(bool useMailProgram, bool canSendAutomatically);

    DBRadioGroup *rgLetters = nullptr;
    DBRadioGroup *rgEmails = nullptr;
    QCheckBox *cbSkipReminded = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void buildUi();
    void btnOkClick();

    MessageBoxes &m_boxes;
    int m_numberOfLetters = 0;
    int m_numberOfEmails = 0;
    bool m_useMailProgram = false;
};
