#include "core/reports/TfrmRptMedics.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/reports/Printing.h"
#include "core/reports/ReportBands.h"
#include "core/reports/ReportLayout.h"
#include "core/settings/TIniParams.h"

using namespace ReportBands;

bool TfrmRptMedics::loadLogo(const QString &fileName)
{
    m_logo = QImage();
    return m_logo.load(fileName);
}

ReportDefinition TfrmRptMedics::definition() const
{
    ReportDefinition def;
    def.title = QStringLiteral("Medics Report");
    def.previewSize = QSize(825, 625);
    def.pageHeader = pageHeader(34.1, QSizeF(63.5, 31.8), m_logo, QStringLiteral("Certifications"), 73.8, 31.8);
    def.pageFooter = pageFooter();

    ReportBand site = siteHeading();
    ReportBand captions;
    captions.name = QStringLiteral("ChildBandSiteCaptions");
    captions.height = 4.5;
    const QFont captionFont = arial(10, true, true);
    captions.elements.append(
        ReportElement::label(QStringLiteral("QRLabelId"), {0, 0}, QStringLiteral("ID #"), captionFont));
    captions.elements.append(
        ReportElement::label(QStringLiteral("QRLabelName"), {14.8, 0}, QStringLiteral("Name"), captionFont));
    captions.elements.append(ReportElement::hline(QStringLiteral("QRShapeSiteRule"), {0, 3.2}, 190.8));
    site.children.append(captions);
    def.groups.append(site);

    ReportBand medic;
    medic.name = QStringLiteral("QRGroupMedic");
    medic.height = 4.5;
    medic.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("MedicNum"));
    };
    medic.keepTogether = true;
    medic.repeatOnNewPage = true;
    medic.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextMedicNum"), {0, 0}, QStringLiteral("MedicNum"), arial(10, true)));
    medic.elements.append(ReportElement::field(QStringLiteral("QRDBTextFullName"), {14.8, 0},
                                               QStringLiteral("FullName"), arial(10, true)));
    if (!m_ceLines.isEmpty())
        medic.children.append(ceLines(QStringLiteral("ChildBandCE"), m_ceLines));
    medic.children.append(certCaptions(QStringLiteral("ChildBandMedicCaptions")));
    def.groups.append(medic);

    def.detail = detail();
    return def;
}

ReportDocument TfrmRptMedics::layout(const RowSource &rows, const QDateTime &printedAt) const
{
    return ReportLayout::run(definition(), rows, printedAt);
}

bool TfrmRptMedics::preview(AppContext &context, const ReportSql::Where &where)
{
    if (!loadLogo(context.ini().cmpLogoFileName()))
        context.boxes().inform(QStringLiteral("Error loading Company Logo file."));
    VariantRows rows;
    QString error;
    if (!ReportSql::load(context.dm().ADOConnection(), ReportSql::reportQuery(where.text),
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
