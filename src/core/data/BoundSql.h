#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QSqlQuery;

namespace BoundSql {

// Runs `sql` on `query`; with values it is prepared and each value bound to its
// name (given with or without the colon). False leaves the error in the query.
bool exec(QSqlQuery &query, const QString &sql, const QVariantMap &params);
// Prepares `sql` and runs it with `values` bound to its ? placeholders in order.
bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values);

} // namespace BoundSql
