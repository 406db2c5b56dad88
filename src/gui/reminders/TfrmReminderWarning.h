#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Prepares the user for the prompts the mail program shows while the
// reminder run drives it: one form for the prompt about reading addresses,
// one for the prompt about sending.
class TfrmReminderWarning : public QDialog
{
    Q_OBJECT

public:
    // Made the first time it is needed, then reused.
    static TfrmReminderWarning &instance(QWidget *mainWindow);

    explicit TfrmReminderWarning(QWidget *parent = nullptr);

    // false: the address-access form; true: the sending form.
    void OutlookAutoSend(bool flag);

    // The pictures: drawings of the two prompts, made here.
    static QPixmap accessPrompt();
    static QPixmap sendPrompt();

    QLabel *Heading = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void buildUi();
};
