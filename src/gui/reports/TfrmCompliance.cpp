#include "gui/reports/TfrmCompliance.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Dates.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/compliance/ComplianceReport.h"
#include "core/data/TDM.h"
#include "core/reports/CertificateExport.h"
#include "core/reports/Printing.h"
#include "gui/common/MdiPlacement.h"
#include "gui/data/DataEntry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { ColSite, ColMedicNum, ColName, ColProblem, ColCert, ColExpires, ColHours, ColMissing, ColumnCount };

} // namespace

TfrmCompliance::TfrmCompliance(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    buildUi();
}

void TfrmCompliance::buildUi()
{
    setObjectName(QStringLiteral("TfrmCompliance"));
    setWindowTitle(QStringLiteral("Compliance"));
    resize(760, 420);

    edtDays = new QSpinBox(this);
    edtDays->setObjectName(QStringLiteral("edtDays"));
    edtDays->setRange(0, 3660);
    edtDays->setValue(DefaultDays);
    edtDays->setSuffix(QStringLiteral(" days"));
    lblDays = new QLabel(QStringLiteral("CE hours of certifications expiring &within:"), this);
    lblDays->setObjectName(QStringLiteral("lblDays"));
    lblDays->setBuddy(edtDays);
    btnRefresh = new QPushButton(QStringLiteral("&Show"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));

    grdRows = new QTableWidget(0, ColumnCount, this);
    grdRows->setObjectName(QStringLiteral("grdRows"));
    grdRows->setAccessibleName(QStringLiteral("Compliance problems"));
    grdRows->setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("Medic #"), QStringLiteral("Name"),
                                        QStringLiteral("Problem"), QStringLiteral("Certification"),
                                        QStringLiteral("Expires"), QStringLiteral("Hours"), QStringLiteral("Missing")});
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->verticalHeader()->hide();
    grdRows->horizontalHeader()->setStretchLastSection(true);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnPreview = button("btnPreview", QStringLiteral("Pre&view"));
    btnPrint = button("btnPrint", QStringLiteral("&Print"));
    btnPdf = button("btnPdf", QStringLiteral("P&DF..."));
    btnCsv = button("btnCsv", QStringLiteral("CS&V..."));
    btnClose = button("btnClose", QStringLiteral("&Close"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblDays);
    top->addWidget(edtDays);
    top->addWidget(btnRefresh);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblCount, 1);
    for (QPushButton *b : {btnPreview, btnPrint, btnPdf, btnCsv, btnClose})
        bottom->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(grdRows, 1);
    outer->addLayout(bottom);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmCompliance::refresh);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmCompliance::btnPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCompliance::btnPrintClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmCompliance::btnPdfClick);
    connect(btnCsv, &QPushButton::clicked, this, &TfrmCompliance::btnCsvClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmCompliance::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    refresh();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        MdiPlacement::centreInClientArea(*frame);
        DataEntry::keepInClientArea(frame);
    }
}

bool TfrmCompliance::refresh()
{
    QList<ComplianceRow> rows;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = ComplianceQuery::run(m_context.dm().ADOConnection(), m_context.clock().today(), edtDays->value(),
                                           &rows, &error);
    QApplication::restoreOverrideCursor();
    if (!read) {
        // What was shown before stays, but no output claims it is for the new days.
        m_rowsDays = -1;
        m_context.boxes().error(error);
        return false;
    }
    m_rows = rows;
    m_rowsDays = edtDays->value();
    fillGrid();
    return true;
}

void TfrmCompliance::fillGrid()
{
    grdRows->setRowCount(0);
    grdRows->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const ComplianceRow &row = m_rows.at(r);
        const bool ce = row.problem == ComplianceRow::Problem::CEShort;
        const QStringList values{
            row.site,
            row.medicNum,
            row.name,
            ComplianceRow::problemText(row.problem),
            row.certName,
            row.expires.isValid() ? Dates::shortDate(row.expires) : QString(),
            ce ? QStringLiteral("%1 of %2")
                     .arg(CEHours::text(row.progress.doneTenths), CEHours::text(row.progress.requiredTenths))
               : QString(),
            ce ? row.progress.missingText() : QString()};
        for (int c = 0; c < ColumnCount; ++c)
            grdRows->setItem(r, c, new QTableWidgetItem(values.at(c)));
    }
    grdRows->resizeColumnsToContents();
    lblCount->setText(m_rows.isEmpty()     ? QStringLiteral("Every active medic complies.")
                      : m_rows.size() == 1 ? QStringLiteral("1 problem")
                                           : QStringLiteral("%1 problems").arg(m_rows.size()));
}

void TfrmCompliance::btnPreviewClick()
{
    if (m_rowsDays != edtDays->value() && !refresh())
        return;
    m_context.printing().preview(ComplianceReport::source(m_rows, m_rowsDays, m_context.clock().now()));
}

void TfrmCompliance::btnPrintClick()
{
    if (m_rowsDays != edtDays->value() && !refresh())
        return;
    if (!m_context.printing().print(ComplianceReport::source(m_rows, m_rowsDays, m_context.clock().now())))
        m_context.boxes().error(m_context.printing().lastError());
}

void TfrmCompliance::btnPdfClick()
{
    if (m_rowsDays != edtDays->value() && !refresh())
        return;
    QString fileName = m_context.files().saveFile(QStringLiteral("Save Compliance Report"),
                                                  QStringLiteral("compliance.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!m_context.printing().saveAsPdf(ComplianceReport::source(m_rows, m_rowsDays, m_context.clock().now()),
                                        fileName))
        m_context.boxes().error(m_context.printing().lastError());
}

void TfrmCompliance::btnCsvClick()
{
    if (m_rowsDays != edtDays->value() && !refresh())
        return;
    // The dialog would ask about the name as typed, before ".csv" is added; the question is about the file written.
    QString fileName
        = m_context.files().saveFile(QStringLiteral("Save Compliance Report"), QStringLiteral("compliance.csv"),
                                     QStringLiteral("Comma Seperated (*.csv)"), false);
    if (fileName.isEmpty())
        return;
    fileName = CertificateExport::withCsvExtension(fileName);
    if (QFileInfo::exists(fileName)
        && !m_context.boxes().confirm(QDir::toNativeSeparators(fileName)
                                      + QStringLiteral(" already exists.\r\nDo you want to replace it?")))
        return;
    QString error;
    if (!ComplianceReport::writeCsv(fileName, m_rows, &error)) {
        m_context.boxes().error(error);
        return;
    }
    m_context.boxes().showCaptioned(MessageBoxes::Icon::None, QStringLiteral("File Created"),
                                    QStringLiteral("File Created as ") + QDir::toNativeSeparators(fileName));
}
