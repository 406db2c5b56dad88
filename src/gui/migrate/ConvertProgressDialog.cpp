#include "gui/migrate/ConvertProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ConvertProgressDialog::ConvertProgressDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConvertProgressDialog"));
    setWindowTitle(QStringLiteral("Converting medic.mdb"));
    setModal(true);
    buildUi();
}

void ConvertProgressDialog::buildUi()
{
    auto *text = new QLabel(QStringLiteral("Bringing the records of the Windows version over..."), this);
    m_table = new QLabel(this);
    m_table->setObjectName(QStringLiteral("lblTable"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbConvert"));
    m_bar->setAccessibleName(QStringLiteral("Conversion progress"));
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(360);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ConvertProgressDialog::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_table);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
}

bool ConvertProgressDialog::step(const JetImport::Progress &progress)
{
    if (!progress.table.isEmpty())
        m_table->setText(progress.table);
    if (progress.total > 0) {
        // The old file's own counts may lag behind its rows.
        const qint64 total = std::max(progress.total, progress.done);
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(progress.done * 1000 / total));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !m_cancelled;
}

void ConvertProgressDialog::cancel()
{
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_table->setText(QStringLiteral("Cancelling; the files stay as they were..."));
}

void ConvertProgressDialog::closeEvent(QCloseEvent *event)
{
    // Closing the window asks for the same as Cancel; the conversion ends it.
    cancel();
    event->ignore();
}

void ConvertProgressDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
