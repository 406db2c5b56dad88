#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Prepares the user for what the desktop's mail program shows when the
// reminder run leaves the messages to him: one composer per message, each
// sent by its own Send button. Nothing is shown when the run sends by SMTP,
// where no mail program asks anything.
class TfrmReminderWarning : public QDialog
{
    Q_OBJECT

public:
    // Made the first time it is needed, then reused.
    static TfrmReminderWarning &instance(QWidget *mainWindow);

    explicit TfrmReminderWarning(QWidget *parent = nullptr);

    // A drawing of a composer window, made here.
    static QPixmap composerPicture();

    QLabel *Heading = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void buildUi();
};
