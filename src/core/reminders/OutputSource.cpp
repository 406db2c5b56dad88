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
const QStringList insertColumns = ReminderRow::columnNames();

QString text(const QSqlQuery &query, int column)
{
    return query.value(column).toString();
}

QString lineOf(const QString &certName, const QString &expiryText)
{
    return certName + QStringLiteral("\t\t") + expiryText + QStringLiteral("\r\n");
}

} // namespace

OutputSource::OutputSource(const QSqlDatabase &db) : m_db(db) {}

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
    // The same form the grid shows: the locale's long time without a zone
    // name, built once a locale.
    thread_local QLocale locale;
    thread_local QString format;
    const QLocale current;
    if (format.isEmpty() || current != locale) {
        locale = current;
        format = current.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    }
    return Dates::shortDate(expires) + QLatin1Char(' ') + current.toString(expires.time(), format);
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
            m_error = DbError::fromSqlError(q.lastError(), m_db);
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
        m_error = DbError::fromSqlError(q.lastError(), m_db);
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

// One row of the selection as read. `medic` is the number as the Medics
// table spells it, the same for every spelling the engine takes for it.
struct OutputSource::DueRow
{
    QString medicNum;
    QString medic;
    int certId = 0;
    QVariant expires;
};

struct OutputSource::Site
{
    QString site, siteName, siteAddress, siteCity, siteState, siteZip, supervisorFirst, supervisorLast, email;
};

// A medic's own columns as read, and the SiteID of his main site.
struct OutputSource::Medic
{
    QVariant first, middle, last, address, city, state, zip, email, siteId;
};

// What one read transaction saw. Names of certifications and sites are read
// once a chunk, not once a row.
struct OutputSource::Chunk
{
    std::vector<DueRow> due;
    QHash<QString, Medic> medics;
    QHash<qint64, Site> sites;
    QHash<int, QString> certNames;
};

struct OutputSource::Fill
{
    QDate today;
    QString staging;
    // Expiry dates repeat a lot, and turning each into a date and a text is
    // the costly part of a row.
    struct Expiry
    {
        QDateTime at;
        QString text;
    };
    QHash<QString, Expiry> storedExpiries;
    QHash<QDateTime, Expiry> expiries;
    // Values of the rows built and not yet written, in insert order.
    QVariantList pending;
    QStringList marks;
    // Prepared once: the engine's parse of many marks is no small part of a write.
    std::optional<QSqlQuery> insert;
    std::vector<KeptRow> rows;
    int letters = 0;
};

bool OutputSource::KeptRow::isLetter() const
{
    static const int email = ReminderRow::columnIndex(&ReminderRow::email);
    static const int supervisor = ReminderRow::columnIndex(&ReminderRow::supervisorEmail);
    return isNull(email) || isNull(supervisor);
}

void OutputSource::setInsertRows(int rows)
{
    // SQLite 3.40 binds at most 32766 values a statement, PostgreSQL 65535.
    m_insertRows = std::clamp(rows, 1, 32766 / columnCount);
}

bool OutputSource::fillOutputSource(const ReminderSql &query, const QDate &today)
{
    m_lastError = DbError();
    const Dialect &dialect = Dialect::forDatabase(m_db);
    Fill fill;
    fill.today = today;
    fill.staging = dialect.temporaryTable(QStringLiteral("vantrel_fill_rows"));
    // The rows go into a table of this connection's own first, outside the
    // write lock, so under the lock the engine only copies them. One an
    // earlier fill left behind is emptied.
    if (!run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + fill.staging + QStringLiteral(" AS SELECT ")
             + insertColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM output_source WHERE 1 = 0"))
        || !run(QStringLiteral("DELETE FROM ") + fill.staging))
        return false;
    bool filled = readAndStage(query, fill) && stage(fill, true);
    fill.insert.reset();
    filled = filled && replaceTable(fill.staging);
    QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE ") + fill.staging);
    if (!filled)
        return false;
    m_rows = std::move(fill.rows);
    m_letterCount = fill.letters;
    m_emailCount = int(m_rows.size()) - fill.letters;
    return true;
}

bool OutputSource::prepare(QSqlQuery &query, const QString &sql)
{
    if (query.prepare(sql))
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db);
    return false;
}

bool OutputSource::exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db);
    return false;
}

bool OutputSource::run(const QString &sql)
{
    // Not prepared: PostgreSQL prepares no DDL.
    QSqlQuery query(m_db);
    if (query.exec(sql))
        return true;
    m_lastError = DbError::fromSqlError(query.lastError(), m_db);
    return false;
}

bool OutputSource::readAndStage(const ReminderSql &query, Fill &fill)
{
    const Dialect &dialect = Dialect::forDatabase(m_db);
    // The selection's own filter and joins; of its columns only those a row is made of.
    QStringList lines = query.lines();
    lines[0] = QStringLiteral("SELECT MedicXCert.MedicNum, Medics.MedicNum, Certs.CertID, MedicXCert.Expires");
    lines[3] = ReminderSql::fillSortLine();
    const QString filter = lines[2].trimmed();
    const QString where = QStringLiteral("WHERE ");
    const bool chunked
        = dialect.readersHoldBackWriters() && (filter.isEmpty() || filter.startsWith(where, Qt::CaseInsensitive));
    const QString condition = filter.mid(where.size()).trimmed();
    const QString readBegin = dialect.beginSnapshotRead();

    // Each chunk starts at a medic (as the engine compares numbers) and holds
    // all of that medic's rows, read with the medics in one transaction.
    std::optional<QString> from;
    int limit = m_chunkRows;
    for (;;) {
        Chunk chunk;
        std::vector<DueRow> &rows = chunk.due;
        bool full = false;
        QString next;
        {
            LocalTransaction snapshot(m_db, readBegin);
            if (snapshot.failed()) {
                m_lastError = snapshot.error();
                return false;
            }
            {
                QStringList chunkLines = lines;
                if (chunked) {
                    QStringList conditions;
                    if (!condition.isEmpty())
                        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
                    if (from)
                        conditions << QStringLiteral("MedicXCert.MedicNum >= :fillFrom");
                    chunkLines[2] = conditions.isEmpty() ? QString() : where + conditions.join(QStringLiteral(" AND "));
                    chunkLines << QStringLiteral("LIMIT :fillLimit");
                }
                const QString selectSql = chunkLines.join(QLatin1Char('\n'));
                QSqlQuery select(m_db);
                select.setForwardOnly(true);
                if (!prepare(select, selectSql))
                    return false;
                const QVariantMap binds = ReminderSql::bindingsFor(selectSql, fill.today);
                for (auto it = binds.cbegin(); it != binds.cend(); ++it)
                    select.bindValue(QLatin1Char(':') + it.key(), dialect.toDb(it.value(), FieldKind::DateTime));
                if (chunked && from)
                    select.bindValue(QStringLiteral(":fillFrom"), *from);
                if (chunked)
                    select.bindValue(QStringLiteral(":fillLimit"), limit);
                if (!exec(select))
                    return false;
                rows.reserve(size_t(chunked ? limit : 1024));
                while (select.next())
                    rows.push_back({select.value(0).toString(), select.value(1).toString(), select.value(2).toInt(),
                                    select.value(3)});
                if (select.lastError().isValid()) {
                    m_lastError = DbError::fromSqlError(select.lastError(), m_db);
                    return false;
                }
            }
            full = chunked && rows.size() == size_t(limit);
            if (full) {
                // The last medic's rows may go on past the limit: the next
                // chunk reads them whole.
                size_t keep = rows.size();
                while (keep > 0 && rows[keep - 1].medic == rows.back().medic)
                    --keep;
                if (keep == 0) {
                    limit *= 2;
                    continue;
                }
                next = rows[keep].medicNum;
                rows.resize(keep);
            }
            if (!rows.empty() && !readMedics(rows.front().medic, rows.back().medic, &chunk))
                return false;
            if (!snapshot.commit()) {
                m_lastError = snapshot.error();
                return false;
            }
        }
        buildRows(chunk, fill);
        if (!stage(fill, false))
            return false;
        if (!full)
            return true;
        from = next;
        limit = m_chunkRows;
    }
}

bool OutputSource::readMedics(const QString &first, const QString &last, Chunk *chunk)
{
    const QVariant yes = Dialect::forDatabase(m_db).toDb(true, FieldKind::YesNo);
    const auto read = [this](QSqlQuery &q, const QString &sql, const QVariantList &values, const auto &take) {
        q.setForwardOnly(true);
        if (!prepare(q, sql))
            return false;
        for (const QVariant &value : values)
            q.addBindValue(value);
        if (!exec(q))
            return false;
        while (q.next())
            take();
        if (!q.lastError().isValid())
            return true;
        m_lastError = DbError::fromSqlError(q.lastError(), m_db);
        return false;
    };
    // The first main site by SiteID counts when a medic has several.
    QSqlQuery medics(m_db), sites(m_db), certs(m_db);
    return read(medics,
                QStringLiteral("SELECT Medics.MedicNum, Medics.FIRSTNAME, Medics.Middle, Medics.LASTNAME, "
                               "Medics.ADDRESS, Medics.CITY, Medics.STATE, Medics.ZIP, Medics.email, "
                               "(SELECT min(MedicXSite.SiteID) FROM MedicXSite INNER JOIN Sites ON Sites.SiteID = "
                               "MedicXSite.SiteID WHERE MedicXSite.MedicNum = Medics.MedicNum AND MedicXSite.main = ?) "
                               "FROM Medics WHERE Medics.MedicNum >= ? AND Medics.MedicNum <= ?"),
                {yes, first, last},
                [&] {
                    chunk->medics.insert(text(medics, 0), {medics.value(1), medics.value(2), medics.value(3),
                                                           medics.value(4), medics.value(5), medics.value(6),
                                                           medics.value(7), medics.value(8), medics.value(9)});
                })
           && read(sites,
                   QStringLiteral("SELECT SiteID, Site, SiteName, SiteAddress, SiteCity, SiteState, SiteZip, "
                                  "SupervisorFirst, SupervisorLast, email FROM Sites WHERE SiteID IN (SELECT "
                                  "MedicXSite.SiteID FROM MedicXSite WHERE MedicXSite.main = ? AND "
                                  "MedicXSite.MedicNum >= ? AND MedicXSite.MedicNum <= ?)"),
                   {yes, first, last},
                   [&] {
                       chunk->sites.insert(sites.value(0).toLongLong(),
                                           {text(sites, 1), text(sites, 2), text(sites, 3), text(sites, 4),
                                            text(sites, 5), text(sites, 6), text(sites, 7), text(sites, 8),
                                            text(sites, 9)});
                   })
           && read(certs, QStringLiteral("SELECT CertID, CertName FROM Certs"), {},
                   [&] { chunk->certNames.insert(certs.value(0).toInt(), text(certs, 1)); });
}

void OutputSource::buildRows(const Chunk &chunk, Fill &fill) const
{
    const Dialect &dialect = Dialect::forDatabase(m_db);
    const auto expiry = [&](const QVariant &stored) -> const Fill::Expiry & {
        if (stored.typeId() != QMetaType::QString) {
            const QDateTime at = dialect.fromDb(stored, FieldKind::DateTime).toDateTime();
            auto it = fill.expiries.constFind(at);
            if (it == fill.expiries.constEnd())
                it = fill.expiries.insert(at, {at, expiryText(at)});
            return *it;
        }
        const QString key = stored.toString();
        auto it = fill.storedExpiries.constFind(key);
        if (it == fill.storedExpiries.constEnd()) {
            const QDateTime at = dialect.storedDate(key).toDateTime();
            it = fill.storedExpiries.insert(key, {at, expiryText(at)});
        }
        return *it;
    };

    ReminderRow values;
    bool pending = false;
    const auto finish = [&]() {
        if (!pending)
            return;
        KeptRow kept;
        QString joined;
        const auto &columns = ReminderRow::columns();
        for (int i = 0; i < columnCount; ++i) {
            const QString &value = values.*columns[size_t(i)].field;
            // An empty text is stored as null, never as an empty string;
            // the medic's number is always set.
            if (i > 0 && value.isEmpty()) {
                kept.nulls |= 1u << i;
                fill.pending << QVariant();
            } else {
                fill.pending << value;
            }
            joined += value;
            kept.ends[size_t(i)] = qint32(joined.size());
        }
        // The conversion leaves room for three bytes a character.
        kept.text = joined.toUtf8();
        kept.text.squeeze();
        if (kept.isLetter())
            ++fill.letters;
        fill.rows.push_back(std::move(kept));
    };
    static const Medic noMedic;
    static const Site noSite;
    // Each run of rows with the same medic number, compared as exact text,
    // makes one row.
    for (const DueRow &row : chunk.due) {
        if (!pending || row.medicNum != values.medicNum) {
            finish();
            pending = true;
            const auto found = chunk.medics.constFind(row.medic);
            const Medic &m = found == chunk.medics.constEnd() ? noMedic : *found;
            const auto foundSite
                = m.siteId.isNull() ? chunk.sites.constEnd() : chunk.sites.constFind(m.siteId.toLongLong());
            const Site &site = foundSite == chunk.sites.constEnd() ? noSite : *foundSite;
            values = {.medicNum = row.medicNum,
                      .firstName = m.first.toString(),
                      .fullName = fullName(m.first, m.middle, m.last),
                      .address = m.address.toString(),
                      .city = m.city.toString(),
                      .state = m.state.toString(),
                      .zip = m.zip.toString(),
                      .email = m.email.toString(),
                      .site = site.site,
                      .siteName = site.siteName,
                      .siteAddress = site.siteAddress,
                      .siteCity = site.siteCity,
                      .siteState = site.siteState,
                      .siteZip = site.siteZip,
                      .supervisorFirst = site.supervisorFirst,
                      .supervisorName = site.supervisorLast,
                      .supervisorEmail = site.email};
        }
        const Fill::Expiry &expires = expiry(row.expires);
        if (!expires.at.isValid())
            continue;
        const double days = ReminderSql::daysLeft(expires.at, fill.today);
        const QString line = lineOf(chunk.certNames.value(row.certId), expires.text);
        if (ReminderSql::overDue(days))
            values.certOD += line;
        if (ReminderSql::betw0130(days))
            values.cert30 += line;
        if (ReminderSql::betw3160(days))
            values.cert60 += line;
        if (ReminderSql::betw6190(days))
            values.cert90 += line;
    }
    finish();
}

bool OutputSource::stage(Fill &fill, bool all)
{
    const qsizetype rows = fill.pending.size() / columnCount;
    const qsizetype batches = rows / m_insertRows;
    const qsizetype rest = all ? rows % m_insertRows : 0;
    if (batches == 0 && rest == 0)
        return true;
    const QString columns = insertColumns.join(QStringLiteral(", "));
    // Named marks: Qt binds a named value by a lookup, a numbered one only
    // after making its name.
    for (qsizetype i = fill.marks.size(); i < qsizetype(m_insertRows) * columnCount; ++i)
        fill.marks << QStringLiteral(":v%1").arg(i);
    const auto insertSql = [&](qsizetype count) {
        QStringList tuples;
        for (qsizetype r = 0; r < count; ++r)
            tuples << QLatin1Char('(') + fill.marks.mid(r * columnCount, columnCount).join(QStringLiteral(", "))
                          + QLatin1Char(')');
        return QStringLiteral("INSERT INTO ") + fill.staging + QStringLiteral(" (") + columns
               + QStringLiteral(") VALUES ") + tuples.join(QStringLiteral(", "));
    };
    LocalTransaction local(m_db, QStringLiteral("BEGIN"));
    if (local.failed()) {
        m_lastError = local.error();
        return false;
    }
    qsizetype at = 0;
    const auto write = [&](QSqlQuery &insert, qsizetype count) {
        const qsizetype values = count * columnCount;
        for (qsizetype i = 0; i < values; ++i)
            insert.bindValue(fill.marks.at(i), fill.pending.at(at + i));
        at += values;
        return exec(insert);
    };
    if (batches > 0 && !fill.insert) {
        fill.insert.emplace(m_db);
        if (!prepare(*fill.insert, insertSql(m_insertRows)))
            return false;
    }
    for (qsizetype b = 0; b < batches; ++b)
        if (!write(*fill.insert, m_insertRows))
            return false;
    if (rest > 0) {
        QSqlQuery last(m_db);
        if (!prepare(last, insertSql(rest)) || !write(last, rest))
            return false;
    }
    if (!local.commit()) {
        m_lastError = local.error();
        return false;
    }
    fill.pending.remove(0, at);
    return true;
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

QList<ReminderRow> OutputSource::unpacked(std::optional<Split> split) const
{
    QList<ReminderRow> out;
    const auto &columns = ReminderRow::columns();
    for (const KeptRow &kept : m_rows) {
        if (split && kept.isLetter() != (*split == Split::Letters))
            continue;
        const QString joined = QString::fromUtf8(kept.text);
        ReminderRow row;
        qsizetype begin = 0;
        for (int i = 0; i < columnCount; ++i) {
            const qsizetype end = kept.ends[size_t(i)];
            row.*columns[size_t(i)].field = joined.mid(begin, end - begin);
            begin = end;
        }
        out << row;
    }
    return out;
}

QList<ReminderRow> OutputSource::rows() const
{
    return unpacked(std::nullopt);
}

QList<ReminderRow> OutputSource::letterRows() const
{
    return unpacked(Split::Letters);
}

QList<ReminderRow> OutputSource::emailRows() const
{
    return unpacked(Split::Emails);
}
