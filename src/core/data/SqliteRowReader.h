#pragma once

#include "core/data/DbError.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Dialect;
struct sqlite3;
struct sqlite3_stmt;

// Reads a select's rows on a QSQLITE connection's own sqlite3 handle, keeping
// each row as the bytes SQLite hands out (UTF-8 texts, no QString per cell),
// so a large result costs little until its values are asked for. Binding,
// column names and types, values and errors are those Qt's driver gives for
// the same statement, so the data set sees no difference but the cost.
class SqliteRowReader
{
public:
    explicit SqliteRowReader(const QSqlDatabase &db);
    ~SqliteRowReader();
    Q_DISABLE_COPY_MOVE(SqliteRowReader)

    // The connection is a QSQLITE one whose handle this reader can use.
    static bool canRead(const QSqlDatabase &db);
    // The connection's own handle; nullptr for a connection that is not SQLite's.
    static sqlite3 *handle(const QSqlDatabase &db);

    // Prepares `sql`, binds `values` to its ? placeholders in order and steps
    // to the first row; false with error() set when SQLite refuses.
    bool exec(const QString &sql, const QVariantList &values);
    // The result's columns as the driver's QSqlQuery::record() reports them.
    const QSqlRecord &record() const { return m_record; }
    // Packs the current row into *cells and steps on; false at the end or on
    // an error (error() is then set).
    bool next(QByteArray *cells);
    DbError error() const { return m_error; }

    // The value the driver's QSqlQuery::value(column) gives for a packed row.
    static QVariant value(const QByteArray &cells, int column);
    // Column `column` of a packed row when it holds UTF-8 text; nullptr otherwise.
    static const char *utf8(const QByteArray &cells, int column, int *size);

private:
    bool fail(const QString &driverText, int code);
    void buildRecord(bool empty);
    void finish();

    const Dialect *m_dialect;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_step = 0; // the result of the last sqlite3_step
    QSqlRecord m_record;
    DbError m_error;
};
