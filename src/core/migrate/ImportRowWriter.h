#pragma once

#include "core/data/Schema.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The sum of each row's FNV-1a hash over its values in one canonical form:
// the same for the same rows in any order, whether they are the rows written
// or the rows read back.
struct RowChecksum
{
    quint64 sum = 0;
    qint64 rows = 0;
    void add(const QByteArray &canonical);
};

// The inserts of the import into one table, many rows through one prepared
// statement; on SQLite through the connection's own handle, since Qt's
// binding costs more than the insert itself. Values come converted for
// their columns: texts and dates (as stored date text) as QString, numbers
// as qint64, yes/no as bool, and null.
class ImportRowWriter
{
public:
    ImportRowWriter(const QSqlDatabase &db, const QString &table, const QList<ColumnDef> &columns);
    ~ImportRowWriter();
    ImportRowWriter(const ImportRowWriter &) = delete;
    ImportRowWriter &operator=(const ImportRowWriter &) = delete;

    bool prepare(QString *error);
    // Writes one row; *canonical gets the form its checksum is taken over.
    bool write(const QVariantList &values, QByteArray *canonical, QString *error);

    // Every row of the table (whose columns these are) read back.
    static bool readBack(const QSqlDatabase &db, const QString &table, const QList<ColumnDef> &columns,
                         RowChecksum *sum, QString *error);
    // The canonical form of one value, as the rows written and read back take it.
    static void appendCanonical(QByteArray &out, FieldKind kind, const QVariant &v);

private:
    QSqlDatabase m_db;
    QString m_table;
    QList<ColumnDef> m_columns;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<QByteArray> m_texts; // bound without a copy, kept until the row is written
    QSqlQuery m_query;
};
