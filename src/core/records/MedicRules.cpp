#include "core/records/MedicRules.h"

#include "core/data/DataRules.h"

#include <QStringList>

#include <cmath>

namespace MedicRules {

QDate earliestDob(const QDate &today)
{
    // Qt moves 29 February to 28 February in a year that has none.
    return today.addYears(-100);
}

bool isDobInRange(const QDate &dob, const QDate &today)
{
    return dob.isValid() && dob >= earliestDob(today) && dob < today;
}

SaveCheck checkBeforeSave(const SaveInput &input)
{
    SaveCheck check;
    check.sitesCheckSuppressed = input.sitesCheckSuppressed;
    QStringList lines;

    QStringList missing;
    for (int i = 0; i < input.mandatory.size(); ++i) {
        if (!input.mandatory.at(i).text.isEmpty())
            continue;
        missing << input.mandatory.at(i).label;
        if (check.focus == SaveCheck::Focus::None) {
            check.focus = SaveCheck::Focus::Mandatory;
            check.mandatoryIndex = i;
        }
    }
    if (!missing.isEmpty())
        lines << DataRules::mandatoryMessage(missing.join(QStringLiteral(", ")));

    if (input.dob.isValid() && !isDobInRange(input.dob, input.today)) {
        lines << QStringLiteral("Date of birth should be within last 100 years.");
        if (check.focus == SaveCheck::Focus::None)
            check.focus = SaveCheck::Focus::Dob;
    }

    if (input.postBySave && !input.sitesCheckSuppressed && input.siteCount == 0) {
        lines << QStringLiteral("You should assign at least one site to this medic.");
        if (check.focus == SaveCheck::Focus::None) {
            check.focus = SaveCheck::Focus::Sites;
            check.sitesCheckSuppressed = true;
        } else {
            check.sitesCheckSuppressed = false;
        }
    }
    check.message = lines.join(QStringLiteral("\r\n"));
    return check;
}

bool isDuplicateMedicNumber(const DbError &error)
{
    return error.sqlState == DbError::DuplicateKey || error.sqlState == DbError::DuplicateKeyAlt;
}

QString duplicateNumberMessage(bool inserting)
{
    return inserting ? QStringLiteral("Medic number has already been used. Discard changes or change Medic Number")
                     : QStringLiteral("Medic number has already been used. Your change has been discarded.");
}

QString databaseErrorReport(const DbError &error)
{
    return QStringLiteral("Description: ") + error.description + QStringLiteral(" Source: ") + error.source
           + QStringLiteral(" Number: ") + error.nativeNumber + QStringLiteral(" SqlState: ") + error.sqlState;
}

QString formatTotalCEUs(double total)
{
    constexpr int precision = 4;
    if (total == 0.0 || !std::isfinite(total))
        return QStringLiteral("0.0");
    const double magnitude = std::floor(std::log10(std::fabs(total)));
    const double scale = std::pow(10.0, precision - 1 - magnitude);
    const double rounded = std::round(total * scale) / scale;
    const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
    if (exponent + 1 <= precision)
        return QString::number(rounded, 'f', 1);
    const double mantissa = rounded / std::pow(10.0, exponent);
    return QString::number(mantissa, 'f', precision - 1) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
           + QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
}

QString totalCEUsText(double total)
{
    return QStringLiteral("Total CEUs Since last Recert: ") + formatTotalCEUs(total);
}

QString initialTotalCEUsText()
{
    return QStringLiteral("Total CEUs Since last Recert:0");
}

QUrl mailtoUrl(const QString &email, const QString &firstName)
{
    const QString body = QStringLiteral("Dear %1:\r\n\r\n").arg(firstName);
    const QByteArray encoded
        = "mailto:" + QUrl::toPercentEncoding(email, "@") + "?Body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace MedicRules
