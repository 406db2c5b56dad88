#pragma once

#include <QDate>
#include <QHash>
#include <QString>

// The program's version table, looked up the way a Windows version resource
// is: "StringFileInfo\040904E4\<name>".
class WVerInfo
{
public:
    // Over the table built into this program.
    WVerInfo();
    // Over a given table of full keys to values; an empty table reads as a
    // program without version information.
    explicit WVerInfo(QHash<QString, QString> table);

    static QString keyFor(const QString &name);
    static QHash<QString, QString> builtInTable();

    QString value(const QString &name) const;
    QString productName() const { return value(QStringLiteral("ProductName")); }
    QString legalCopyright() const { return value(QStringLiteral("LegalCopyright")); }
    QString shortVersion() const { return shortVersionOf(value(QStringLiteral("FileVersion"))); }

    // Cuts the text at its last "." twice: "3.0.0.1" gives "3.0".
    static QString shortVersionOf(const QString &fileVersion);
    // The first "2004" of the legal line becomes the given date's year.
    static QString withYear(const QString &legalCopyright, const QDate &today);

private:
    QHash<QString, QString> m_table;
};
