#include "gui/common/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {
const QString caption = QStringLiteral("Vantrel");
}

void QtMessageBoxes::inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtMessageBoxes::warn(const QString &text)
{
    QMessageBox::warning(m_parent, caption, text);
}

void QtMessageBoxes::error(const QString &text)
{
    QApplication::beep();
    QMessageBox::critical(m_parent, caption, text);
}

bool QtMessageBoxes::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

MessageBoxes::Answer QtMessageBoxes::ask(const QString &text)
{
    switch (QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool QtMessageBoxes::okCancel(const QString &text)
{
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}
