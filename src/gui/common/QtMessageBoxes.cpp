#include "gui/common/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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

// A box closing gives the focus back to the control that had it, and its
// window back the keyboard: without a window manager nothing else does, and
// the user's next key (and a screen reader) would go nowhere or elsewhere.
class FocusReturn
{
public:
    FocusReturn() : m_control(QApplication::focusWidget()) {}
    ~FocusReturn()
    {
        if (!m_control || QApplication::focusWidget() == m_control || !m_control->isVisible()
            || !m_control->isEnabled())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_control->window())
            return;
        m_control->activateWindow();
        m_control->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    QPointer<QWidget> m_control;
};
} // namespace

void QtMessageBoxes::inform(const QString &text)
{
    const FocusReturn focusReturn;
    QMessageBox box(QMessageBox::NoIcon, caption, shown(text), QMessageBox::Ok, m_parent);
    box.exec();
}

void QtMessageBoxes::warn(const QString &text)
{
    const FocusReturn focusReturn;
    QMessageBox::warning(m_parent, caption, shown(text));
}

void QtMessageBoxes::error(const QString &text)
{
    const FocusReturn focusReturn;
    QApplication::beep();
    QMessageBox::critical(m_parent, caption, shown(text));
}

void QtMessageBoxes::showCaptioned(Icon icon, const QString &title, const QString &text)
{
    const FocusReturn focusReturn;
    if (icon == Icon::Error)
        QApplication::beep();
    const QMessageBox::Icon shownIcon = icon == Icon::Error     ? QMessageBox::Critical
                                        : icon == Icon::Warning ? QMessageBox::Warning
                                                                : QMessageBox::NoIcon;
    QMessageBox box(shownIcon, title, shown(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtMessageBoxes::confirm(const QString &text)
{
    const FocusReturn focusReturn;
    return QMessageBox::question(m_parent, caption, shown(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

MessageBoxes::Answer QtMessageBoxes::ask(const QString &text)
{
    const FocusReturn focusReturn;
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
    const FocusReturn focusReturn;
    return QMessageBox::question(m_parent, caption, shown(text), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}
