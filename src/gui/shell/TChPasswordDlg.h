#pragma once

#include <QDialog>
#include <QSqlDatabase>

class MessageBoxes;
class QLabel;
class QLineEdit;
class QPushButton;

// Sets, changes or (left blank) clears the program password.
class TChPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    TChPasswordDlg(QSqlDatabase db, MessageBoxes &boxes, QWidget *parent = nullptr);

    // The OK button's work, callable without showing the dialog.
    void OKBtnClick();

private:
    void buildUi();

    QSqlDatabase m_db;
    MessageBoxes &m_boxes;

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Password2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
