#pragma once

#include "core/data/DbError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

// The medic window's rules that need no widgets.
namespace MedicRules {

// The earliest date of birth accepted today: the same calendar day 100 years
// back (29 February becoming 28 February).
QDate earliestDob(const QDate &today);
// On or after earliestDob and strictly before today.
bool isDobInRange(const QDate &dob, const QDate &today);

// What the checks before a medic is saved look at.
struct SaveInput
{
    struct Entry
    {
        QString label; // as the message names it ("Medic Number", "Adress", ...)
        QString text;  // the edit's text
    };
    QList<Entry> mandatory; // in the order they are tested
    QDate dob;              // as stored; invalid when there is none
    QDate today;
    bool postBySave = false;
    bool sitesCheckSuppressed = false;
    int siteCount = 0;
};

struct SaveCheck
{
    enum class Focus { None, Mandatory, Dob, Sites };
    QString message; // empty: the save may go on
    Focus focus = Focus::None;
    int mandatoryIndex = -1;           // the first missing entry, with Focus::Mandatory
    bool sitesCheckSuppressed = false; // the flag's value after the checks
    bool refused() const { return !message.isEmpty(); }
};

SaveCheck checkBeforeSave(const SaveInput &input);

// Either duplicate-key state the medic number is refused with.
bool isDuplicateMedicNumber(const DbError &error);
QString duplicateNumberMessage(bool inserting);
// "Description: ... Source: ... Number: ... SqlState: ..."
QString databaseErrorReport(const DbError &error);

// The total of the CEU page: one decimal, at most four significant digits
// (larger sums turn to the exponent form, "1.235E+004").
QString formatTotalCEUs(double total);
QString totalCEUsText(double total);
QString initialTotalCEUsText();

// A blank e-mail to the medic: the address and the greeting percent-encoded,
// so blanks, "&", "?" or "#" reach the mail program as typed.
QUrl mailtoUrl(const QString &email, const QString &firstName);

} // namespace MedicRules
