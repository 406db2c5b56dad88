#include "installer/core/DesktopEntry.h"

#include <QDir>

const QString DesktopEntry::FileName = QStringLiteral("Vantrel.desktop");

QString DesktopEntry::escapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    // A leading blank would be dropped by readers.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString DesktopEntry::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    QString quoted;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            quote = true;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString out = quote ? u'"' + quoted + u'"' : argument;
    out.replace(QLatin1String("%"), QLatin1String("%%"));
    return escapeString(out);
}

QString DesktopEntry::removeText(const QString &installFolder, const QString &iconFile)
{
    const QString folder = QDir::cleanPath(installFolder);
    QString out;
    out += QLatin1String("[Desktop Entry]\n");
    out += QLatin1String("Type=Application\n");
    out += QLatin1String("Version=1.0\n");
    out += QLatin1String("Name=Remove Vantrel\n");
    out += QLatin1String("Comment=Removes the program; the database, the workgroup file and the settings stay\n");
    out += QLatin1String("Exec=") + execArgument(folder + QLatin1String("/install")) + QLatin1String(" --uninstall ")
           + execArgument(folder) + u'\n';
    out += QLatin1String("Path=") + escapeString(folder) + u'\n';
    out += QLatin1String("Icon=") + escapeString(iconFile) + u'\n';
    out += QLatin1String("Terminal=false\n");
    out += QLatin1String("Categories=Office;MedicalSoftware;\n");
    return out;
}

QString DesktopEntry::text(const QString &installFolder, const QString &iconFile)
{
    const QString folder = QDir::cleanPath(installFolder);
    QString out;
    out += QLatin1String("[Desktop Entry]\n");
    out += QLatin1String("Type=Application\n");
    out += QLatin1String("Version=1.0\n");
    out += QLatin1String("Name=Vantrel\n");
    out += QLatin1String("GenericName=Certification tracking\n");
    out += QLatin1String("Comment=Certification records and reminders for emergency medical services\n");
    out += QLatin1String("Exec=") + execArgument(folder + QLatin1String("/medic")) + u'\n';
    out += QLatin1String("Path=") + escapeString(folder) + u'\n';
    out += QLatin1String("Icon=") + escapeString(iconFile) + u'\n';
    out += QLatin1String("Terminal=false\n");
    out += QLatin1String("Categories=Office;MedicalSoftware;\n");
    return out;
}
