#include "core/reminders/OutputSource.h"

#include "core/common/Dates.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/WriteTransaction.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString tableName = QStringLiteral("output_source");

// The work table's text columns, in insert order.
const QStringList insertColumns{QStringLiteral("MedicNum"),
                                QStringLiteral("FIRSTNAME"),
                                QStringLiteral("FullName"),
                                QStringLiteral("ADDRESS"),
                                QStringLiteral("CITY"),
                                QStringLiteral("STATE"),
                                QStringLiteral("ZIP"),
                                QStringLiteral("email"),
                                QStringLiteral("Site"),
                                QStringLiteral("SiteName"),
                                QStringLiteral("SiteAddress"),
                                QStringLiteral("SiteCity"),
                                QStringLiteral("SiteState"),
                                QStringLiteral("SiteZip"),
                                QStringLiteral("SupervisorFirst"),
                                QStringLiteral("SupervisorName"),
                                QStringLiteral("Supervisoremail"),
                                QStringLiteral("certOD"),
                                QStringLiteral("cert30"),
                                QStringLiteral("cert60"),
                                QStringLiteral("cert90")};

// An empty text is stored as null, never as an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString text(const QSqlQuery &query, int column)
{
    return query.value(column).toString();
}

struct MainSite
{
    QString site, siteName, supervisorFirst, supervisorLast, address, city, state, zip, email;
};

} // namespace

OutputSource::OutputSource(const QSqlDatabase &db) : m_db(db) {}

bool OutputSource::belongsTo(const QVariantMap &row, Split split)
{
    const bool letter
        = row.value(QStringLiteral("email")).isNull() || row.value(QStringLiteral("Supervisoremail")).isNull();
    return split == Split::Letters ? letter : !letter;
}

QString OutputSource::letterSql()
{
    return QStringLiteral("select * from output_source where (email is null) or (supervisoremail is null)");
}

QString OutputSource::categoryLine(const QString &certName, const QDateTime &expires)
{
    return certName + QStringLiteral("\t\t") + expiryText(expires) + QStringLiteral("\r\n");
}

QString OutputSource::expiryText(const QDateTime &expires)
{
    if (!expires.isValid())
        return QString();
    if (expires.time() == QTime(0, 0))
        return Dates::shortDate(expires);
    // The same form the grid shows: the locale's long time without a zone name.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return Dates::shortDate(expires) + QLatin1Char(' ') + QLocale().toString(expires.time(), format.trimmed());
}

QString OutputSource::fullName(const QVariant &first, const QVariant &middle, const QVariant &last)
{
    QString name = first.toString();
    if (!middle.isNull())
        name += QLatin1Char(' ') + middle.toString();
    return name + QLatin1Char(' ') + last.toString();
}

bool OutputSource::fillOutputSource(const ReminderSql &query, const QDate &today)
{
    m_lastError = DbError();
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        m_lastError = txn.error();
        return false;
    }
    QList<QVariantMap> rows;
    QList<QVariantMap> letterRows;
    int letterCount = 0;
    int emailCount = 0;
    if (!fill(query, today) || !readRows(QStringLiteral("SELECT * FROM output_source ORDER BY MedicNum"), &rows)
        || !readRows(letterSql(), &letterRows) || !count(Split::Letters, &letterCount)
        || !count(Split::Emails, &emailCount))
        return false;
    if (!txn.commit()) {
        m_lastError = txn.error();
        return false;
    }
    m_rows = rows;
    m_letterRows = letterRows;
    m_letterCount = letterCount;
    m_emailCount = emailCount;
    return true;
}

bool OutputSource::prepare(QSqlQuery &query, const QString &sql)
{
    if (query.prepare(sql))
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db.driverName());
    return false;
}

bool OutputSource::exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db.driverName());
    return false;
}

bool OutputSource::fill(const ReminderSql &query, const QDate &today)
{
    const Dialect dialect = Dialect::forDatabase(m_db);
    // Where beginning the transaction takes no lock, a second copy's DELETE
    // would not see rows this one is about to commit.
    const QString lockSql = dialect.lockTableSql(tableName);
    if (!lockSql.isEmpty()) {
        QSqlQuery lock(m_db);
        if (!lock.exec(lockSql)) {
            m_lastError = DbError::fromSqlError(lock.lastError(), m_db.driverName());
            return false;
        }
    }

    QSqlQuery empty(m_db);
    if (!prepare(empty, QStringLiteral("DELETE FROM output_source")) || !exec(empty))
        return false;

    // Every main site at once instead of one query per medic; the first
    // main site of a medic counts when there are several.
    QHash<QString, MainSite> mainSites;
    {
        QSqlQuery sites(m_db);
        sites.setForwardOnly(true);
        if (!prepare(sites,
                     QStringLiteral("SELECT MedicXSite.MedicNum, Sites.Site, Sites.SiteName, Sites.SupervisorFirst, "
                                    "Sites.SupervisorLast, Sites.SiteAddress, Sites.SiteCity, Sites.SiteState, "
                                    "Sites.SiteZip, Sites.email FROM Sites INNER JOIN MedicXSite ON Sites.SiteID = "
                                    "MedicXSite.SiteID WHERE MedicXSite.main = ? ORDER BY MedicXSite.MedicNum, "
                                    "Sites.SiteID")))
            return false;
        sites.addBindValue(dialect.toDb(true, FieldKind::YesNo));
        if (!exec(sites))
            return false;
        while (sites.next()) {
            // Medic numbers compare without regard to case, as the engine does.
            const QString key = text(sites, 0).toCaseFolded();
            if (mainSites.contains(key))
                continue;
            mainSites.insert(key, {text(sites, 1), text(sites, 2), text(sites, 3), text(sites, 4), text(sites, 5),
                                   text(sites, 6), text(sites, 7), text(sites, 8), text(sites, 9)});
        }
    }

    // The selection with the medic's own columns joined in: one query.
    QStringList lines = query.lines();
    lines[0] += QStringLiteral(", Medics.FIRSTNAME, Medics.Middle, Medics.ADDRESS, Medics.CITY, Medics.STATE, "
                               "Medics.ZIP, Medics.email");
    lines[3] = ReminderSql::fillSortLine();
    const QString selectSql = lines.join(QLatin1Char('\n'));
    // Not forward-only: the PostgreSQL driver cannot run the inserts while it
    // streams a forward-only result.
    QSqlQuery select(m_db);
    if (!prepare(select, selectSql))
        return false;
    const QVariantMap binds = ReminderSql::bindingsFor(selectSql, today);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        select.bindValue(QLatin1Char(':') + it.key(), dialect.toDb(it.value(), FieldKind::DateTime));
    if (!exec(select))
        return false;

    QSqlQuery insert(m_db);
    QStringList marks;
    for (qsizetype i = 0; i < insertColumns.size(); ++i)
        marks << QStringLiteral("?");
    if (!prepare(insert, QStringLiteral("INSERT INTO output_source (") + insertColumns.join(QStringLiteral(", "))
                             + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')')))
        return false;

    enum Col {
        MedicNum,
        LastName,
        CertName,
        Instructor,
        Expires,
        Issued,
        First,
        Middle,
        Address,
        City,
        State,
        Zip,
        Email
    };
    QString medic;
    QVariantList medicValues;
    QString texts[4];
    bool pending = false;
    const auto post = [&]() {
        if (!pending)
            return true;
        int index = 0;
        for (const QVariant &v : std::as_const(medicValues))
            insert.bindValue(index++, v);
        for (const QString &t : texts)
            insert.bindValue(index++, orNull(t));
        return exec(insert);
    };

    while (select.next()) {
        const QString number = text(select, MedicNum);
        if (!pending || number != medic) {
            if (!post())
                return false;
            pending = true;
            medic = number;
            for (QString &t : texts)
                t.clear();
            const MainSite site = mainSites.value(number.toCaseFolded());
            const QVariant last = select.value(LastName);
            medicValues = {number,
                           orNull(text(select, First)),
                           orNull(fullName(select.value(First), select.value(Middle), last)),
                           orNull(text(select, Address)),
                           orNull(text(select, City)),
                           orNull(text(select, State)),
                           orNull(text(select, Zip)),
                           orNull(text(select, Email)),
                           orNull(site.site),
                           orNull(site.siteName),
                           orNull(site.address),
                           orNull(site.city),
                           orNull(site.state),
                           orNull(site.zip),
                           orNull(site.supervisorFirst),
                           orNull(site.supervisorLast),
                           orNull(site.email)};
        }
        const QDateTime expires = dialect.fromDb(select.value(Expires), FieldKind::DateTime).toDateTime();
        if (!expires.isValid())
            continue;
        const double days = ReminderSql::daysLeft(expires, today);
        const QString line = categoryLine(text(select, CertName), expires);
        if (ReminderSql::overDue(days))
            texts[0] += line;
        if (ReminderSql::betw0130(days))
            texts[1] += line;
        if (ReminderSql::betw3160(days))
            texts[2] += line;
        if (ReminderSql::betw6190(days))
            texts[3] += line;
    }
    if (select.lastError().isValid()) {
        m_lastError = DbError::fromSqlError(select.lastError(), m_db.driverName());
        return false;
    }
    return post();
}

bool OutputSource::readRows(const QString &sql, QList<QVariantMap> *rows)
{
    const Dialect dialect = Dialect::forDatabase(m_db);
    const TableDef *table = Schema::table(tableName);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!prepare(query, sql) || !exec(query))
        return false;
    const QSqlRecord record = query.record();
    QList<const ColumnDef *> columns;
    for (int i = 0; i < record.count(); ++i)
        columns << (table ? table->column(record.fieldName(i)) : nullptr);
    rows->clear();
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i) {
            const ColumnDef *column = columns.at(i);
            // Keys carry the schema's spelling whatever the engine folded them to.
            const QString name = column ? column->name : record.fieldName(i);
            row.insert(name, dialect.fromDb(query.value(i), column ? column->kind : FieldKind::Text));
        }
        rows->append(row);
    }
    if (query.lastError().isValid()) {
        m_lastError = DbError::fromSqlError(query.lastError(), m_db.driverName());
        return false;
    }
    return true;
}

bool OutputSource::count(Split split, int *result)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString sql = split == Split::Letters
                            ? QStringLiteral("SELECT COUNT(*) FROM output_source WHERE (email IS NULL) OR "
                                             "(supervisoremail IS NULL)")
                            : QStringLiteral("SELECT COUNT(*) FROM output_source WHERE (email IS NOT NULL) AND "
                                             "(supervisoremail IS NOT NULL)");
    if (!prepare(query, sql) || !exec(query) || !query.next())
        return false;
    *result = query.value(0).toInt();
    return true;
}

int OutputSource::countOutputSource(Split split) const
{
    return split == Split::Letters ? m_letterCount : m_emailCount;
}

QList<QVariantMap> OutputSource::emailRows() const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : m_rows)
        if (belongsTo(row, Split::Emails))
            out << row;
    return out;
}
