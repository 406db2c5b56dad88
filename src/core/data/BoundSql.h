#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QSqlQuery;

namespace BoundSql {

// Runs `sql` on `query`; with values it is prepared and each value bound to its
// name (given with or without the colon). False leaves the error in the query.
bool exec(QSqlQuery &query, const QString &sql, const QVariantMap &params);
// Prepares `sql` and runs it with `values` bound to its ? placeholders in order.
bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values);

// `sql` with each ":name" placeholder outside quotes and comments replaced by
// "?" ("::" is left alone); the names in order of appearance, repeats
// included, go to *names.
QString toPositional(const QString &sql, QStringList *names);
// "SELECT * FROM table [WHERE c1 = ? AND ...] [ORDER BY orderBy]" with one
// ? per condition column. The table and columns must be plain names and the
// order a list of them, each optionally followed by ASC or DESC, so none of
// them can carry more SQL; otherwise an empty text and *error says why.
QString tableSelect(const QString &table, const QStringList &conditionColumns, const QString &orderBy, QString *error);

} // namespace BoundSql
