#include "core/records/ChangeHistory.h"

#include "core/common/Dates.h"
#include "core/data/BoundSql.h"
#include "core/data/ChangeLog.h"
#include "core/data/Dialect.h"
#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/VariantRows.h"

#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// Column titles and widths in mm on a letter page (190 mm of text).
const QList<std::pair<QString, double>> &changeColumns()
{
    static const QList<std::pair<QString, double>> columns{{QStringLiteral("When"), 28},   {QStringLiteral("Who"), 34},
                                                           {QStringLiteral("Action"), 16}, {QStringLiteral("What"), 44},
                                                           {QStringLiteral("Old"), 34},    {QStringLiteral("New"), 34}};
    return columns;
}

const QList<std::pair<QString, double>> &cycleColumns()
{
    static const QList<std::pair<QString, double>> columns{{QStringLiteral("Issued"), 26},
                                                           {QStringLiteral("Expires"), 26},
                                                           {QStringLiteral("Cert Number"), 40},
                                                           {QStringLiteral("Replaced"), 32},
                                                           {QStringLiteral("By"), 66}};
    return columns;
}

QString dateTimeText(const QDateTime &at)
{
    return at.isValid() ? Dates::shortDate(at) + QLatin1Char(' ') + QLocale().toString(at.time(), QLocale::ShortFormat)
                        : QString();
}

QString dateText(const QDateTime &at)
{
    return at.isValid() ? Dates::shortDate(at) : QString();
}

QDateTime loggedDate(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return at;
}

QString actionShown(const QString &action)
{
    if (action == QLatin1String("insert"))
        return QStringLiteral("added");
    if (action == QLatin1String("update"))
        return QStringLiteral("changed");
    if (action == QLatin1String("delete"))
        return QStringLiteral("deleted");
    return action;
}

ReportDocument tableReport(const QString &heading, const QString &emptyText,
                           const QList<std::pair<QString, double>> &columns, const QList<QStringList> &values,
                           const QDateTime &printedAt)
{
    const QFont plain = reportFont(QStringLiteral("Arial"), 9, QFont::SansSerif);
    QFont bold = plain;
    bold.setBold(true);
    QFont big = reportFont(QStringLiteral("Arial"), 14, QFont::SansSerif);
    big.setBold(true);

    ReportDefinition def;
    def.title = heading;
    ReportBand title;
    title.name = QStringLiteral("Title");
    title.height = 12;
    title.elements << ReportElement::label(QStringLiteral("Heading"), {0, 0}, heading, big);
    if (values.isEmpty())
        title.elements << ReportElement::label(QStringLiteral("Empty"), {0, 8}, emptyText, plain);
    def.titleBand = title;

    ReportBand header;
    header.name = QStringLiteral("Columns");
    header.height = 6;
    double x = 0;
    for (const auto &[name, width] : columns) {
        header.elements << ReportElement::label(name, {x, 0}, name, bold);
        x += width;
    }
    header.elements << ReportElement::hline(QStringLiteral("Rule"), {0, 5}, x);
    def.pageHeader = header;

    def.detail.name = QStringLiteral("Row");
    def.detail.height = 5;
    x = 0;
    int column = 0;
    for (const auto &[name, width] : columns) {
        QString id = name;
        id.remove(QLatin1Char(' '));
        ReportElement cell
            = ReportElement::field(id + QStringLiteral("Value"), {x, 0}, QStringLiteral("c%1").arg(column++), plain);
        cell.box.setWidth(width - 1);
        cell.wordWrap = true;
        cell.stretch = true;
        def.detail.elements << cell;
        x += width;
    }
    VariantRows rows;
    for (const QStringList &row : values) {
        QVariantMap shown;
        for (int i = 0; i < row.size(); ++i)
            shown.insert(QStringLiteral("c%1").arg(i), row.at(i));
        rows.append(shown);
    }
    return ReportLayout::run(def, rows, printedAt);
}

} // namespace

ChangeHistory::ChangeHistory(const QSqlDatabase &db) : m_db(db) {}

bool ChangeHistory::fail(const QSqlQuery &query)
{
    m_lastError = DbError::fromSqlError(query.lastError(), m_db);
    if (!m_lastError.isValid())
        m_lastError = DbError::make(QStringLiteral("The change history could not be read."));
    return false;
}

bool ChangeHistory::medicNumbers(const QString &medicNum, QList<std::pair<QString, qint64>> &numbers)
{
    // The log's counter is a 32-bit integer on PostgreSQL.
    numbers = {{medicNum, std::numeric_limits<qint32>::max()}};
    QSet<QString> seen{medicNum};
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    for (int i = 0; i < numbers.size(); ++i) {
        // The change that gave this number; the rows before it belong to the old one.
        if (!BoundSql::exec(q,
                            QStringLiteral("SELECT ChangeID, OldValue FROM ChangeLog WHERE MedicNum = :medic AND "
                                           "TableName = 'Medics' AND ColumnName = 'MedicNum' AND Action = 'update' "
                                           "AND ChangeID <= :upto"),
                            QVariantMap{{QStringLiteral("medic"), numbers.at(i).first},
                                        {QStringLiteral("upto"), numbers.at(i).second}}))
            return fail(q);
        while (q.next()) {
            const QString old = q.value(1).toString();
            if (old.isEmpty() || seen.contains(old))
                continue;
            seen.insert(old);
            numbers.append({old, q.value(0).toLongLong()});
        }
    }
    return true;
}

bool ChangeHistory::readChanges(const QString &where, const QVariantMap &params, QList<Change> &out)
{
    const Dialect &dialect = Dialect::forDatabase(m_db);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!BoundSql::exec(q,
                        QStringLiteral("SELECT ChangeID, ChangedAt, ChangedBy, TableName, RowKey, Action, ColumnName, "
                                       "OldValue, NewValue FROM ChangeLog WHERE ")
                            + where,
                        params))
        return fail(q);
    while (q.next())
        out.append({q.value(0).toLongLong(), dialect.fromDb(q.value(1), FieldKind::DateTime).toDateTime(),
                    q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
    return true;
}

bool ChangeHistory::readNames()
{
    m_certNames.clear();
    m_siteNames.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT CertID, CertName FROM Certs")))
        return fail(q);
    while (q.next())
        m_certNames.insert(q.value(0).toLongLong(), q.value(1).toString());
    if (!q.exec(QStringLiteral("SELECT SiteID, Site FROM Sites")))
        return fail(q);
    while (q.next())
        m_siteNames.insert(q.value(0).toLongLong(), q.value(1).toString());
    return true;
}

bool ChangeHistory::loadMedic(const QString &medicNum)
{
    m_lastError = DbError();
    m_changes.clear();
    QList<std::pair<QString, qint64>> numbers;
    if (!readNames() || !medicNumbers(medicNum, numbers))
        return false;
    for (const auto &[number, upto] : std::as_const(numbers))
        if (!readChanges(QStringLiteral("MedicNum = :medic AND ChangeID <= :upto"),
                         {{QStringLiteral("medic"), number}, {QStringLiteral("upto"), upto}}, m_changes))
            return false;
    std::sort(m_changes.begin(), m_changes.end(),
              [](const Change &a, const Change &b) { return a.at != b.at ? a.at > b.at : a.id > b.id; });
    return true;
}

bool ChangeHistory::loadCycles(const QString &medicNum, qint64 certId, const QVariant &currentIssued,
                               const QVariant &currentExpires, const QVariant &currentCertNum)
{
    m_lastError = DbError();
    m_cycles.clear();
    QList<std::pair<QString, qint64>> numbers;
    if (!medicNumbers(medicNum, numbers))
        return false;
    QList<Change> rows;
    for (const auto &[number, upto] : std::as_const(numbers))
        if (!readChanges(QStringLiteral("MedicNum = :medic AND TableName = 'MedicXCert' AND RowKey = :key AND "
                                        "ChangeID <= :upto"),
                         {{QStringLiteral("medic"), number},
                          {QStringLiteral("key"), QStringLiteral("%1/%2").arg(number).arg(certId)},
                          {QStringLiteral("upto"), upto}},
                         rows))
            return false;
    std::sort(rows.begin(), rows.end(), [](const Change &a, const Change &b) { return a.id > b.id; });

    // Walked back from the values now: each save that replaced a date leaves
    // the values before it as an earlier cycle. The row's insert starts the chain.
    const auto text = [](const QVariant &v, FieldKind kind) {
        return ChangeLog::valueText(v, kind).toString();
    };
    QHash<QString, QString> state{{QStringLiteral("issued"), text(currentIssued, FieldKind::DateTime)},
                                  {QStringLiteral("expires"), text(currentExpires, FieldKind::DateTime)},
                                  {QStringLiteral("certnum"), text(currentCertNum, FieldKind::Text)}};
    for (qsizetype i = 0; i < rows.size();) {
        const Change &first = rows.at(i);
        if (first.action != QLatin1String("update"))
            break;
        QHash<QString, QString> before = state;
        bool datesReplaced = false;
        qsizetype j = i;
        for (; j < rows.size(); ++j) {
            const Change &row = rows.at(j);
            if (row.action != first.action || row.at != first.at || row.by != first.by)
                break;
            const QString column = row.column.toLower();
            if (!before.contains(column))
                continue;
            before[column] = row.oldValue;
            datesReplaced = datesReplaced || column != QLatin1String("certnum");
        }
        if (datesReplaced)
            m_cycles.append({loggedDate(before.value(QStringLiteral("issued"))),
                             loggedDate(before.value(QStringLiteral("expires"))),
                             before.value(QStringLiteral("certnum")), first.at, first.by});
        state = before;
        i = j;
    }
    return true;
}

QStringList ChangeHistory::columnTitles()
{
    QStringList titles;
    for (const auto &[title, width] : changeColumns())
        titles << title;
    return titles;
}

QStringList ChangeHistory::cycleTitles()
{
    QStringList titles;
    for (const auto &[title, width] : cycleColumns())
        titles << title;
    return titles;
}

QString ChangeHistory::recordText(const Change &change) const
{
    const QString table = change.table.toLower();
    const QStringList key = change.rowKey.split(QLatin1Char('/'));
    // A medic's new number taken over by all the rows of a table at once.
    const bool wholeTable = table != QLatin1String("medics")
                            && change.column.compare(QLatin1String("MedicNum"), Qt::CaseInsensitive) == 0
                            && change.rowKey == change.oldValue;
    if (table == QLatin1String("medics"))
        return QStringLiteral("Medic");
    if (table == QLatin1String("medicxsite")) {
        if (wholeTable)
            return QStringLiteral("All sites");
        const qint64 site = key.value(1).toLongLong();
        return QStringLiteral("Site %1").arg(m_siteNames.value(site, QStringLiteral("#%1").arg(site)));
    }
    if (table == QLatin1String("medicxcert")) {
        if (wholeTable)
            return QStringLiteral("All certifications");
        const qint64 cert = key.value(1).toLongLong();
        return QStringLiteral("Certification %1").arg(m_certNames.value(cert, QStringLiteral("#%1").arg(cert)));
    }
    if (change.table.compare(QLatin1String("MedicCEUs"), Qt::CaseInsensitive) == 0)
        return wholeTable ? QStringLiteral("All CEU records") : QStringLiteral("CEU record %1").arg(change.rowKey);
    return change.table + QLatin1Char(' ') + change.rowKey;
}

QStringList ChangeHistory::shownValues(const Change &change) const
{
    QString what = recordText(change);
    if (!change.column.isEmpty())
        what += QStringLiteral(": ") + change.column;
    return {dateTimeText(change.at),
            change.by,
            actionShown(change.action),
            what,
            ChangeLog::shownValue(change.oldValue),
            ChangeLog::shownValue(change.newValue)};
}

QStringList ChangeHistory::shownCycle(const Cycle &cycle)
{
    return {dateText(cycle.issued), dateText(cycle.expires), cycle.certNum, dateTimeText(cycle.replacedAt),
            cycle.replacedBy};
}

ReportDocument ChangeHistory::report(const QString &medicNum, const QString &medicName,
                                     const QDateTime &printedAt) const
{
    QList<QStringList> values;
    for (const Change &change : m_changes)
        values << shownValues(change);
    return tableReport(QStringLiteral("Change history of %1 (medic # %2)").arg(medicName, medicNum),
                       QStringLiteral("No change has been recorded."), changeColumns(), values, printedAt);
}

ReportDocument ChangeHistory::cyclesReport(const QString &medicNum, const QString &medicName, const QString &certName,
                                           const QDateTime &printedAt) const
{
    QList<QStringList> values;
    for (const Cycle &cycle : m_cycles)
        values << shownCycle(cycle);
    return tableReport(QStringLiteral("Earlier cycles of %1 for %2 (medic # %3)").arg(certName, medicName, medicNum),
                       QStringLiteral("No earlier cycle has been recorded."), cycleColumns(), values, printedAt);
}
