#include "installer/wizard/SetupMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

const QString SetupMessageBoxes::Caption = QStringLiteral("Vantrel Setup");

void SetupMessageBoxes::inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, Caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void SetupMessageBoxes::warn(const QString &text)
{
    QMessageBox::warning(m_parent, Caption, text);
}

void SetupMessageBoxes::error(const QString &text)
{
    QApplication::beep();
    QMessageBox::critical(m_parent, Caption, text);
}

bool SetupMessageBoxes::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, Caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

MessageBoxes::Answer SetupMessageBoxes::ask(const QString &text)
{
    switch (QMessageBox::question(m_parent, Caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool SetupMessageBoxes::okCancel(const QString &text)
{
    return QMessageBox::question(m_parent, Caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}
