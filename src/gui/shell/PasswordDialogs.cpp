#include "gui/shell/PasswordDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit *PasswordDialogs::passwordEdit(const QString &name, QLabel *label, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // Asterisks, as the program has always shown, not the style's dots.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setAccessibleName(label->text());
    label->setBuddy(edit);
    return edit;
}

QHBoxLayout *PasswordDialogs::okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel)
{
    *ok = new QPushButton(QStringLiteral("OK"), parent);
    (*ok)->setObjectName(QStringLiteral("OKBtn"));
    (*ok)->setAccessibleName(QStringLiteral("OK"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    (*cancel)->setObjectName(QStringLiteral("CancelBtn"));
    (*cancel)->setAccessibleName(QStringLiteral("Cancel"));

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}
