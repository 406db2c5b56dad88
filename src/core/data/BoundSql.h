#pragma once

#include <QString>
#include <QVariantMap>

class QSqlQuery;

namespace BoundSql {

// Runs `sql` on `query`; with values it is prepared and each value bound to its
// name (given with or without the colon). False leaves the error in the query.
bool exec(QSqlQuery &query, const QString &sql, const QVariantMap &params);

} // namespace BoundSql
