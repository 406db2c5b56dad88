#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Reads the tables of a Microsoft Jet database file (Jet 3, Jet 4 and, as far
// as mdbtools does, ACE) through the mdbtools library, read-only.
//
// mdbtools finds the tables, their columns and their pages; the rows and
// values are taken apart here, because mdbtools 1.0 takes a deleted row for a
// live one (it reads the deleted and the overflow flags the wrong way round),
// leaves dates before 1899-12-30 unconverted, and cuts long memos to its bind
// buffer.
class JetReader
{
public:
    // The column types of the format.
    enum class Type {
        Bool = 0x01,
        Byte = 0x02,
        Int = 0x03,
        Long = 0x04,
        Money = 0x05,
        Float = 0x06,
        Double = 0x07,
        DateTime = 0x08,
        Binary = 0x09,
        Text = 0x0A,
        Ole = 0x0B,
        Memo = 0x0C,
        Guid = 0x0F,
        Numeric = 0x10,
    };

    struct Column
    {
        QString name;
        int type = 0; // a Type, or a code this reader does not know
        int size = 0; // characters, for texts
        bool autoNumber = false;
    };

    struct Table
    {
        QString name;
        QList<Column> columns;
        qint64 rowsHint = 0;       // as the definition page counts them; not always kept up to date
        qint64 lastAutoNumber = 0; // the last number the table handed out, 0 when none
    };

    // One value per column: null; bool for yes/no (never null); qint64 for
    // the integer types; double for the others; QDateTime for a date in the
    // range 100-9999, rounded to the second, its wall-clock time as stored
    // (Qt::UTC stands for no zone at all); the day count itself (a double)
    // for a date outside it; QString for texts and memos, exactly as stored;
    // QByteArray for binary data.
    using RowHandler = std::function<bool(const QVariantList &values)>;
    enum class Result { Done, Stopped, Failed };

    JetReader();
    ~JetReader();
    JetReader(const JetReader &) = delete;
    JetReader &operator=(const JetReader &) = delete;

    // False with *error when the file is no Jet file or its catalog cannot be read.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const;
    QString formatName() const;

    // The user tables in catalog order.
    QStringList tableNames() const;
    // Case-insensitive, as Jet names are.
    bool table(const QString &name, Table *table, QString *error);
    // Every row in page order. Rows that cannot be read are skipped, each
    // with one text in *problems, and the reading goes on. Stopped: the
    // handler returned false. Failed (*error): the table could not be read.
    Result readRows(const QString &name, const RowHandler &handler, QStringList *problems, QString *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
