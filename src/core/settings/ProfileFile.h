#pragma once

#include <QString>
#include <QStringList>

// A Windows profile (.ini) file with the lookup rules of the Windows profile
// functions the original program used: case-insensitive sections and keys,
// the first of duplicates wins, values come back cut to 2047 characters, new
// keys go to the end of their section and new sections to the end of the file.
// Every other line is kept as it is. Files written by the Windows program
// (CR LF, Windows-1252) are read and written back in their own style.
//
// The file is read once, on construction. A write outside beginUpdate() /
// commit() saves the file at once; inside, commit() saves it once. Saving goes
// through QSaveFile, so a refused write leaves the old file untouched.
class ProfileFile
{
public:
    enum class Encoding { Utf8, Windows1252 };

    static constexpr int MaxValueLength = 2047;

    explicit ProfileFile(QString path);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    Encoding encoding() const { return m_encoding; }
    bool usesCrLf() const { return m_crlf; }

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
    struct KeyLine
    {
        qsizetype line = -1;
        QString value;
    };
    qsizetype findSection(const QString &section) const;
    // The end (exclusive) of the lines of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    KeyLine findKey(qsizetype header, const QString &key) const;
    bool save();

    QString m_path;
    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_crlf = false;
    bool m_finalLineEnd = true;
    bool m_exists = false;
    bool m_readFailed = false;
    int m_updateDepth = 0;
    QString m_error;
};
