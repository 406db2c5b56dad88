#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// The small runs of the engines' catalog and definition statements: each
// leaves the driver's error text in *error (when given) on failure.
namespace CatalogSql {

// Runs `sql`; with values it is prepared and they are bound to its ? in order.
bool exec(const QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &values = {});
// First column of the first row; an invalid value when there is no row.
bool scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QVariant *value, QString *error);
// Runs the prepared `query` and gives the first column of every row.
bool names(QSqlQuery &query, QStringList *names, QString *error);

} // namespace CatalogSql
