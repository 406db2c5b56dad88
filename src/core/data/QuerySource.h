#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// What a data set reads: a SQL text with named parameters (":name" outside
// quotes; "::" is left alone), or a whole table in an order; and the
// positional statement that reads it.
class QuerySource
{
public:
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // Names of the SQL text's parameters, in order of first appearance.
    QStringList params() const;
    // Case-insensitive names.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    void setTable(const QString &table, const QString &orderBy);
    const QString &table() const { return m_table; }

    // The statement with ? placeholders and, in *names, what each stands
    // for: a table's `conditions` (columns that must equal their value), or
    // the SQL text's parameter names, repeats included. False with *error
    // set when the table, conditions or order are not plain names.
    bool statement(const QStringList &conditions, QString *sql, QStringList *names, QString *error) const;

private:
    QString m_sql;
    QString m_table;
    QString m_orderBy;
    QList<std::pair<QString, QVariant>> m_params;
};
