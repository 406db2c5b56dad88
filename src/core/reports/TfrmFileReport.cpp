#include "core/reports/TfrmFileReport.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/reports/Printing.h"
#include "core/reports/ReportBands.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/ReportSql.h"
#include "core/settings/TIniParams.h"

using namespace ReportBands;

bool TfrmFileReport::loadLogo(const QString &fileName)
{
    m_logo = QImage();
    return m_logo.load(fileName);
}

ReportDefinition TfrmFileReport::definition() const
{
    ReportDefinition def;
    def.title = QStringLiteral("Detail Report");
    def.previewSize = QSize(825, 625);
    def.pageHeader = pageHeader(19.3, QSizeF(53.2, 17.2), m_logo, QStringLiteral("Detail Report"), 57.1, 16.9);
    def.pageFooter = pageFooter();

    ReportBand site = siteHeading();
    ReportBand rule;
    rule.name = QStringLiteral("ChildBandSiteRule");
    rule.height = 2.4;
    rule.elements.append(ReportElement::hline(QStringLiteral("QRShapeSiteRule"), {0, 0}, 190.8));
    site.children.append(rule);
    def.groups.append(site);

    ReportBand medic;
    medic.name = QStringLiteral("QRGroupMedic");
    medic.height = 57.1;
    medic.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("MedicNum"));
    };
    medic.keepTogether = true;
    medic.repeatOnNewPage = true;
    const QFont caption = arial(10);
    const QFont value = arial(10, true);
    struct Line
    {
        const char *caption;
        double cx, y, vx;
        ReportText text;
    };
    const auto field = [](const char *name) -> ReportText {
        const QString f = QLatin1String(name);
        return [f](const ReportContext &ctx) {
            return ctx.text(f);
        };
    };
    const QList<Line> lines{
        {"ID#:", 3.2, 0.0, 31.2, field("MedicNum")},
        {"Name:", 3.2, 4.2, 31.2, field("FullName")},
        {"DOB:", 3.2, 8.5, 31.2, field("DOB")},
        {"Last 4 SSN:", 3.2, 12.7, 31.2, field("SSN4")},
        {"Address:", 3.2, 16.9, 31.2, field("Address")},
        {" ", 3.2, 21.2, 31.2,
         [](const ReportContext &ctx) {
             return ctx.text(QStringLiteral("City")) + QStringLiteral(", ") + ctx.text(QStringLiteral("State"))
                    + QStringLiteral("  ") + ctx.text(QStringLiteral("Zip"));
         }},
        {"Email:", 3.2, 25.4, 31.2, field("email")},
        {"Phone Numbers:", 105.3, 4.2, -1, {}},
        {"Home:", 108.7, 8.5, 120.7, field("Homephone")},
        {"Work:", 108.7, 12.7, 120.7, field("WorkPhone")},
        {"Cell:", 108.7, 16.9, 120.7, field("CellPhone")},
        {"Pager:", 108.7, 21.2, 120.7, field("PagerNum")},
        {"Employment Info", 3.2, 31.8, -1, {}},
        {"Status:", 5.0, 36.0, 31.8, field("stringStatus")},
        {"Hire Date:", 5.0, 40.2, 31.8, field("HireDate")},
        {"Release Date:", 5.0, 44.5, 31.8, field("ReleaseDate")},
        {"Initial Cert. Date:", 5.0, 48.7, 31.8, field("InitialCertDate")},
    };
    int n = 0;
    for (const Line &line : lines) {
        ++n;
        ReportElement label = ReportElement::label(QStringLiteral("QRLabelBlock%1").arg(n), {line.cx, line.y},
                                                   QLatin1String(line.caption), caption);
        if (line.vx > 0)
            label.box.setWidth((line.vx < 100 ? line.vx : 120.7) - line.cx);
        medic.elements.append(label);
        if (line.vx > 0) {
            ReportElement v = ReportElement::expression(QStringLiteral("QRDBTextBlock%1").arg(n), {line.vx, line.y},
                                                        line.text, value);
            if (line.vx < 100)
                v.box.setWidth(105.3 - line.vx);
            medic.elements.append(v);
        }
    }
    if (!m_ceLines.isEmpty())
        medic.children.append(ceLines(QStringLiteral("ChildBandCE"), m_ceLines));
    medic.children.append(certCaptions(QStringLiteral("ChildBandCaptions")));
    def.groups.append(medic);

    def.detail = detail();
    return def;
}

ReportDocument TfrmFileReport::layout(const RowSource &rows, const QDateTime &printedAt) const
{
    return ReportLayout::run(definition(), rows, printedAt);
}

bool TfrmFileReport::preview(AppContext &context, const QString &medicNumber)
{
    if (!loadLogo(context.ini().cmpLogoFileName()))
        context.boxes().inform(QStringLiteral("Error loading Company Logo file."));
    const ReportSql::Where where = ReportSql::oneMedic(medicNumber);
    VariantRows rows;
    QString error;
    if (!ReportSql::load(context.dm().ADOConnection(), ReportSql::detailQuery(where.text),
                         ReportSql::bindings(where, context.clock().today()), &rows, &error)) {
        context.boxes().error(error);
        return false;
    }
    if (rows.rowCount() == 0) {
        context.boxes().inform(QStringLiteral("No data satisfying your criteria."));
        return false;
    }
    context.printing().preview(layout(rows, context.clock().now()), Printing::Preview::Modal);
    return true;
}
