#include "gui/reminders/TfrmReminderHistory.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/reports/Printing.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmReminderHistory::TfrmReminderHistory(AppContext &context, const QSqlDatabase &db, const QString &medicNum,
                                         const QString &medicName, QWidget *parent)
    : QDialog(parent), m_context(context), m_history(db), m_medicNum(medicNum), m_medicName(medicName)
{
    setObjectName(QStringLiteral("TfrmReminderHistory"));
    setWindowTitle(QStringLiteral("Reminder History - %1").arg(medicNum));
    resize(760, 360);

    grid = new QTableWidget(0, int(ReminderHistory::columnTitles().size()), this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAccessibleName(QStringLiteral("Reminders sent"));
    grid->setHorizontalHeaderLabels(ReminderHistory::columnTitles());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);

    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPdf = new QPushButton(QStringLiteral("Save as P&DF"), this);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnPdf);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);

    connect(btnPrint, &QPushButton::clicked, this, &TfrmReminderHistory::btnPrintClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmReminderHistory::btnPdfClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmReminderHistory::load()
{
    if (!m_history.load(m_medicNum)) {
        m_context.boxes().error(m_history.lastError().description);
        return false;
    }
    const QList<QVariantMap> &rows = m_history.rows();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList values = ReminderHistory::shownValues(rows.at(r));
        for (int c = 0; c < values.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(values.at(c)));
    }
    grid->resizeColumnsToContents();
    return true;
}

ReportDocument TfrmReminderHistory::report() const
{
    return m_history.report(m_medicNum, m_medicName, m_context.clock().now());
}

void TfrmReminderHistory::btnPrintClick()
{
    Printing &printing = m_context.printing();
    if (!printing.print(report()))
        m_context.boxes().error(printing.lastError());
}

void TfrmReminderHistory::btnPdfClick()
{
    const QString suggested = QStringLiteral("Reminder history %1.pdf").arg(m_medicNum);
    const QString file
        = m_context.files().saveFile(QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    Printing &printing = m_context.printing();
    if (!printing.saveAsPdf(report(), file))
        m_context.boxes().error(printing.lastError());
}
