#include "gui/common/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {
const QString caption = QStringLiteral("Vantrel");

// Some texts separate their lines with LF CR, which a label would show as two
// breaks; callers keep their exact bytes, only the shown text is tidied.
QString shown(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}
} // namespace

void QtMessageBoxes::inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, shown(text), QMessageBox::Ok, m_parent);
    box.exec();
}

void QtMessageBoxes::warn(const QString &text)
{
    QMessageBox::warning(m_parent, caption, shown(text));
}

void QtMessageBoxes::error(const QString &text)
{
    QApplication::beep();
    QMessageBox::critical(m_parent, caption, shown(text));
}

bool QtMessageBoxes::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, caption, shown(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

MessageBoxes::Answer QtMessageBoxes::ask(const QString &text)
{
    switch (QMessageBox::question(m_parent, caption, shown(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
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
    return QMessageBox::question(m_parent, caption, shown(text), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}
