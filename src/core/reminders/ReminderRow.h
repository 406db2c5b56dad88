#pragma once

#include <QString>
#include <QStringList>

#include <array>

// One row of the work table output_source: a medic with certifications due,
// the site and supervisor of his main site, and the certifications due by
// category, each a category text (lines of name, two TABs, expiry date, CR LF).
// The table stores an empty text as null, so an empty member is a null column.
struct ReminderRow
{
    // Each with an initialiser, so that a designated initialiser names only the
    // fields a row has.
    QString medicNum{};
    QString firstName{};
    QString fullName{};
    QString address{};
    QString city{};
    QString state{};
    QString zip{};
    QString email{};
    QString site{};
    QString siteName{};
    QString siteAddress{};
    QString siteCity{};
    QString siteState{};
    QString siteZip{};
    QString supervisorFirst{};
    QString supervisorName{};
    QString supervisorEmail{};
    QString certOD{};
    QString cert30{};
    QString cert60{};
    QString cert90{};

    // A medic without an e-mail address, or whose supervisor has none, is sent
    // letters; the others e-mails.
    bool isLetter() const { return email.isEmpty() || supervisorEmail.isEmpty(); }

    bool operator==(const ReminderRow &) const = default;

    using Field = QString ReminderRow::*;
    struct Column
    {
        QString name;
        Field field;
    };
    static constexpr int columnCount = 21;
    // The work table's text columns in insert order, each with its member.
    static const std::array<Column, columnCount> &columns();
    static QStringList columnNames();
    static int columnIndex(Field field);
    static const QString &columnName(Field field);
};
