#include "core/data/QuerySource.h"

#include "core/data/BoundSql.h"

void QuerySource::setSql(const QString &sql)
{
    m_sql = sql;
    m_table.clear();
}

QStringList QuerySource::params() const
{
    QStringList names;
    BoundSql::toPositional(m_sql, &names);
    QStringList unique;
    for (const QString &n : std::as_const(names))
        if (!unique.contains(n, Qt::CaseInsensitive))
            unique.append(n);
    return unique;
}

void QuerySource::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

QVariant QuerySource::param(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

void QuerySource::setTable(const QString &table, const QString &orderBy)
{
    m_table = table;
    m_orderBy = orderBy;
    m_sql.clear();
}

bool QuerySource::statement(const QStringList &conditions, QString *sql, QStringList *names, QString *error) const
{
    if (m_table.isEmpty()) {
        *sql = BoundSql::toPositional(m_sql, names);
        return true;
    }
    *sql = BoundSql::tableSelect(m_table, conditions, m_orderBy, error);
    *names = conditions;
    return !sql->isEmpty();
}
