#pragma once

#include <QObject>

class QKeySequence;
class QMdiArea;
class QToolBar;
class QWidget;

// Alt+letter in the main window. The tool bar and every child window share one
// window-wide set of mnemonics, so a letter two of them use would only move the
// focus back and forth. The active child window's own control wins, then the
// tool bar; duplicates inside one child window keep the usual cycling.
class MnemonicRouter : public QObject
{
    Q_OBJECT
public:
    MnemonicRouter(QWidget *mainWindow, QMdiArea *mdiArea, QToolBar *toolBar);
    ~MnemonicRouter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *target(const QKeySequence &key) const;

    QWidget *m_mainWindow;
    QMdiArea *m_mdiArea;
    QToolBar *m_toolBar;
};
