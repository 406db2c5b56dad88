#include "core/records/CertDates.h"

#include "core/common/Dates.h"

namespace CertDates {

QDate moveYears(const QDate &date, int years)
{
    // Qt moves 29 February to 28 February in a year that has none.
    return date.isValid() ? date.addYears(years) : QDate();
}

Proposal afterIssuedChanged(const QDate &issued, const QDate &expires, bool savedRow, int renewalCycle)
{
    if (!issued.isValid())
        return {};
    const QDate proposed = moveYears(issued, renewalCycle);
    if (!expires.isValid())
        return {Proposal::Kind::Set, proposed, QString()};
    if (savedRow)
        return {Proposal::Kind::Ask, proposed,
                QStringLiteral("Would you like to set Expires date to ") + Dates::shortDate(proposed)};
    return {};
}

Proposal afterExpiresChanged(const QDate &expires, const QDate &issued, bool savedRow, int renewalCycle)
{
    if (!expires.isValid() || !savedRow || !issued.isValid())
        return {};
    const QDate proposed = moveYears(expires, -renewalCycle);
    return {Proposal::Kind::Ask, proposed,
            QStringLiteral("Would you like to set Issued date to ") + Dates::shortDate(proposed)};
}

SaveCheck checkBeforeSave(const SaveInput &input)
{
    SaveCheck check;
    const auto fail = [&check](const QString &message, SaveCheck::Focus focus) {
        check.messages << message;
        // The checks select their columns in turn, so the last one's stays selected.
        check.focus = focus;
    };
    if (input.certText.isEmpty())
        fail(QStringLiteral("%1 is a mandatory field.").arg(QStringLiteral("Cert")), SaveCheck::Focus::Cert);

    if (!input.issued.isValid() && !input.expires.isValid()) {
        fail(QStringLiteral("You have not specified either issued or expires. You should enter at least one of them."),
             SaveCheck::Focus::Issued);
        return check;
    }
    QDate expires = input.expires;
    if (input.issued.isValid() && !expires.isValid() && input.cycleOfNamedType) {
        // Unlike the proposal, the save takes the day as it is: 29 February has no stand-in here.
        const QDate computed(input.issued.year() + *input.cycleOfNamedType, input.issued.month(), input.issued.day());
        if (!computed.isValid()) {
            fail(QStringLiteral("Error during setting expires date. Set it manually."), SaveCheck::Focus::Expires);
            return check;
        }
        check.expiresToSet = computed;
        expires = computed;
    }
    if (input.issued.isValid() && expires.isValid() && input.issued >= expires)
        fail(QStringLiteral("Issued date should be a date before exprires date."), SaveCheck::Focus::Issued);
    return check;
}

} // namespace CertDates
