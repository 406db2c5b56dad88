#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A Windows profile (.ini) file with the lookup rules of the Windows profile
// functions the original program used: case-insensitive sections and keys,
// the first of duplicates wins, values come back cut to 2047 characters, new
// keys go to the end of their section and new sections to the end of the file.
// Every other line is kept as it is, with its own line end.
//
// A UTF-16 file (little or big endian) starts with its byte-order mark, as
// those functions require. Any other file is UTF-8, after one or more UTF-8
// marks or none, unless it is no valid UTF-8, which makes it Windows-1252 (the
// Windows program's code page). Any run of CR and LF ends a line, so CR-only
// and CR CR LF files read too. A save writes the file back in its encoding,
// with its marks, and gives new lines the line end of the file's first line;
// a Windows-1252 file turns into UTF-8 only when a character does not fit or
// its bytes would read back as UTF-8. A new file is UTF-8 with LF ends.
//
// The file is read once, on construction. A write outside beginUpdate() /
// commit() saves the file at once; inside, commit() saves it once. Saving goes
// through QSaveFile, so a refused write leaves the old file untouched.
class ProfileFile
{
public:
    enum class Encoding { Utf8, Windows1252, Utf16LE, Utf16BE };

    static constexpr int MaxValueLength = 2047;

    explicit ProfileFile(QString path);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    Encoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return !m_bom.isEmpty(); }
    // The line end new lines get.
    QString lineEnd() const { return m_lineEnd; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // A missing key or a value that is no decimal integer gives the default.
    int readInt(const QString &section, const QString &key, int defaultValue) const;

    // A line break inside a value would end the line and could forge other
    // keys, so each CR or LF is written as a blank.
    bool writeString(const QString &section, const QString &key, const QString &value);

    void beginUpdate();
    // Writes the file once for all writes since beginUpdate().
    bool commit();

    // Saves the file under `path` now, even inside an update, and writes there from then on.
    bool saveAs(const QString &path);

    QString errorString() const { return m_error; }

private:
    struct Line
    {
        QString text;
        QString end; // empty only on a last line without a line end
    };
    struct KeyLine
    {
        qsizetype line = -1;
        QString value;
    };
    void decode(QByteArray bytes);
    void splitLines(const QString &text);
    void insertLine(qsizetype at, const QString &text);
    QByteArray encode();
    qsizetype findSection(const QString &section) const;
    // The end (exclusive) of the lines of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    KeyLine findKey(qsizetype header, const QString &key) const;
    bool save();

    QString m_path;
    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_bom;
    QString m_lineEnd = QStringLiteral("\n");
    bool m_exists = false;
    bool m_readFailed = false;
    int m_updateDepth = 0;
    QString m_error;
};
