#include "gui/records/AddNewLoop.h"

#include <QDialog>
#include <QEventLoop>
#include <QScreen>
#include <QWidget>

int AddNewLoop::exec(QWidget &window)
{
    m_result = QDialog::Rejected;
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    return m_result;
}

void AddNewLoop::finish(QWidget &window, int result)
{
    m_result = result;
    window.close();
    // The window that asked for the dialog takes the keyboard again.
    if (QWidget *owner = window.parentWidget())
        owner->window()->activateWindow();
    if (m_loop)
        m_loop->quit();
}

void AddNewLoop::placeOverOwner(QWidget &window)
{
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QRect over = owner ? owner->frameGeometry() : window.screen()->availableGeometry();
    window.move(over.center() - window.rect().center());
}
