#include "core/reminders/ReminderQuery.h"

#include "core/common/Clock.h"

namespace {

QString &sortLine()
{
    static QString line = ReminderSql::defaultSortLine();
    return line;
}

} // namespace

ReminderQuery::ReminderQuery(const QSqlDatabase &db, const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_query(std::make_unique<DataSet>(db))
{
    m_sql.setLine(4, sortLine());
    m_query->setReadOnly(true);
    m_query->setSql(m_sql.sql());

    const auto days = [this](const DataSet &ds) -> std::optional<double> {
        const QVariant expires = ds.value(QStringLiteral("Expires"));
        if (expires.isNull())
            return std::nullopt;
        return ReminderSql::daysLeft(expires.toDateTime(), m_today);
    };
    m_query->addCalculatedField(QStringLiteral("Days"), FieldKind::Long, [days](const DataSet &ds) -> QVariant {
        const auto d = days(ds);
        return d ? QVariant(*d) : QVariant();
    });
    const std::pair<const char *, int (*)(double)> flags[] = {{"OverDue", &ReminderSql::overDue},
                                                              {"betw0130", &ReminderSql::betw0130},
                                                              {"betw3160", &ReminderSql::betw3160},
                                                              {"betw6190", &ReminderSql::betw6190}};
    for (const auto &[name, test] : flags) {
        m_query->addCalculatedField(QLatin1String(name), FieldKind::Long, [days, test](const DataSet &ds) -> QVariant {
            const auto d = days(ds);
            return d ? QVariant(test(*d)) : QVariant(0);
        });
    }
}

ReminderQuery::~ReminderQuery() = default;

void ReminderQuery::bindToday()
{
    m_query->setSql(m_sql.sql());
    // Days count from the day the rows were chosen by, also for rows first
    // shown after midnight; the clock is read once, not once a row.
    m_today = m_clock.today();
    const QVariantMap binds = m_sql.bindings(m_today);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        m_query->setParam(it.key(), it.value());
}

bool ReminderQuery::open()
{
    if (m_query->isActive())
        return true;
    bindToday();
    return m_query->open();
}

bool ReminderQuery::refresh()
{
    if (!m_query->isActive())
        return open();
    bindToday();
    return m_query->requery();
}

bool ReminderQuery::reopen()
{
    m_query->close();
    bindToday();
    return m_query->open();
}

bool ReminderQuery::setFilter(Filter filter)
{
    m_sql.setFilter(filter);
    const bool ok = reopen();
    Q_EMIT filterChanged(filter);
    return ok;
}

bool ReminderQuery::sortBy(const QString &field)
{
    const QString line = ReminderSql::sortLineFor(field);
    if (line.isEmpty())
        return true;
    sortLine() = line;
    m_sql.setLine(4, line);
    return reopen();
}

void ReminderQuery::resetChosenSort()
{
    sortLine() = ReminderSql::defaultSortLine();
}
