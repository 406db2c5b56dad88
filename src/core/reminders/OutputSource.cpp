#include "core/reminders/OutputSource.h"

#include "core/common/Dates.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/WriteTransaction.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <vector>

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

QString lineOf(const QString &certName, const QString &expiryText)
{
    return certName + QStringLiteral("\t\t") + expiryText + QStringLiteral("\r\n");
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
    return lineOf(certName, expiryText(expires));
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

namespace {

// A transaction of the fill's own that takes no write lock on the database:
// on SQLite a deferred one holds a reader's lock at most, and none for writes
// to the connection's temporary tables. Inside a transaction the caller
// already has open, the work belongs to that one.
class LocalTransaction
{
public:
    LocalTransaction(const QSqlDatabase &db, const QString &begin) : m_db(db)
    {
        if (WriteTransaction::depth(db.connectionName()) > 0)
            return;
        QSqlQuery q(m_db);
        m_open = q.exec(begin);
        if (!m_open)
            m_error = DbError::fromSqlError(q.lastError(), m_db.driverName());
    }
    ~LocalTransaction() { rollback(); }
    LocalTransaction(const LocalTransaction &) = delete;
    LocalTransaction &operator=(const LocalTransaction &) = delete;

    bool failed() const { return m_error.isValid(); }
    const DbError &error() const { return m_error; }

    // The queries run inside must be gone.
    bool commit()
    {
        if (!m_open)
            return !failed();
        m_open = false;
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("COMMIT")))
            return true;
        m_error = DbError::fromSqlError(q.lastError(), m_db.driverName());
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    void rollback()
    {
        if (!m_open)
            return;
        m_open = false;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    DbError m_error;
};

} // namespace

// One row of the selection as read, converted only after the reads end.
// `fold` is the medic number as the engine compares it.
struct OutputSource::DueRow
{
    QString medicNum;
    QString fold;
    QString certName;
    QVariant expires, last, first, middle, address, city, state, zip, email;
};

struct OutputSource::Selection
{
    QHash<QString, MainSite> mainSites;
    std::vector<DueRow> due;
};

bool OutputSource::fillOutputSource(const ReminderSql &query, const QDate &today)
{
    m_lastError = DbError();
    Selection selection;
    if (!readSelection(query, today, &selection))
        return false;
    const QList<QVariantList> rows = buildRows(selection, today);
    selection = Selection();
    if (!write(rows))
        return false;

    m_rows.clear();
    m_letterRows.clear();
    m_rows.reserve(rows.size());
    for (const QVariantList &values : rows) {
        QVariantMap row;
        for (qsizetype i = 0; i < insertColumns.size(); ++i)
            row.insert(insertColumns.at(i), values.at(i));
        if (belongsTo(row, Split::Letters))
            m_letterRows << row;
        m_rows << row;
    }
    m_letterCount = int(m_letterRows.size());
    m_emailCount = int(m_rows.size() - m_letterRows.size());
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

bool OutputSource::run(const QString &sql)
{
    // Not prepared: PostgreSQL prepares no DDL.
    QSqlQuery query(m_db);
    if (query.exec(sql))
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db.driverName());
    return false;
}

bool OutputSource::readSelection(const ReminderSql &query, const QDate &today, Selection *selection)
{
    const Dialect dialect = Dialect::forDatabase(m_db);
    // The selection with the medic's own columns joined in: one query.
    QStringList lines = query.lines();
    lines[0] += QStringLiteral(", Medics.FIRSTNAME, Medics.Middle, Medics.ADDRESS, Medics.CITY, Medics.STATE, "
                               "Medics.ZIP, Medics.email, lower(MedicXCert.MedicNum)");
    lines[3] = ReminderSql::fillSortLine();
    const QString filter = lines[2].trimmed();
    const QString where = QStringLiteral("WHERE ");
    const bool chunked = dialect.isSQLite() && (filter.isEmpty() || filter.startsWith(where, Qt::CaseInsensitive));
    const QString condition = filter.mid(where.size()).trimmed();
    const QString readBegin = dialect.isSQLite() ? QStringLiteral("BEGIN DEFERRED")
                                                 : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");

    // Each chunk starts at a medic (as the engine compares numbers) and holds
    // all of that medic's rows, read with the main sites in one transaction.
    std::optional<QString> from;
    int limit = m_chunkRows;
    for (;;) {
        LocalTransaction snapshot(m_db, readBegin);
        if (snapshot.failed()) {
            m_lastError = snapshot.error();
            return false;
        }
        std::vector<DueRow> rows;
        bool full = false;
        QString next;
        {
            QStringList chunk = lines;
            if (chunked) {
                QStringList conditions;
                if (!condition.isEmpty())
                    conditions << QLatin1Char('(') + condition + QLatin1Char(')');
                if (from)
                    conditions << QStringLiteral("MedicXCert.MedicNum >= :fillFrom");
                chunk[2] = conditions.isEmpty() ? QString() : where + conditions.join(QStringLiteral(" AND "));
                chunk << QStringLiteral("LIMIT :fillLimit");
            }
            const QString selectSql = chunk.join(QLatin1Char('\n'));
            QSqlQuery select(m_db);
            select.setForwardOnly(true);
            if (!prepare(select, selectSql))
                return false;
            const QVariantMap binds = ReminderSql::bindingsFor(selectSql, today);
            for (auto it = binds.cbegin(); it != binds.cend(); ++it)
                select.bindValue(QLatin1Char(':') + it.key(), dialect.toDb(it.value(), FieldKind::DateTime));
            if (chunked && from)
                select.bindValue(QStringLiteral(":fillFrom"), *from);
            if (chunked)
                select.bindValue(QStringLiteral(":fillLimit"), limit);
            if (!exec(select))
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
                Email,
                Fold
            };
            while (select.next())
                rows.push_back({text(select, MedicNum), text(select, Fold), text(select, CertName),
                                select.value(Expires), select.value(LastName), select.value(First),
                                select.value(Middle), select.value(Address), select.value(City), select.value(State),
                                select.value(Zip), select.value(Email)});
            if (select.lastError().isValid()) {
                m_lastError = DbError::fromSqlError(select.lastError(), m_db.driverName());
                return false;
            }
            full = chunked && rows.size() == size_t(limit);
            if (full) {
                // The last medic's rows may go on past the limit: the next
                // chunk reads them whole.
                size_t keep = rows.size();
                while (keep > 0 && rows[keep - 1].fold == rows.back().fold)
                    --keep;
                if (keep == 0) {
                    limit *= 2;
                    continue;
                }
                next = rows[keep].medicNum;
                rows.resize(keep);
            }
        }
        if (!rows.empty() && !readMainSites(chunked, rows.front().medicNum, rows.back().medicNum, selection))
            return false;
        if (!snapshot.commit()) {
            m_lastError = snapshot.error();
            return false;
        }
        std::move(rows.begin(), rows.end(), std::back_inserter(selection->due));
        if (!full)
            return true;
        from = next;
        limit = m_chunkRows;
    }
}

bool OutputSource::readMainSites(bool range, const QString &first, const QString &last, Selection *selection)
{
    // The first main site of a medic counts when there are several.
    QSqlQuery sites(m_db);
    sites.setForwardOnly(true);
    if (!prepare(
            sites,
            QStringLiteral("SELECT lower(MedicXSite.MedicNum), Sites.Site, Sites.SiteName, "
                           "Sites.SupervisorFirst, Sites.SupervisorLast, Sites.SiteAddress, Sites.SiteCity, "
                           "Sites.SiteState, Sites.SiteZip, Sites.email FROM Sites INNER JOIN MedicXSite ON "
                           "Sites.SiteID = MedicXSite.SiteID WHERE MedicXSite.main = ?")
                + (range ? QStringLiteral(" AND MedicXSite.MedicNum >= ? AND MedicXSite.MedicNum <= ?") : QString())
                + QStringLiteral(" ORDER BY MedicXSite.MedicNum, Sites.SiteID")))
        return false;
    sites.addBindValue(Dialect::forDatabase(m_db).toDb(true, FieldKind::YesNo));
    if (range) {
        sites.addBindValue(first);
        sites.addBindValue(last);
    }
    if (!exec(sites))
        return false;
    while (sites.next()) {
        const QString key = text(sites, 0);
        if (!selection->mainSites.contains(key))
            selection->mainSites.insert(key,
                                        {text(sites, 1), text(sites, 2), text(sites, 3), text(sites, 4), text(sites, 5),
                                         text(sites, 6), text(sites, 7), text(sites, 8), text(sites, 9)});
    }
    if (sites.lastError().isValid()) {
        m_lastError = DbError::fromSqlError(sites.lastError(), m_db.driverName());
        return false;
    }
    return true;
}

QList<QVariantList> OutputSource::buildRows(const Selection &selection, const QDate &today) const
{
    const Dialect dialect = Dialect::forDatabase(m_db);
    // Expiry dates repeat a lot, and turning each into a date and a text is
    // the costly part of a row.
    struct Expiry
    {
        QDateTime at;
        QString text;
    };
    QHash<QString, Expiry> expiries;
    const auto expiry = [&](const QVariant &stored) -> Expiry {
        if (stored.typeId() != QMetaType::QString) {
            const QDateTime at = dialect.fromDb(stored, FieldKind::DateTime).toDateTime();
            return {at, expiryText(at)};
        }
        const QString key = stored.toString();
        auto it = expiries.constFind(key);
        if (it == expiries.constEnd()) {
            const QDateTime at = dialect.storedDate(key).toDateTime();
            it = expiries.insert(key, {at, expiryText(at)});
        }
        return *it;
    };

    QList<QVariantList> rows;
    QString medic;
    QVariantList medicValues;
    QString texts[4];
    bool pending = false;
    const auto finish = [&]() {
        if (!pending)
            return;
        for (const QString &t : texts)
            medicValues << orNull(t);
        rows << medicValues;
    };
    // Each run of rows with the same medic number, compared as exact text,
    // makes one row.
    for (const DueRow &due : selection.due) {
        if (!pending || due.medicNum != medic) {
            finish();
            pending = true;
            medic = due.medicNum;
            for (QString &t : texts)
                t.clear();
            const MainSite site = selection.mainSites.value(due.fold);
            medicValues = {medic,
                           orNull(due.first.toString()),
                           orNull(fullName(due.first, due.middle, due.last)),
                           orNull(due.address.toString()),
                           orNull(due.city.toString()),
                           orNull(due.state.toString()),
                           orNull(due.zip.toString()),
                           orNull(due.email.toString()),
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
        const Expiry expires = expiry(due.expires);
        if (!expires.at.isValid())
            continue;
        const double days = ReminderSql::daysLeft(expires.at, today);
        const QString line = lineOf(due.certName, expires.text);
        if (ReminderSql::overDue(days))
            texts[0] += line;
        if (ReminderSql::betw0130(days))
            texts[1] += line;
        if (ReminderSql::betw3160(days))
            texts[2] += line;
        if (ReminderSql::betw6190(days))
            texts[3] += line;
    }
    finish();
    return rows;
}

bool OutputSource::write(const QList<QVariantList> &rows)
{
    const Dialect dialect = Dialect::forDatabase(m_db);
    const QString columns = insertColumns.join(QStringLiteral(", "));
    const QString staging
        = dialect.isSQLite() ? QStringLiteral("temp.vantrel_fill_rows") : QStringLiteral("pg_temp.vantrel_fill_rows");
    // The rows go into a table of this connection's own first, outside the
    // write lock, so under the lock the engine only copies them. One an
    // earlier fill left behind is emptied.
    if (!run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + staging + QStringLiteral(" AS SELECT ") + columns
             + QStringLiteral(" FROM output_source WHERE 1 = 0"))
        || !run(QStringLiteral("DELETE FROM ") + staging))
        return false;
    {
        LocalTransaction local(m_db, QStringLiteral("BEGIN"));
        if (local.failed()) {
            m_lastError = local.error();
            return false;
        }
        {
            QSqlQuery insert(m_db);
            const QStringList marks(insertColumns.size(), QStringLiteral("?"));
            if (!prepare(insert, QStringLiteral("INSERT INTO ") + staging + QStringLiteral(" (") + columns
                                     + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                                     + QLatin1Char(')')))
                return false;
            for (const QVariantList &values : rows) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    insert.bindValue(int(i), values.at(i));
                if (!exec(insert))
                    return false;
            }
        }
        if (!local.commit()) {
            m_lastError = local.error();
            return false;
        }
    }
    const bool replaced = replaceTable(staging);
    QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE ") + staging);
    return replaced;
}

bool OutputSource::replaceTable(const QString &staging)
{
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        m_lastError = txn.error();
        return false;
    }
    const QString columns = insertColumns.join(QStringLiteral(", "));
    // Where beginning the transaction takes no lock, a second copy's DELETE
    // would not see rows this one is about to commit.
    const QString lockSql = Dialect::forDatabase(m_db).lockTableSql(tableName);
    if ((!lockSql.isEmpty() && !run(lockSql)) || !run(QStringLiteral("DELETE FROM output_source"))
        || !run(QStringLiteral("INSERT INTO output_source (") + columns + QStringLiteral(") SELECT ") + columns
                + QStringLiteral(" FROM ") + staging))
        return false;
    if (!txn.commit()) {
        m_lastError = txn.error();
        return false;
    }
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
