#include "gui/records/TfrmCertCycles.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/reminders/OutputSource.h"
#include "gui/records/HistoryOutput.h"

#include <QPushButton>
#include <QTableWidget>

TfrmCertCycles::Certification TfrmCertCycles::current(const DataSet &certifications, const DataSet &medic)
{
    Certification cert;
    if (certifications.isEmpty() || certifications.state() == DataSet::State::Insert)
        return cert;
    cert.medicNum = certifications.value(QStringLiteral("MedicNum")).toString();
    cert.medicName
        = OutputSource::fullName(medic.value(QStringLiteral("FIRSTNAME")), medic.value(QStringLiteral("Middle")),
                                 medic.value(QStringLiteral("LASTNAME")));
    cert.certId = certifications.value(QStringLiteral("CertID")).toLongLong();
    cert.certName = certifications.value(QStringLiteral("cboCert")).toString();
    cert.issued = certifications.value(QStringLiteral("Issued"));
    cert.expires = certifications.value(QStringLiteral("Expires"));
    cert.certNum = certifications.value(QStringLiteral("CertNum"));
    return cert;
}

TfrmCertCycles::TfrmCertCycles(AppContext &context, const QSqlDatabase &db, const Certification &cert, QWidget *parent)
    : QDialog(parent), m_context(context), m_history(db), m_cert(cert)
{
    setObjectName(QStringLiteral("TfrmCertCycles"));
    setWindowTitle(QStringLiteral("Earlier cycles - %1 %2").arg(cert.medicNum, cert.certName));
    resize(640, 300);

    grid = HistoryOutput::makeGrid(ChangeHistory::cycleTitles(), QStringLiteral("Earlier cycles"), this);
    btnPrint = HistoryOutput::makeButton(QStringLiteral("&Print"), "btnPrint", this);
    btnPdf = HistoryOutput::makeButton(QStringLiteral("Save as P&DF"), "btnPdf", this);
    btnClose = HistoryOutput::makeButton(QStringLiteral("&Close"), "btnClose", this);
    btnClose->setDefault(true);

    HistoryOutput::layOut(this, grid, btnPrint, btnPdf, btnClose);

    connect(btnPrint, &QPushButton::clicked, this, &TfrmCertCycles::btnPrintClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmCertCycles::btnPdfClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmCertCycles::load()
{
    if (!m_history.loadCycles(m_cert.medicNum, m_cert.certId, m_cert.issued, m_cert.expires, m_cert.certNum)) {
        m_context.boxes().error(m_history.lastError().description);
        return false;
    }
    QList<QStringList> rows;
    for (const ChangeHistory::Cycle &cycle : m_history.cycles())
        rows << ChangeHistory::shownCycle(cycle);
    HistoryOutput::fill(grid, rows);
    return true;
}

ReportDocument TfrmCertCycles::report() const
{
    return m_history.cyclesReport(m_cert.medicNum, m_cert.medicName, m_cert.certName, m_context.clock().now());
}

void TfrmCertCycles::btnPrintClick()
{
    HistoryOutput::print(m_context, report());
}

void TfrmCertCycles::btnPdfClick()
{
    HistoryOutput::saveAsPdf(m_context, report(),
                             QStringLiteral("Earlier cycles %1 %2.pdf").arg(m_cert.medicNum, m_cert.certName));
}
