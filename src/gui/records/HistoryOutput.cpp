#include "gui/records/HistoryOutput.h"

#include "core/common/AppContext.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/reports/Printing.h"

#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace HistoryOutput {

QTableWidget *makeGrid(const QStringList &titles, const QString &accessibleName, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAccessibleName(accessibleName);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    return grid;
}

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

void layOut(QWidget *window, QTableWidget *grid, QPushButton *print, QPushButton *pdf, QPushButton *close)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

void fill(QTableWidget *grid, const QList<QStringList> &rows)
{
    grid->setUpdatesEnabled(false);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    // Measured on the first rows only: a long history would take its time.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    grid->resizeColumnsToContents();
    grid->setUpdatesEnabled(true);
}

void print(AppContext &context, const ReportDocument &report)
{
    Printing &printing = context.printing();
    if (!printing.print(report))
        context.boxes().error(printing.lastError());
}

void saveAsPdf(AppContext &context, const ReportDocument &report, const QString &fileName)
{
    const QString suggested = QDir::current().absoluteFilePath(fileName);
    const QString file
        = context.files().saveFile(QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    Printing &printing = context.printing();
    if (!printing.saveAsPdf(report, file))
        context.boxes().error(printing.lastError());
}

} // namespace HistoryOutput
