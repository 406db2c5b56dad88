#include "gui/shell/TPasswordDlg.h"

#include "core/common/MessageBoxes.h"
#include "core/shell/ProgramPassword.h"
#include "gui/shell/PasswordDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(QSqlDatabase db, MessageBoxes &boxes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(std::move(db)), m_boxes(boxes)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Password"));
    buildUi();
}

void TPasswordDlg::buildUi()
{
    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = PasswordDialogs::passwordEdit(QStringLiteral("Password"), Label1, this);
    QHBoxLayout *buttons = PasswordDialogs::okCancelRow(this, &OKBtn, &CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(233, 93);
    setMinimumSize(233, 93);
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    m_attempt = 1;
    QDialog::showEvent(event);
    Password->setFocus();
}

void TPasswordDlg::OKBtnClick()
{
    ProgramPassword password(m_db);
    switch (password.check(Password->text())) {
    case ProgramPassword::Check::Match:
        accept();
        return;
    case ProgramPassword::Check::Error:
        // The user may simply try again.
        return;
    case ProgramPassword::Check::Mismatch:
        break;
    }
    m_boxes.inform(QStringLiteral("Invalid password"));
    if (m_attempt > 3) {
        reject();
        return;
    }
    ++m_attempt;
    Password->clear();
    Password->setFocus();
}
