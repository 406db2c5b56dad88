#pragma once

#include "core/migrate/JetImport.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Shown while the Windows version's medic.mdb is converted: which table, how
// far, and Cancel, which stops the conversion and leaves the files as they
// were. The conversion runs on this thread and hands its progress to
// step(), which keeps the window answering.
class ConvertProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConvertProgressDialog(QWidget *parent = nullptr);

    // False once Cancel was pressed.
    bool step(const JetImport::Progress &progress);
    bool wasCancelled() const { return m_cancelled; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void cancel();

    QLabel *m_table = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
};
