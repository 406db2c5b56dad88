#pragma once

#include <QUrl>
#include <QWidget>

class Desktop;
class QHelpEngineCore;
class QTextBrowser;
class QToolButton;

// The program's help window: pages of the help file, with back and forward.
// Esc and Ctrl+W close it; it first opens over the main window's work area.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    HelpWindow(QHelpEngineCore &engine, Desktop &desktop, QWidget *parent = nullptr);

    void showUrl(const QUrl &url);
    QUrl currentUrl() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    void buildUi();
    void followLink(const QUrl &link);
    void placeOverWorkArea();

    QHelpEngineCore &m_engine;
    Desktop &m_desktop;
    QTextBrowser *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_home = nullptr;
    bool m_placed = false;
};
