#pragma once

#include "core/reports/ReportDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

class AppContext;
class QPushButton;
class QTableWidget;
class QWidget;

// What the change history windows share: a read-only grid of shown texts,
// and printing or saving their report, failures shown to the user.
namespace HistoryOutput {

QTableWidget *makeGrid(const QStringList &titles, const QString &accessibleName, QWidget *parent);
QPushButton *makeButton(const QString &text, const char *name, QWidget *parent);
// The grid above a row of Print, Save as PDF and (at the right) Close.
void layOut(QWidget *window, QTableWidget *grid, QPushButton *print, QPushButton *pdf, QPushButton *close);
void fill(QTableWidget *grid, const QList<QStringList> &rows);
void print(AppContext &context, const ReportDocument &report);
// Asks for the file, suggesting `fileName` in the working folder.
void saveAsPdf(AppContext &context, const ReportDocument &report, const QString &fileName);

} // namespace HistoryOutput
