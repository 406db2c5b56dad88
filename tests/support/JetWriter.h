#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Writes Microsoft Jet database files (Jet 4, the Access 2000-2003 format, or
// Jet 3, Access 97) holding given tables and rows, so the import of the Windows
// version's medic.mdb is tested on files made at test time. It writes what a
// reader needs and no more: the header page with its masked area, the
// MSysObjects catalog, one definition page per table, data pages, usage maps
// (inline, or through map pages for a table over many pages), long-value pages
// and texts with or without the Jet 4 Unicode compression. No indexes.
class JetWriter
{
public:
    enum class Version { Jet3, Jet4 };
    enum class Type : quint8 {
        Bool = 0x01,
        Byte = 0x02,
        Int = 0x03,
        Long = 0x04,
        Double = 0x07,
        DateTime = 0x08,
        Text = 0x0A,
        Memo = 0x0C,
    };

    struct Column
    {
        QString name;
        Type type = Type::Text;
        int size = 0;           // characters, for Text
        bool compressed = true; // Jet 4 texts and memos: compressed where that is shorter
        bool autoNumber = false;
    };

    // How a row sits in its table. Deleted: still on its page, flagged as
    // deleted. Moved: grown by an edit and moved to another page, its place
    // holding a pointer there (the moved row itself is flagged as deleted, so
    // a scan of the pages skips it).
    enum class RowState { Live, Deleted, Moved };

    explicit JetWriter(Version version = Version::Jet4);

    Version version() const { return m_version; }
    int pageSize() const { return m_version == Version::Jet4 ? 4096 : 2048; }

    void addTable(const QString &name, const QList<Column> &columns);
    // Values in column order. Fewer values than columns: a row written before
    // the later columns were added to the table. A null QVariant is NULL; a
    // DateTime column takes a QDateTime, a QDate or a double (the stored day
    // count itself).
    void addRow(const QString &table, const QVariantList &values, RowState state = RowState::Live);
    // The last autonumber the table handed out, as its definition page keeps
    // it (default: the highest value of its autonumber column); higher than
    // any row's after the last rows were deleted.
    void setLastAutoNumber(const QString &table, qint32 last);

    QByteArray bytes() const;
    bool write(const QString &path, QString *error = nullptr) const;

    // Days since 1899-12-30 with the time as the fraction; before that day
    // the whole part counts back and the fraction still runs forward.
    static double toJetDate(const QDateTime &dateTime);
    static QByteArray encodeText(const QString &text, Version version, bool compressed);

private:
    struct Row
    {
        QVariantList values;
        RowState state = RowState::Live;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        QList<Row> rows;
        qint32 lastAutoNumber = 0;
        bool lastAutoNumberSet = false;
    };

    class Builder;

    Version m_version;
    QList<Table> m_tables;
};
