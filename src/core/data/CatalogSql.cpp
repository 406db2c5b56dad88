#include "core/data/CatalogSql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace CatalogSql {

bool exec(const QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &values)
{
    QSqlQuery q(db);
    const bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && values.isEmpty())
        return true;
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text();
    return false;
}

bool scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QVariant *value, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *value = q.next() ? q.value(0) : QVariant();
    return true;
}

bool names(QSqlQuery &query, QStringList *names, QString *error)
{
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    names->clear();
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

} // namespace CatalogSql
