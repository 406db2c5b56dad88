#include "core/compliance/ComplianceReport.h"

#include "core/common/Dates.h"
#include "core/reports/CertificateExport.h"
#include "core/reports/ReportBands.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/ReportRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

using namespace ReportBands;

namespace {

constexpr double Width = 190.8;

bool isCE(const ComplianceRow &row)
{
    return row.problem == ComplianceRow::Problem::CEShort;
}

// A report holds personal data: others get no rights, whatever the umask gives them.
bool openPrivately(QSaveFile &file, QString *error)
{
    if (file.open(QIODevice::WriteOnly)
        && file.setPermissions(file.permissions() & ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)))
        return true;
    *error
        = QStringLiteral("Can not write %1: %2").arg(QFileInfo(file.fileName()).absoluteFilePath(), file.errorString());
    return false;
}

bool commit(QSaveFile &file, QString *error)
{
    if (file.commit())
        return true;
    *error
        = QStringLiteral("Can not write %1: %2").arg(QFileInfo(file.fileName()).absoluteFilePath(), file.errorString());
    return false;
}

} // namespace

namespace ComplianceReport {

ReportDefinition definition(int days)
{
    ReportDefinition def;
    def.title = QStringLiteral("Compliance Report");
    def.pageHeader = pageHeader(20, QSizeF(0, 0), QImage(), QStringLiteral("Compliance"), 0, 13);
    ReportElement window = ReportElement::label(
        QStringLiteral("QRLabelWindow"), {100, 6},
        QStringLiteral("CE hours of certifications expiring within %1 days").arg(days), arial(9, false, true));
    window.box.setWidth(Width - 100);
    window.alignment = Qt::AlignRight;
    def.pageHeader->elements.append(window);
    def.pageFooter = pageFooter();

    ReportBand site;
    site.name = QStringLiteral("QRGroupSite");
    site.height = 7;
    site.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("SiteName"));
    };
    site.keepTogether = true;
    site.elements.append(
        ReportElement::label(QStringLiteral("QRLabelSite"), {0, 1}, QStringLiteral("Site:"), arial(12, true, true)));
    site.elements.append(ReportElement::expression(
        QStringLiteral("QRDBTextSiteName"), {12, 1},
        [](const ReportContext &ctx) {
            const QString name = ctx.text(QStringLiteral("SiteName"));
            return name.isEmpty() ? QStringLiteral("(no main site)") : name;
        },
        arial(12, true)));
    def.groups.append(site);

    ReportBand medic;
    medic.name = QStringLiteral("QRGroupMedic");
    medic.height = 5.5;
    medic.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("SiteName")) + QChar(0x1f) + ctx.text(QStringLiteral("MedicNum"));
    };
    medic.keepTogether = true;
    medic.repeatOnNewPage = true;
    medic.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextMedicNum"), {0, 1}, QStringLiteral("MedicNum"), arial(10, true)));
    medic.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextName"), {22, 1}, QStringLiteral("Name"), arial(10, true)));
    def.groups.append(medic);

    ReportBand detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 4.6;
    const QFont font = arial(9);
    detail.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextCertName"), {8, 0}, QStringLiteral("CertName"), font));
    detail.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextProblem"), {45, 0}, QStringLiteral("Problem"), font));
    detail.elements.append(
        ReportElement::field(QStringLiteral("QRDBTextExpires"), {100, 0}, QStringLiteral("Expires"), font));
    ReportElement missing = ReportElement::memo(
        QStringLiteral("QRDBTextMissing"), {122, 0},
        [](const ReportContext &ctx) {
            const QString missing = ctx.text(QStringLiteral("Missing"));
            if (missing.isEmpty())
                return QString();
            return QStringLiteral("%1 of %2 h, missing %3")
                .arg(ctx.text(QStringLiteral("HoursDone")), ctx.text(QStringLiteral("HoursRequired")), missing);
        },
        font, Width - 122);
    detail.elements.append(missing);
    def.detail = detail;

    ReportBand summary;
    summary.name = QStringLiteral("SummaryBand1");
    summary.height = 8;
    summary.elements.append(ReportElement::expression(
        QStringLiteral("QRLabelSummary"), {0, 3},
        [](const ReportContext &ctx) {
            return ctx.rows && ctx.rows->rowCount() > 0 ? QString() : QStringLiteral("Every active medic complies.");
        },
        arial(10, false, true)));
    def.summaryBand = summary;
    return def;
}

VariantRows reportRows(const QList<ComplianceRow> &rows)
{
    VariantRows out;
    for (const ComplianceRow &row : rows)
        out.append(
            {{QStringLiteral("SiteName"), row.site},
             {QStringLiteral("MedicNum"), row.medicNum},
             {QStringLiteral("Name"), row.name},
             {QStringLiteral("Problem"), ComplianceRow::problemText(row.problem)},
             {QStringLiteral("CertName"), row.certName},
             {QStringLiteral("Expires"), row.expires.isValid() ? QVariant(row.expires) : QVariant()},
             {QStringLiteral("HoursDone"), isCE(row) ? CEHours::text(row.progress.doneTenths) : QString()},
             {QStringLiteral("HoursRequired"), isCE(row) ? CEHours::text(row.progress.requiredTenths) : QString()},
             {QStringLiteral("Missing"), isCE(row) ? row.progress.missingText() : QString()}});
    return out;
}

ReportSource source(const QList<ComplianceRow> &rows, int days, const QDateTime &printedAt)
{
    return ReportLayout::source(definition(days), std::make_shared<VariantRows>(reportRows(rows)), printedAt);
}

QByteArray csv(const QList<ComplianceRow> &rows)
{
    const QString crLf = QStringLiteral("\r\n");
    QStringList header;
    for (const char *name :
         {"MedicNum", "Name", "Site", "Problem", "Certification", "Expires", "HoursDone", "HoursRequired"})
        header << CertificateExport::quoted(QLatin1String(name));
    QString text = header.join(QLatin1Char(',')) + crLf;
    for (const ComplianceRow &row : rows) {
        const QStringList values{row.medicNum,
                                 row.name,
                                 row.site,
                                 ComplianceRow::problemText(row.problem),
                                 row.certName,
                                 row.expires.isValid() ? Dates::shortDate(row.expires) : QString(),
                                 isCE(row) ? CEHours::text(row.progress.doneTenths) : QString(),
                                 isCE(row) ? CEHours::text(row.progress.requiredTenths) : QString()};
        QStringList quoted;
        for (const QString &value : values)
            quoted << CertificateExport::quoted(value);
        text += quoted.join(QLatin1Char(',')) + crLf;
    }
    return text.toUtf8();
}

bool writeCsv(const QString &fileName, const QList<ComplianceRow> &rows, QString *error)
{
    QSaveFile file(fileName);
    if (!openPrivately(file, error))
        return false;
    const QByteArray bytes = csv(rows);
    if (file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("Can not write %1: %2").arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    return commit(file, error);
}

bool writePdf(const QString &fileName, const QList<ComplianceRow> &rows, int days, const QDateTime &printedAt,
              QString *error)
{
    QSaveFile file(fileName);
    if (!openPrivately(file, error))
        return false;
    const ReportSource report = source(rows, days, printedAt);
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.format().title);
        writer.setCreator(QStringLiteral("Vantrel"));
        writer.setResolution(1200);
        if (!ReportRenderer::render(report, writer)) {
            file.cancelWriting();
            *error = QStringLiteral("Can not write %1.").arg(QFileInfo(fileName).absoluteFilePath());
            return false;
        }
    }
    return commit(file, error);
}

} // namespace ComplianceReport
