#include "core/shell/WVerInfo.h"

#include "vantrel_version.h"

WVerInfo::WVerInfo() : m_table(builtInTable()) {}

WVerInfo::WVerInfo(QHash<QString, QString> table) : m_table(std::move(table)) {}

QString WVerInfo::keyFor(const QString &name)
{
    return QStringLiteral("StringFileInfo\\040904E4\\") + name;
}

QHash<QString, QString> WVerInfo::builtInTable()
{
    const QString version = QStringLiteral(VANTREL_VERSION);
    return {
        {keyFor(QStringLiteral("CompanyName")), QStringLiteral("Vantrel")},
        {keyFor(QStringLiteral("FileDescription")), QStringLiteral("Vantrel certification tracking")},
        {keyFor(QStringLiteral("FileVersion")), version},
        {keyFor(QStringLiteral("InternalName")), QStringLiteral("medic")},
        {keyFor(QStringLiteral("LegalCopyright")), QStringLiteral("Copyright (C) 2004 Vantrel. All rights reserved.")},
        {keyFor(QStringLiteral("OriginalFilename")), QStringLiteral("medic")},
        {keyFor(QStringLiteral("ProductName")), QStringLiteral("Vantrel")},
        {keyFor(QStringLiteral("ProductVersion")), version},
    };
}

QString WVerInfo::value(const QString &name) const
{
    return m_table.value(keyFor(name));
}

QString WVerInfo::shortVersionOf(const QString &fileVersion)
{
    QString text = fileVersion;
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            text.truncate(dot);
    }
    return text;
}

QString WVerInfo::withYear(const QString &legalCopyright, const QDate &today)
{
    QString text = legalCopyright;
    const qsizetype at = text.indexOf(QLatin1String("2004"));
    if (at >= 0)
        text.replace(at, 4, QString::number(today.year()));
    return text;
}
