#include "gui/shell/TChPasswordDlg.h"

#include "core/common/MessageBoxes.h"
#include "core/shell/ProgramPassword.h"
#include "gui/shell/PasswordDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChPasswordDlg::TChPasswordDlg(QSqlDatabase db, MessageBoxes &boxes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(std::move(db)), m_boxes(boxes)
{
    setObjectName(QStringLiteral("ChPasswordDlg"));
    setWindowTitle(QStringLiteral("Change Password"));
    buildUi();
}

void TChPasswordDlg::buildUi()
{
    Label1 = new QLabel(QStringLiteral("Enter new password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = PasswordDialogs::passwordEdit(QStringLiteral("Password"), Label1, this);
    Label2 = new QLabel(QStringLiteral("Reenter new password:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Password2 = PasswordDialogs::passwordEdit(QStringLiteral("Password2"), Label2, this);
    Label3 = new QLabel(QStringLiteral("To suppress password protection leave it blank."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);

    QHBoxLayout *buttons = PasswordDialogs::okCancelRow(this, &OKBtn, &CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addWidget(Label2);
    layout->addWidget(Password2);
    layout->addWidget(Label3);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(Password, Password2);
    setTabOrder(Password2, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, &TChPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(233, 155);
    setMinimumSize(233, 155);
}

void TChPasswordDlg::OKBtnClick()
{
    if (Password->text() != Password2->text()) {
        m_boxes.inform(QStringLiteral("Passwords do not match. Try again!"));
        Password->clear();
        Password2->clear();
        Password->setFocus();
        return;
    }
    const QString text = Password->text();
    ProgramPassword password(m_db);
    if (!password.set(text)) {
        m_boxes.inform(QStringLiteral("Changing password has failed."));
        return;
    }
    m_boxes.inform(text.isEmpty()
                       ? QStringLiteral("Password has been cleared. This program is no longer protected with password.")
                       : QStringLiteral("Your password has been changed."));
    accept();
}
