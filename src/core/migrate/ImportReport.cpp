#include "core/migrate/ImportReport.h"

#include <QDateTime>
#include <QFile>

int ImportReport::exitCode() const
{
    if (!failure.isEmpty() || !unreadable.isEmpty())
        return 2;
    if (!setAside.isEmpty() || !cleared.isEmpty() || !leftBehind.isEmpty())
        return 1;
    return 0;
}

bool ImportReport::verified() const
{
    if (!failure.isEmpty() || tables.isEmpty())
        return false;
    for (const TableLine &t : tables)
        if (t.inFile && !t.verified)
            return false;
    return true;
}

QString ImportReport::number(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QStringList ImportReport::tableLines() const
{
    QStringList lines;
    for (const TableLine &t : tables) {
        if (!t.inFile) {
            lines << QStringLiteral("%1: not in the old file").arg(t.table);
            continue;
        }
        QString line = QStringLiteral("%1: %2 read, %3 written").arg(t.table, number(t.read), number(t.written));
        if (t.setAside > 0)
            line += QStringLiteral(", %1 set aside in %2_orphans").arg(number(t.setAside), t.table);
        lines << line;
    }
    return lines;
}

namespace {

QStringList section(const QString &title, const QStringList &items)
{
    if (items.isEmpty())
        return {};
    QStringList lines{QString(), title};
    for (const QString &item : items)
        lines << QStringLiteral("  ") + item;
    return lines;
}

QString rows(qint64 n)
{
    return ImportReport::number(n) + (n == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
}

QString checksumText(quint64 sum)
{
    return QStringLiteral("%1").arg(sum, 16, 16, QLatin1Char('0'));
}

} // namespace

QStringList ImportReport::details() const
{
    QStringList lines = tableLines();
    if (!failure.isEmpty())
        lines << QString() << QStringLiteral("Nothing was brought over: %1").arg(failure);
    lines << section(QStringLiteral("Rows set aside (each whole, in the table's _orphans table):"), setAside);
    lines << section(QStringLiteral("Links cleared (to rows that do not exist):"), cleared);
    lines << section(QStringLiteral("Not brought over (kept in the old file only):"), leftBehind);
    lines << section(QStringLiteral("Could not be read:"), unreadable);
    return lines;
}

QString ImportReport::summary() const
{
    QStringList lines = tableLines();
    if (!failure.isEmpty())
        lines << QString() << failure;
    const auto count = [&lines](const QStringList &items, const QString &what) {
        if (!items.isEmpty())
            lines << QStringLiteral("%1 %2.").arg(number(items.size()), what);
    };
    lines << QString();
    count(setAside, setAside.size() == 1 ? QStringLiteral("row was set aside") : QStringLiteral("rows were set aside"));
    count(cleared, cleared.size() == 1 ? QStringLiteral("link was cleared") : QStringLiteral("links were cleared"));
    count(leftBehind, QStringLiteral("of the old file's tables or columns had no place here"));
    count(unreadable, unreadable.size() == 1 ? QStringLiteral("row or table could not be read")
                                             : QStringLiteral("rows or tables could not be read"));
    if (verified())
        lines << QStringLiteral("Every row was read back from the new database and matches the old file.");
    if (exitCode() != 0)
        lines << QStringLiteral("The reasons are in %1.").arg(fileName());
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString ImportReport::text() const
{
    QStringList lines{QStringLiteral("Vantrel import of %1").arg(source), QStringLiteral("Into: %1").arg(target)};
    if (!format.isEmpty())
        lines << QStringLiteral("Format: %1").arg(format);
    lines << QStringLiteral("At: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate)) << QString();
    lines << details();
    if (failure.isEmpty() && !tables.isEmpty()) {
        lines << QString()
              << QStringLiteral("Verification (row counts and checksums read back from the new database):");
        for (const TableLine &t : tables) {
            if (!t.inFile)
                continue;
            QString line
                = QStringLiteral("  %1: %2, checksum %3").arg(t.table, rows(t.written), checksumText(t.checksum));
            if (t.setAside > 0)
                line += QStringLiteral("; %1_orphans: %2, checksum %3")
                            .arg(t.table, rows(t.setAside), checksumText(t.orphansChecksum));
            line += t.verified ? QStringLiteral(" - equal to the old file") : QStringLiteral(" - NOT VERIFIED");
            lines << line;
        }
        lines << (verified() ? QStringLiteral("Every value read back equals the value read from the old file.")
                             : QStringLiteral("The new database does not hold what was read from the old file."));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool ImportReport::write(const QString &path, QString *error) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup)) {
        *error = QStringLiteral("%1 could not be written: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = text().toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(path, f.errorString());
        f.remove();
        return false;
    }
    return true;
}
