#include "core/migrate/JetImport.h"

#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/WriteTransaction.h"
#include "core/migrate/ImportRowWriter.h"
#include "core/migrate/JetReader.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr int kProgressEvery = 256;

// "yyyy-MM-dd HH:mm:ss", the form the data layer stores and binds dates in,
// without QDateTime::toString's cost on every value.
QString storedDate(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    char text[20];
    const auto two = [&text](int at, int v) {
        text[at] = static_cast<char>('0' + v / 10);
        text[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, d.year() / 100);
    two(2, d.year() % 100);
    text[4] = '-';
    two(5, d.month());
    text[7] = '-';
    two(8, d.day());
    text[10] = ' ';
    two(11, t.hour());
    text[13] = ':';
    two(14, t.minute());
    text[16] = ':';
    two(17, t.second());
    return QString::fromLatin1(text, 19);
}

// Characters as the engines' length() counts them.
qsizetype codePoints(const QString &s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s.at(i).isLowSurrogate() || i == 0 || !s.at(i - 1).isHighSurrogate())
            ++n;
    return n;
}

QString shown(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("empty");
    switch (v.typeId()) {
    case QMetaType::QString: {
        QString s = v.toString();
        if (s.size() > 60)
            s = s.left(57) + QStringLiteral("...");
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case QMetaType::QDateTime:
        return storedDate(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QMetaType::QByteArray:
        return QStringLiteral("%1 bytes of binary data").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

// A value read from the old file as the new column takes it.
bool convert(const QVariant &in, const ColumnDef &column, QVariant *out, QString *why)
{
    if (in.isNull()) {
        // A yes/no is never empty: Jet keeps it as a bit, and a row older
        // than the column reads as no, as the new column's default is.
        *out = column.kind == FieldKind::YesNo ? QVariant(false) : QVariant();
        return true;
    }
    const int type = in.typeId();
    switch (column.kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        QString s;
        if (type == QMetaType::QString)
            s = in.toString();
        else if (type == QMetaType::LongLong || type == QMetaType::Double)
            s = in.toString();
        else {
            *why = QStringLiteral("%1 holds %2, not a text").arg(column.name, shown(in));
            return false;
        }
        if (column.kind == FieldKind::Text && codePoints(s) > column.size) {
            *why = QStringLiteral("%1 %2 is longer than its %3 characters").arg(column.name, shown(s)).arg(column.size);
            return false;
        }
        *out = s;
        return true;
    }
    case FieldKind::Long:
    case FieldKind::Counter: {
        bool ok = false;
        qint64 n = 0;
        if (type == QMetaType::LongLong) {
            n = in.toLongLong();
            ok = true;
        } else if (type == QMetaType::Bool) {
            n = in.toBool() ? -1 : 0; // Jet's true
            ok = true;
        } else if (type == QMetaType::Double) {
            const double d = in.toDouble();
            ok = d == std::trunc(d) && std::fabs(d) < 4.0e9;
            n = ok ? static_cast<qint64>(d) : 0;
        } else if (type == QMetaType::QString) {
            n = in.toString().trimmed().toLongLong(&ok);
        }
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
            *why = QStringLiteral("%1 holds %2, not a whole number the column can keep").arg(column.name, shown(in));
            return false;
        }
        *out = n;
        return true;
    }
    case FieldKind::YesNo:
        if (type == QMetaType::Bool) {
            *out = in.toBool();
            return true;
        }
        if (type == QMetaType::LongLong || type == QMetaType::Double) {
            *out = in.toDouble() != 0;
            return true;
        }
        *why = QStringLiteral("%1 holds %2, not yes or no").arg(column.name, shown(in));
        return false;
    case FieldKind::DateTime:
        if (type == QMetaType::QDateTime) {
            *out = storedDate(in.toDateTime());
            return true;
        }
        if (type == QMetaType::Double)
            *why = QStringLiteral("%1 holds the day count %2, a date outside the years 100 to 9999")
                       .arg(column.name)
                       .arg(in.toDouble(), 0, 'g', 17);
        else
            *why = QStringLiteral("%1 holds %2, not a date").arg(column.name, shown(in));
        return false;
    case FieldKind::Blob:
        *why = QStringLiteral("%1 holds stored bytes, which the import does not bring over").arg(column.name);
        return false;
    }
    return false;
}

QString counted(qint64 n, const QString &what)
{
    return ImportReport::number(n) + QLatin1Char(' ') + what + (n == 1 ? QString() : QStringLiteral("s"));
}

QString keyName(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

QString folded(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString().toCaseFolded() : v.toString();
}

struct Target
{
    const TableDef *def = nullptr;
    QList<int> source;      // per column of def: its column in the old table, -1 when missing
    QList<int> keyColumns;  // indexes into def->columns
    QList<int> keptKeys;    // columns other tables link to
    QList<int> extraSource; // old columns with no place here
    QList<qint64> extraValues;
    int counter = -1;
};

class Run
{
public:
    Run(JetReader &reader, const QSqlDatabase &db, const JetImport::ProgressHandler &progress, ImportReport *report)
        : m_reader(reader), m_db(db), m_progress(progress), m_report(report)
    {}

    JetImport::Result run();

private:
    bool fail(const QString &why)
    {
        m_report->failure = why;
        return false;
    }
    bool exec(QSqlQuery &q, const QString &what)
    {
        if (q.exec())
            return true;
        return fail(QStringLiteral("%1: %2").arg(what, q.lastError().text()));
    }
    bool execSql(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_db);
        // PostgreSQL prepares no DDL: statements without values run as they are.
        if (binds.isEmpty()) {
            if (q.exec(sql))
                return true;
            return fail(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
        }
        if (!q.prepare(sql))
            return fail(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds.at(i));
        return exec(q, sql);
    }
    bool report(const QString &table)
    {
        if (!m_progress || m_progress({m_done, m_total, table}))
            return true;
        m_stopped = true;
        return false;
    }

    Target target(const TableDef &def, const JetReader::Table &old);
    bool importTable(const TableDef &def, ImportReport::TableLine &line);
    bool continueCounter(const Target &t, qint64 highest, qint64 lastAutoNumber);
    bool verify(ImportReport::TableLine &line);
    bool readBack(const QString &table, const TableDef &def, RowChecksum *sum);

    JetReader &m_reader;
    QSqlDatabase m_db;
    const JetImport::ProgressHandler &m_progress;
    ImportReport *m_report;
    bool m_stopped = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
    // The key values written, folded, of columns other tables link to; a
    // map keeps its values in place, so pointers to them stay good.
    std::map<QString, QSet<QString>> m_keys;
    std::map<QString, RowChecksum> m_written; // per table and per _orphans table
};

Target Run::target(const TableDef &def, const JetReader::Table &old)
{
    Target t;
    t.def = &def;
    for (int i = 0; i < def.columns.size(); ++i) {
        const ColumnDef &c = def.columns.at(i);
        int at = -1;
        for (int j = 0; j < old.columns.size() && at < 0; ++j)
            if (old.columns.at(j).name.compare(c.name, Qt::CaseInsensitive) == 0)
                at = j;
        t.source << at;
        if (def.primaryKey.contains(c.name))
            t.keyColumns << i;
        if (c.kind == FieldKind::Counter)
            t.counter = i;
        for (const TableDef &other : Schema::tables())
            for (const ForeignKeyDef &fk : other.foreignKeys)
                if (fk.refTable == def.name && fk.refColumn == c.name && !t.keptKeys.contains(i))
                    t.keptKeys << i;
    }
    for (int j = 0; j < old.columns.size(); ++j)
        if (!def.column(old.columns.at(j).name)) {
            t.extraSource << j;
            t.extraValues << 0;
        }
    return t;
}

bool Run::continueCounter(const Target &t, qint64 highest, qint64 lastAutoNumber)
{
    if (t.counter < 0)
        return true;
    const qint64 last = std::max(highest, lastAutoNumber);
    if (last <= 0)
        return true;
    const QString table = t.def->name;
    const QString column = t.def->columns.at(t.counter).name;
    // New rows are numbered after every number the old file handed out,
    // also those of rows deleted there or set aside here.
    for (const auto &[sql, values] : Dialect::forDatabase(m_db).continueCounterSql(table, column, last))
        if (!execSql(sql, values))
            return false;
    return true;
}

bool Run::importTable(const TableDef &def, ImportReport::TableLine &line)
{
    JetReader::Table old;
    QString error;
    if (!m_reader.table(def.name, &old, &error)) {
        m_report->unreadable << QStringLiteral("%1: %2").arg(def.name, error);
        return true;
    }
    Target t = target(def, old);
    ImportRowWriter insert(m_db, def.name, def.columns);
    if (!insert.prepare(&error))
        return fail(error);
    const QString orphans = def.name + QStringLiteral("_orphans");
    ImportRowWriter aside(m_db, orphans, def.columns);
    bool asidePrepared = false;

    QSet<QString> keys;
    QList<std::pair<int, QSet<QString> *>> kept;
    for (int i : std::as_const(t.keptKeys))
        kept.append({i, &m_keys[keyName(def.name, def.columns.at(i).name)]});
    RowChecksum &written = m_written[def.name];
    RowChecksum &setAside = m_written[orphans];
    qint64 highest = 0;
    qint64 ordinal = 0;
    QVariantList values(def.columns.size());
    QByteArray canon;
    QList<bool> needed;
    for (const ColumnDef &c : def.columns)
        needed << (c.required || def.primaryKey.contains(c.name));
    struct Link
    {
        int column;
        const QSet<QString> *targets;
        bool clears; // the new database clears the link when its target goes
        const ForeignKeyDef *fk;
    };
    QList<Link> links;
    for (const ForeignKeyDef &fk : def.foreignKeys) {
        const int i = int(std::find_if(def.columns.cbegin(), def.columns.cend(),
                                       [&fk](const ColumnDef &c) { return c.name == fk.column; })
                          - def.columns.cbegin());
        links.append({i, &m_keys[keyName(fk.refTable, fk.refColumn)],
                      fk.onDelete == ForeignKeyDef::Action::SetNull && !def.columns.at(i).required, &fk});
    }

    const auto identify = [&](const QVariantList &row) {
        if (t.keyColumns.isEmpty())
            return QStringLiteral("%1 row %2").arg(def.name).arg(ordinal);
        QStringList parts;
        for (int i : std::as_const(t.keyColumns))
            parts << QStringLiteral("%1 %2").arg(def.columns.at(i).name, shown(row.at(i)));
        return QStringLiteral("%1 row with %2").arg(def.name, parts.join(QStringLiteral(", ")));
    };
    const auto writeRow = [&](ImportRowWriter &writer) {
        QString why;
        return writer.write(values, &canon, &why) || fail(why);
    };

    const JetReader::RowHandler handle = [&](const QVariantList &row) {
        ++ordinal;
        ++line.read;
        ++m_done;
        QStringList reasons;
        QStringList clearedLinks;
        for (int i = 0; i < def.columns.size(); ++i) {
            const ColumnDef &c = def.columns.at(i);
            const QVariant in = t.source.at(i) < 0 ? QVariant() : row.at(t.source.at(i));
            QString why;
            if (!convert(in, c, &values[i], &why)) {
                reasons << why;
                values[i] = QVariant();
            } else if (values.at(i).isNull() && needed.at(i)) {
                reasons << QStringLiteral("%1 is empty").arg(c.name);
            }
            if (c.kind == FieldKind::Counter && t.source.at(i) >= 0 && in.typeId() == QMetaType::LongLong)
                highest = std::max(highest, in.toLongLong());
        }
        for (int k = 0; k < t.extraSource.size(); ++k)
            if (!row.at(t.extraSource.at(k)).isNull())
                ++t.extraValues[k];
        QString key;
        if (!t.keyColumns.isEmpty() && reasons.isEmpty()) {
            QStringList parts;
            for (int i : std::as_const(t.keyColumns))
                parts << folded(values.at(i));
            key = parts.join(QLatin1Char('\x1f'));
            if (keys.contains(key))
                reasons << (t.keyColumns.size() == 1
                                ? QStringLiteral("an earlier row has the same %1 (letters compared without case)")
                                      .arg(def.columns.at(t.keyColumns.first()).name)
                                : QStringLiteral("an earlier row has the same key (letters compared without case)"));
        }
        for (const Link &l : std::as_const(links)) {
            const int i = l.column;
            if (values.at(i).isNull() || l.targets->contains(folded(values.at(i))))
                continue;
            const ForeignKeyDef &fk = *l.fk;
            const QString link
                = QStringLiteral("%1 %2 links to no row of %3").arg(fk.column, shown(values.at(i)), fk.refTable);
            if (l.clears) {
                clearedLinks << link;
                values[i] = QVariant();
            } else {
                reasons << link;
            }
        }
        if (reasons.isEmpty()) {
            if (!writeRow(insert))
                return false;
            written.add(canon);
            ++line.written;
            if (!key.isEmpty())
                keys.insert(key);
            for (const auto &[i, set] : std::as_const(kept))
                if (!values.at(i).isNull())
                    set->insert(folded(values.at(i)));
            for (const QString &c : std::as_const(clearedLinks))
                m_report->cleared << QStringLiteral("%1: %2; the link was cleared").arg(identify(values), c);
        } else {
            if (!asidePrepared) {
                if (!execSql(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 AS SELECT * FROM %2 WHERE 1 = 0")
                                 .arg(orphans, def.name)))
                    return false;
                QString why;
                if (!aside.prepare(&why))
                    return fail(why);
                asidePrepared = true;
            }
            // The row whole, as read; a value the column cannot take stays
            // only in the report.
            for (int i = 0; i < def.columns.size(); ++i) {
                QString ignored;
                const QVariant in = t.source.at(i) < 0 ? QVariant() : row.at(t.source.at(i));
                if (!convert(in, def.columns.at(i), &values[i], &ignored)) {
                    const ColumnDef &c = def.columns.at(i);
                    if (c.kind == FieldKind::Text && in.typeId() == QMetaType::QString)
                        values[i] = in.toString();
                    else
                        values[i] = QVariant();
                }
            }
            if (!writeRow(aside))
                return false;
            setAside.add(canon);
            ++line.setAside;
            m_report->setAside << QStringLiteral("%1: %2").arg(identify(values), reasons.join(QStringLiteral("; ")));
        }
        return m_done % kProgressEvery != 0 || report(def.name);
    };

    QStringList problems;
    const JetReader::Result result = m_reader.readRows(old.name, handle, &problems, &error);
    m_report->unreadable << problems;
    if (m_stopped || !m_report->failure.isEmpty())
        return false;
    if (result == JetReader::Result::Failed)
        m_report->unreadable << QStringLiteral("%1: %2").arg(def.name, error);
    for (int k = 0; k < t.extraSource.size(); ++k)
        if (t.extraValues.at(k) > 0)
            m_report->leftBehind << QStringLiteral("%1.%2: %3; Vantrel's %1 has no such column")
                                        .arg(old.name, old.columns.at(t.extraSource.at(k)).name,
                                             counted(t.extraValues.at(k), QStringLiteral("value")));
    return continueCounter(t, highest, old.lastAutoNumber);
}

bool Run::readBack(const QString &table, const TableDef &def, RowChecksum *sum)
{
    QString why;
    return ImportRowWriter::readBack(m_db, table, def.columns, sum, &why) || fail(why);
}

bool Run::verify(ImportReport::TableLine &line)
{
    const TableDef &def = *Schema::table(line.table);
    RowChecksum table;
    if (!readBack(def.name, def, &table))
        return false;
    const RowChecksum &written = m_written[def.name];
    line.checksum = table.sum;
    bool same = table.rows == line.written && table.rows == written.rows && table.sum == written.sum;
    if (line.setAside > 0) {
        RowChecksum orphans;
        const QString name = def.name + QStringLiteral("_orphans");
        if (!readBack(name, def, &orphans))
            return false;
        const RowChecksum &aside = m_written[name];
        line.orphansChecksum = orphans.sum;
        same = same && orphans.rows == line.setAside && orphans.rows == aside.rows && orphans.sum == aside.sum;
    }
    line.verified = same;
    return same
           || fail(QStringLiteral("%1 does not hold what was read from the old file (%2 rows read back, %3 written)")
                       .arg(def.name, ImportReport::number(table.rows), ImportReport::number(line.written)));
}

JetImport::Result Run::run()
{
    WriteTransaction tx(m_db);
    if (!tx.isActive()) {
        fail(QStringLiteral("the new database could not be written: %1").arg(tx.error().description));
        return JetImport::Result::Failed;
    }
    // The new database's one Utils row gives way to the old file's.
    if (!execSql(QStringLiteral("DELETE FROM Utils")))
        return JetImport::Result::Failed;

    const QStringList present = m_reader.tableNames();
    const auto inFile = [&present](const QString &name) {
        return std::any_of(present.cbegin(), present.cend(),
                           [&name](const QString &p) { return p.compare(name, Qt::CaseInsensitive) == 0; });
    };
    for (const QString &name : JetImport::tableNames()) {
        JetReader::Table info;
        QString ignored;
        if (inFile(name) && m_reader.table(name, &info, &ignored))
            m_total += info.rowsHint;
    }
    for (const QString &name : present) {
        if (JetImport::tableNames().contains(name, Qt::CaseInsensitive))
            continue;
        JetReader::Table info;
        QString ignored;
        m_reader.table(name, &info, &ignored);
        m_report->leftBehind << QStringLiteral("%1: %2; Vantrel has no such table")
                                    .arg(name, counted(info.rowsHint, QStringLiteral("row")));
    }

    for (const QString &name : JetImport::tableNames()) {
        const TableDef *def = Schema::table(name);
        ImportReport::TableLine line;
        line.table = def->name;
        line.inFile = inFile(name);
        if (line.inFile) {
            if (!report(def->name))
                return JetImport::Result::Stopped;
            if (!importTable(*def, line))
                return m_stopped ? JetImport::Result::Stopped : JetImport::Result::Failed;
        }
        m_report->tables << line;
    }
    for (ImportReport::TableLine &line : m_report->tables)
        if (line.inFile && !verify(line))
            return JetImport::Result::Failed;
    if (!report(QString()))
        return JetImport::Result::Stopped;
    if (!tx.commit()) {
        fail(QStringLiteral("the new database could not be written: %1").arg(tx.error().description));
        return JetImport::Result::Failed;
    }
    return JetImport::Result::Done;
}

} // namespace

const QStringList &JetImport::tableNames()
{
    // Each after the tables it links to.
    static const QStringList names{QStringLiteral("Medics"),     QStringLiteral("Certs"),
                                   QStringLiteral("Sites"),      QStringLiteral("MedicXSite"),
                                   QStringLiteral("MedicXCert"), QStringLiteral("Categories"),
                                   QStringLiteral("Classes"),    QStringLiteral("MedicCEUs"),
                                   QStringLiteral("Utils"),      QStringLiteral("output_source")};
    return names;
}

JetImport::JetImport(JetReader &reader, const QSqlDatabase &db) : m_reader(reader), m_db(db) {}

JetImport::Result JetImport::run(ImportReport *report)
{
    Run run(m_reader, m_db, m_progress, report);
    const Result result = run.run();
    if (result == Result::Stopped)
        report->failure = QStringLiteral("the import was stopped; nothing was kept");
    return result;
}
