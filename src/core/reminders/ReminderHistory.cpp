#include "core/reminders/ReminderHistory.h"

#include "core/common/Dates.h"
#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"
#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/VariantRows.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace {

// Column title and width in mm on a letter page (190 mm of text).
constexpr std::array<std::pair<const char *, double>, 6> reportColumns{
    {{"Reminded", 30}, {"Cert", 22}, {"Expires", 22}, {"Band", 16}, {"Channel", 45}, {"Recipients", 55}}};

QString dateTimeText(const QDateTime &at)
{
    return at.isValid() ? Dates::shortDate(at) + QLatin1Char(' ') + QLocale().toString(at.time(), QLocale::ShortFormat)
                        : QString();
}

} // namespace

ReminderHistory::ReminderHistory(const QSqlDatabase &db) : m_db(db) {}

bool ReminderHistory::load(const QString &medicNum)
{
    m_lastError = DbError();
    m_rows.clear();
    const Dialect &dialect = Dialect::forDatabase(m_db);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!BoundSql::exec(q,
                        QStringLiteral("SELECT SentAt, CertName, Expires, Band, Channel, Recipients, UserName, RunID "
                                       "FROM ReminderLog WHERE MedicNum = :medic ORDER BY SentAt DESC, LogID DESC"),
                        QVariantMap{{QStringLiteral("medic"), medicNum}})) {
        m_lastError = DbError::fromSqlError(q.lastError(), m_db);
        return false;
    }
    while (q.next()) {
        m_rows.append({{QStringLiteral("SentAt"), dialect.fromDb(q.value(0), FieldKind::DateTime)},
                       {QStringLiteral("CertName"), q.value(1).toString()},
                       {QStringLiteral("Expires"), dialect.fromDb(q.value(2), FieldKind::DateTime)},
                       {QStringLiteral("Band"), q.value(3).toString()},
                       {QStringLiteral("Channel"), q.value(4).toString()},
                       {QStringLiteral("Recipients"), q.value(5).toString()},
                       {QStringLiteral("UserName"), q.value(6).toString()},
                       {QStringLiteral("RunID"), q.value(7).toString()}});
    }
    return true;
}

QStringList ReminderHistory::columnTitles()
{
    QStringList titles;
    for (const auto &[title, width] : reportColumns)
        titles << QString::fromLatin1(title);
    return titles;
}

QStringList ReminderHistory::shownValues(const QVariantMap &row)
{
    const QDateTime expires = row.value(QStringLiteral("Expires")).toDateTime();
    return {dateTimeText(row.value(QStringLiteral("SentAt")).toDateTime()),
            row.value(QStringLiteral("CertName")).toString(),
            expires.isValid() ? Dates::shortDate(expires) : QString(),
            row.value(QStringLiteral("Band")).toString(),
            row.value(QStringLiteral("Channel")).toString(),
            row.value(QStringLiteral("Recipients")).toString()};
}

ReportDocument ReminderHistory::report(const QString &medicNum, const QString &medicName,
                                       const QDateTime &printedAt) const
{
    const QFont plain = reportFont(QStringLiteral("Arial"), 9, QFont::SansSerif);
    QFont bold = plain;
    bold.setBold(true);
    QFont heading = reportFont(QStringLiteral("Arial"), 14, QFont::SansSerif);
    heading.setBold(true);

    ReportDefinition def;
    def.title = QStringLiteral("Reminder history");
    ReportBand title;
    title.name = QStringLiteral("Title");
    title.height = 12;
    title.elements << ReportElement::label(
        QStringLiteral("Heading"), {0, 0},
        QStringLiteral("Reminder history of %1 (medic # %2)").arg(medicName, medicNum), heading);
    if (m_rows.isEmpty())
        title.elements << ReportElement::label(QStringLiteral("Empty"), {0, 8},
                                               QStringLiteral("No reminder has been recorded."), plain);
    def.titleBand = title;

    ReportBand header;
    header.name = QStringLiteral("Columns");
    header.height = 6;
    double x = 0;
    for (const auto &[name, width] : reportColumns) {
        header.elements << ReportElement::label(QString::fromLatin1(name), {x, 0}, QString::fromLatin1(name), bold);
        x += width;
    }
    header.elements << ReportElement::hline(QStringLiteral("Rule"), {0, 5}, x);
    def.pageHeader = header;

    def.detail.name = QStringLiteral("Notice");
    def.detail.height = 5;
    x = 0;
    int column = 0;
    for (const auto &[name, width] : reportColumns) {
        ReportElement cell = ReportElement::field(QString::fromLatin1(name) + QStringLiteral("Value"), {x, 0},
                                                  QStringLiteral("c%1").arg(column++), plain);
        cell.box.setWidth(width - 1);
        cell.wordWrap = true;
        cell.stretch = true;
        def.detail.elements << cell;
        x += width;
    }

    VariantRows rows;
    for (const QVariantMap &row : m_rows) {
        QVariantMap shown;
        const QStringList values = shownValues(row);
        for (int i = 0; i < values.size(); ++i)
            shown.insert(QStringLiteral("c%1").arg(i), values.at(i));
        rows.append(shown);
    }
    return ReportLayout::run(def, rows, printedAt);
}
