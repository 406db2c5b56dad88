#pragma once

#include "JetWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A medic.mdb of the Windows version, written at test time: its tables and
// columns in Jet types, the columns its upgrade added last in each table (as
// the upgrade appended them), rows given by column name.
class LegacyMedicFile
{
public:
    // `upgraded` false: the file as the first version left it, without the
    // added columns and the three CEU tables.
    explicit LegacyMedicFile(JetWriter::Version version = JetWriter::Version::Jet4, bool upgraded = true);

    static QStringList tableNames(bool upgraded = true);
    const QList<JetWriter::Column> &columns(const QString &table) const;
    // Gives a column another size or type than the Windows version's, as a
    // file that someone changed by hand has.
    void changeColumn(const QString &table, const JetWriter::Column &column);
    // A column someone added to a table by hand, after the others.
    void addColumn(const QString &table, const JetWriter::Column &column);
    // A table the program knows nothing of.
    void addTable(const QString &table, const QList<JetWriter::Column> &columns);

    // Values by column name (case-insensitive); columns not named are NULL.
    void add(const QString &table, const QVariantMap &values, JetWriter::RowState state = JetWriter::RowState::Live);
    // A row written before the upgrade added the table's later columns.
    void addOld(const QString &table, const QVariantMap &values);
    void setLastAutoNumber(const QString &table, qint32 last);

    // The rows of a table in column order as a reader sees them: rows older
    // than a column hold NULL there; deleted rows only when asked for.
    QList<QVariantList> rows(const QString &table, bool withDeleted = false) const;

    JetWriter writer() const;
    bool write(const QString &path, QString *error = nullptr) const;

private:
    struct Row
    {
        QString table;
        QVariantMap values;
        JetWriter::RowState state;
        bool old;
    };
    struct Table
    {
        QString name;
        QList<JetWriter::Column> columns;
        int baseColumns; // those the first version had
        qint32 lastAutoNumber = 0;
    };
    QVariantList inOrder(const Table &table, const Row &row, bool padded) const;
    Table *find(const QString &table);
    const Table *find(const QString &table) const;

    JetWriter::Version m_version;
    QList<Table> m_tables;
    QList<Row> m_rows;
};
