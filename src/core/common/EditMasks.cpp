#include "core/common/EditMasks.h"

#include "core/common/Dates.h"

#include <QStringList>

#include <array>

namespace EditMasks {

namespace {

QString lines(const QStringList &parts)
{
    return parts.join(QStringLiteral("\r\n"));
}

} // namespace

QString maskText(MaskKind kind)
{
    switch (kind) {
    case MaskKind::Phone:
        return QStringLiteral("{(*3{#}) ,*3{#}-}*3{#}-*4{#}[ x#[#][#][#]]");
    case MaskKind::Pager:
        return QStringLiteral("{(*3{#}) ,*3{#}-}*3{#}-*4{#}[ *@]");
    case MaskKind::State:
        return QStringLiteral("{A{A,E,L,K,P,R,S,Z},C{A,O,T},D{C,E},F{L,M},G{A,U},HI,I{A,D,L,N},K{S,Y},LA,"
                              "M{A,D,E,H,I,N,O,P,S,T},N{C,D,E,H,J,M,V,Y},O{H,K,R},P{A,R,W},RI,S{C,D},T{N,X},UT,"
                              "V{A,I,T},W{A,I,V,Y}}");
    case MaskKind::Zip:
        return QStringLiteral("*5{#}[-*4#]");
    case MaskKind::Email:
        return QStringLiteral("{?,#,.,-,_}[*{?,.,-,_,#}];@{?,#,-,_}[*{?,#,-,_}].{?,#,-,_}[*{?,#,-,_}]"
                              "[*{.{?,#,-,_}[*{?,#,-,_}]}]");
    case MaskKind::Date:
        return Dates::entryPicture();
    }
    return QString();
}

QString maskMessage(MaskKind kind)
{
    const QString escape = QStringLiteral("Use Esc key to abadon changes.");
    switch (kind) {
    case MaskKind::Phone:
        return lines({QStringLiteral("This field should constain a valid phone number."),
                      QStringLiteral("You should enter it in one of the following foramts:"),
                      QStringLiteral("* (609) 123-1234 x1234"), QStringLiteral("* 609-123-1234 x1234"), escape});
    case MaskKind::Pager:
        return lines({QStringLiteral("This field should constain a valid pager number."),
                      QStringLiteral("You should enter it in one of the following foramts:"),
                      QStringLiteral("* (609) 123-1234"), QStringLiteral("* 609-123-1234"),
                      QStringLiteral("You can add additional info after the number."), escape});
    case MaskKind::Email:
        return lines(
            {QStringLiteral("This field should contain a valid email address."), QStringLiteral("* ") + sampleEmail(),
             QStringLiteral("Valid email consists of: letters, digits, \".\" , \"-\", \"_\" and only one \"@\""),
             escape});
    case MaskKind::State:
        return QStringLiteral("This field should contain a valid state abreviation (i.e. NJ).");
    case MaskKind::Zip:
        return lines({QStringLiteral("This field should contain a valid zip code."),
                      QStringLiteral("The following formats are accepted:"), QStringLiteral("* 08022"),
                      QStringLiteral("* 08022-1234"), escape});
    case MaskKind::Date:
        return QStringLiteral("Date format is not valid! Enter dates in the following format \"%1\" or \"%2\"")
            .arg(Dates::longExample(), Dates::shortExample());
    }
    return standardMaskMessage();
}

PictureMask mask(MaskKind kind)
{
    static const std::array<PictureMask, 5> masks{
        PictureMask(maskText(MaskKind::Phone)), PictureMask(maskText(MaskKind::Pager)),
        PictureMask(maskText(MaskKind::State)), PictureMask(maskText(MaskKind::Zip)),
        PictureMask(maskText(MaskKind::Email))};
    if (kind != MaskKind::Date)
        return masks.at(std::size_t(kind));
    // The date's picture follows the locale, which tests and settings change.
    thread_local QString picture;
    thread_local PictureMask date;
    const QString wanted = maskText(MaskKind::Date);
    if (wanted != picture) {
        picture = wanted;
        date = PictureMask(picture);
    }
    return date;
}

QString standardMaskMessage()
{
    return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
}

QString sampleEmail()
{
    return QStringLiteral("john.smith@example.com");
}

} // namespace EditMasks
