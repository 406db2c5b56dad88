#pragma once

class QEventLoop;
class QWidget;

// Runs a records window (a widget, not a QDialog) as a modal add-new dialog
// until it calls finish(), and hands the result back to the caller of exec().
class AddNewLoop
{
public:
    // Shows `window` application-modal and waits for finish().
    int exec(QWidget &window);
    // Closes `window`, gives the keyboard back to the window that asked for it
    // and ends exec() with `result`.
    void finish(QWidget &window, int result);
    // Centres `window` over the window that owns it, or over the screen.
    static void placeOverOwner(QWidget &window);

private:
    QEventLoop *m_loop = nullptr;
    int m_result = 0;
};
