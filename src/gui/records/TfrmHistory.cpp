#include "gui/records/TfrmHistory.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "gui/records/HistoryOutput.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TfrmHistory::TfrmHistory(AppContext &context, const QSqlDatabase &db, const QString &medicNum, const QString &medicName,
                         QWidget *parent)
    : QDialog(parent), m_context(context), m_history(db), m_medicNum(medicNum), m_medicName(medicName)
{
    setObjectName(QStringLiteral("TfrmHistory"));
    setWindowTitle(QStringLiteral("History - %1").arg(medicNum));
    resize(900, 420);

    grid = HistoryOutput::makeGrid(ChangeHistory::columnTitles(), QStringLiteral("Changes"), this);
    btnPrint = HistoryOutput::makeButton(QStringLiteral("&Print"), "btnPrint", this);
    btnPdf = HistoryOutput::makeButton(QStringLiteral("Save as P&DF"), "btnPdf", this);
    btnClose = HistoryOutput::makeButton(QStringLiteral("&Close"), "btnClose", this);
    btnClose->setDefault(true);

    HistoryOutput::layOut(this, grid, btnPrint, btnPdf, btnClose);

    connect(btnPrint, &QPushButton::clicked, this, &TfrmHistory::btnPrintClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmHistory::btnPdfClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmHistory::load()
{
    if (!m_history.loadMedic(m_medicNum)) {
        m_context.boxes().error(m_history.lastError().description);
        return false;
    }
    QList<QStringList> rows;
    rows.reserve(m_history.changes().size());
    for (const ChangeHistory::Change &change : m_history.changes())
        rows << m_history.shownValues(change);
    HistoryOutput::fill(grid, rows);
    return true;
}

ReportDocument TfrmHistory::report() const
{
    return m_history.report(m_medicNum, m_medicName, m_context.clock().now());
}

void TfrmHistory::btnPrintClick()
{
    HistoryOutput::print(m_context, report());
}

void TfrmHistory::btnPdfClick()
{
    HistoryOutput::saveAsPdf(m_context, report(), QStringLiteral("Change history %1.pdf").arg(m_medicNum));
}
