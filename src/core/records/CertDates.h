#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The certification editor's date rules: the dates one date proposes for the
// other through the type's renewal cycle, and the checks before a row is
// saved. Dates here are calendar days; times of day are the window's concern.
namespace CertDates {

// The same month and day `years` later (earlier when negative); 29 February
// becomes 28 February in a year that has none.
QDate moveYears(const QDate &date, int years);

// What a changed date asks of the other one.
struct Proposal
{
    enum class Kind { None, Set, Ask };
    Kind kind = Kind::None;
    QDate date;
    // The question for Ask; empty otherwise.
    QString question;
};

// Issued was typed: an empty Expires is filled at once; a saved row's is
// offered; a new row's own Expires is kept.
Proposal afterIssuedChanged(const QDate &issued, const QDate &expires, bool savedRow, int renewalCycle);
// Expires was typed: on a saved row with an issue date the issue date is
// offered; nothing otherwise.
Proposal afterExpiresChanged(const QDate &expires, const QDate &issued, bool savedRow, int renewalCycle);

// What the checks before a save look at.
struct SaveInput
{
    QString certText; // the "Cert" column's text
    QDate issued;
    QDate expires;
    // The renewal cycle of the type named certText; nullopt when no type has that name.
    std::optional<int> cycleOfNamedType;
};

struct SaveCheck
{
    enum class Focus { None, Cert, Issued, Expires };
    QStringList messages; // in the order the checks run; empty: save
    Focus focus = Focus::None;
    // The expiry date to store before saving (Issued given, Expires empty).
    std::optional<QDate> expiresToSet;
    bool refused() const { return !messages.isEmpty(); }
};

SaveCheck checkBeforeSave(const SaveInput &input);

} // namespace CertDates
