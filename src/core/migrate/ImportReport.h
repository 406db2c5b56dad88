#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What an import of the Windows version's medic.mdb did, table by table, and
// with every row it set aside: the tool prints it, the program shows its
// summary, and both keep it as import-report.txt.
class ImportReport
{
public:
    struct TableLine
    {
        QString table;
        bool inFile = true;
        qint64 read = 0;
        qint64 written = 0;
        qint64 setAside = 0;
        // Read back from the new database: rows and the checksum of their
        // values, of the table and of its _orphans table.
        bool verified = false;
        quint64 checksum = 0;
        quint64 orphansChecksum = 0;
    };

    static QString fileName() { return QStringLiteral("import-report.txt"); }

    QString source; // the old file
    QString target; // where its rows went
    QString format; // of the old file
    QList<TableLine> tables;
    QStringList setAside;   // each row set aside, with the reason
    QStringList cleared;    // links to rows that do not exist, cleared as the upgrade clears them
    QStringList leftBehind; // what of the old file has no place in Vantrel
    QStringList unreadable; // rows and tables the file would not give up
    QString failure;        // why nothing was brought over; empty when the rows were
    QString savedAs;        // where the report file was written, if it was

    // 0: every row came over; 1: some were set aside or something stayed
    // behind; 2: the file, or part of it, could not be read (or nothing
    // could be written).
    int exitCode() const;
    bool verified() const;

    // "Medics: 1,204 read, 1,204 written", one per table.
    QStringList tableLines() const;
    // The table lines, then what was set aside, cleared or left behind and
    // what could not be read, each with its reason.
    QStringList details() const;
    // For a message box: the table lines and counts of the rest.
    QString summary() const;
    // The whole report as written to import-report.txt.
    QString text() const;
    // Written as a new file (never over one), readable by owner and group only.
    bool write(const QString &path, QString *error) const;

    // 1,204: the number as the report shows it, whatever the locale.
    static QString number(qint64 n);
};
