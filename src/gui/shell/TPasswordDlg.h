#pragma once

#include <QDialog>
#include <QSqlDatabase>

class MessageBoxes;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the program password at start; four tries.
class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    TPasswordDlg(QSqlDatabase db, MessageBoxes &boxes, QWidget *parent = nullptr);

    // The OK button's work, callable without showing the dialog.
    void OKBtnClick();
    int attempt() const { return m_attempt; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();

    QSqlDatabase m_db;
    MessageBoxes &m_boxes;
    int m_attempt = 1;

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
