#include "core/reports/ReportBands.h"

#include "core/common/Dates.h"

namespace {

const QColor Navy(0, 0, 128);
// A 3-pixel rule of the report designer's 96 dpi screen.
constexpr double ThickRule = 3 * 25.4 / 96;

ReportElement rightAligned(const QString &name, double left, double right, const QString &field, const QFont &font)
{
    ReportElement e = ReportElement::field(name, {left, 0}, field, font);
    e.box.setWidth(right - left);
    e.alignment = Qt::AlignRight;
    return e;
}

} // namespace

namespace ReportBands {

QFont arial(double pointSize, bool bold, bool italic, bool underline)
{
    QFont font = reportFont(QStringLiteral("Arial"), pointSize, QFont::SansSerif);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

ReportBand pageHeader(double height, const QSizeF &logoBox, const QImage &logo, const QString &title, double titleLeft,
                      double ruleTop)
{
    ReportBand b;
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = height;
    b.elements.append(ReportElement::picture(QStringLiteral("QRImageLogo"), QRectF(QPointF(0, 0), logoBox), logo));
    QFont titleFont = reportFont(QStringLiteral("Times New Roman"), 20);
    titleFont.setBold(true);
    ReportElement t = ReportElement::label(QStringLiteral("QRLabelTitle"), {titleLeft, 4.2}, title, titleFont);
    t.color = Navy;
    b.elements.append(t);
    b.elements.append(ReportElement::hline(QStringLiteral("QRShapeTitleRule"), {0, ruleTop}, 190.8, ThickRule, Navy));
    return b;
}

ReportBand pageFooter()
{
    ReportBand b;
    b.name = QStringLiteral("PageFooterBand1");
    b.height = 10.6;
    b.elements.append(ReportElement::expression(
        QStringLiteral("QRSysDataDateTime"), {2.1, 4.2},
        [](const ReportContext &ctx) {
            return Dates::shortDate(ctx.printedAt.date()) + QLatin1Char(' ')
                   + ctx.printedAt.time().toString(QStringLiteral("h:mm:ss AP"));
        },
        arial(10)));
    b.elements.append(ReportElement::expression(
        QStringLiteral("QRSysDataPage"), {82.5, 4.2},
        [](const ReportContext &ctx) { return QString::number(ctx.pageNumber); }, arial(10)));
    return b;
}

ReportBand siteHeading()
{
    ReportBand b;
    b.name = QStringLiteral("QRGroupSite");
    b.height = 6.1;
    b.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("SiteName"));
    };
    // The first site follows the page header of page 1, which is still fresh.
    b.forceNewPage = true;
    b.elements.append(
        ReportElement::label(QStringLiteral("QRLabelSite"), {0, 0}, QStringLiteral("Site:"), arial(12, true, true)));
    b.elements.append(ReportElement::field(QStringLiteral("QRDBTextSiteName"), {10.6, 0}, QStringLiteral("SiteName"),
                                           arial(12, true)));
    return b;
}

ReportBand certCaptions(const QString &name)
{
    ReportBand b;
    b.name = name;
    b.height = 4.2;
    const QFont font = arial(8, true, true, true);
    b.elements.append(
        ReportElement::label(QStringLiteral("QRLabelCertification"), {42.3, 0}, QStringLiteral("Certification"), font));
    b.elements.append(
        ReportElement::label(QStringLiteral("QRLabelExpires"), {72.0, 0}, QStringLiteral("Expires"), font));
    return b;
}

ReportBand detail()
{
    ReportBand b;
    b.name = QStringLiteral("DetailBand1");
    b.height = 4.2;
    const QFont font = arial(8);
    ReportElement name
        = ReportElement::field(QStringLiteral("QRDBTextCertName"), {42.3, 0}, QStringLiteral("CertName"), font);
    name.box.setWidth(72.0 - 42.3);
    b.elements.append(name);
    b.elements.append(rightAligned(QStringLiteral("QRDBTextExpires"), 72.0, 83.9, QStringLiteral("Expires"), font));
    b.elements.append(rightAligned(QStringLiteral("QRDBTextReq"), 91.0, 108.2, QStringLiteral("Req"), font));
    b.elements.append(rightAligned(QStringLiteral("QRDBTextExp"), 110.1, 120.9, QStringLiteral("Exp"), font));
    b.elements.append(ReportElement::hline(QStringLiteral("QRShapeDetailRule"), {42.3, 2.9}, 121.7 - 42.3));
    return b;
}

ReportBand ceLines(const QString &name, const QHash<QString, QStringList> &lines)
{
    ReportBand b;
    b.name = name;
    b.height = 4.2;
    b.printWhen = [lines](const ReportContext &ctx) {
        return !lines.value(ctx.text(QStringLiteral("MedicNum"))).isEmpty();
    };
    b.elements.append(ReportElement::memo(
        QStringLiteral("QRMemoCE"), {14.8, 0},
        [lines](const ReportContext &ctx) {
            return lines.value(ctx.text(QStringLiteral("MedicNum"))).join(QLatin1Char('\n'));
        },
        arial(8, false, true), 190.8 - 14.8));
    return b;
}

} // namespace ReportBands
