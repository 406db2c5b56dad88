#include "core/reminders/ReminderRow.h"

// A member added without its column would be neither written nor read.
static_assert(sizeof(ReminderRow) == ReminderRow::columnCount * sizeof(QString));

const std::array<ReminderRow::Column, ReminderRow::columnCount> &ReminderRow::columns()
{
    static const std::array<Column, columnCount> table{{
        {QStringLiteral("MedicNum"), &ReminderRow::medicNum},
        {QStringLiteral("FIRSTNAME"), &ReminderRow::firstName},
        {QStringLiteral("FullName"), &ReminderRow::fullName},
        {QStringLiteral("ADDRESS"), &ReminderRow::address},
        {QStringLiteral("CITY"), &ReminderRow::city},
        {QStringLiteral("STATE"), &ReminderRow::state},
        {QStringLiteral("ZIP"), &ReminderRow::zip},
        {QStringLiteral("email"), &ReminderRow::email},
        {QStringLiteral("Site"), &ReminderRow::site},
        {QStringLiteral("SiteName"), &ReminderRow::siteName},
        {QStringLiteral("SiteAddress"), &ReminderRow::siteAddress},
        {QStringLiteral("SiteCity"), &ReminderRow::siteCity},
        {QStringLiteral("SiteState"), &ReminderRow::siteState},
        {QStringLiteral("SiteZip"), &ReminderRow::siteZip},
        {QStringLiteral("SupervisorFirst"), &ReminderRow::supervisorFirst},
        {QStringLiteral("SupervisorName"), &ReminderRow::supervisorName},
        {QStringLiteral("Supervisoremail"), &ReminderRow::supervisorEmail},
        {QStringLiteral("certOD"), &ReminderRow::certOD},
        {QStringLiteral("cert30"), &ReminderRow::cert30},
        {QStringLiteral("cert60"), &ReminderRow::cert60},
        {QStringLiteral("cert90"), &ReminderRow::cert90},
    }};
    return table;
}

QStringList ReminderRow::columnNames()
{
    QStringList names;
    for (const Column &column : columns())
        names << column.name;
    return names;
}

int ReminderRow::columnIndex(Field field)
{
    const auto &table = columns();
    for (int i = 0; i < columnCount; ++i)
        if (table[size_t(i)].field == field)
            return i;
    return -1;
}

const QString &ReminderRow::columnName(Field field)
{
    return columns()[size_t(columnIndex(field))].name;
}
