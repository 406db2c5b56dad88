#include "core/common/Dates.h"
#include "core/compliance/CERequirementStore.h"
#include "core/compliance/ComplianceReport.h"
#include "gui/reports/TfrmCompliance.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"
#include "gui/shell/Windows.h"

#include "PdfPages.h"
#include "ShellFixture.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QTableWidget>
#include <QToolButton>

using Window = Switchboard::Window;

namespace {
const QDate today(2026, 3, 10);
}

// The compliance window as the program opens it, over a small fixture: a
// required CPR and an EMT-P with a 60-hour requirement.
class TestComplianceWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openedFromItsButton();
    void daysNarrowTheCEChecks();
    void pdfThroughThePrintingService();
    void csvThroughTheFileDialog();
    void previewAndPrint();

private:
    bool run(const QString &sql, const QVariantList &values = {});
    QVariant day(const QDate &d) const { return m_dm->dialect().toDb(QDateTime(d, QTime(0, 0)), FieldKind::DateTime); }
    TfrmCompliance *openFromButton();
    QStringList shownRows() const;

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    AppContext m_context;
    std::unique_ptr<TfrmSwitchboard> m_window;
    TfrmCompliance *m_compliance = nullptr;
};

bool TestComplianceWindow::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_dm->ADOConnection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

void TestComplianceWindow::init()
{
    m_services = std::make_unique<ShellServices>();
    m_services->clock.set(QDateTime(today, QTime(14, 5)));
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = std::make_unique<TIniParams>(m_services->secrets, m_dir->filePath("medics.ini"));
    fillEverySetting(*m_ini);
    m_db = std::make_unique<ShellDatabase>(Engine::SQLite, m_ini->workgroupKey());
    QVERIFY(m_db->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY(m_db->open(*m_dm));

    const QVariant yes = m_dm->dialect().toDb(true, FieldKind::YesNo),
                   no = m_dm->dialect().toDb(false, FieldKind::YesNo);
    QVERIFY(run("INSERT INTO Sites (Site, SiteName) VALUES ('NOR', 'North base')"));
    QVERIFY(run("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('CPR', 'CPR', 2, ?)", {yes}));
    QVERIFY(run("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('EMT-P', 'Paramedic', 2, ?)",
                {no}));
    QVERIFY(run("INSERT INTO Categories (CatName) VALUES ('National')"));
    QVERIFY(run("INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) SELECT CategoryID, 'Airway', 1 "
                "FROM Categories"));
    const auto id = [this](const QString &sql) {
        QSqlQuery q(m_dm->ADOConnection());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
    };
    const int cpr = id("SELECT CertID FROM Certs WHERE CertName = 'CPR'");
    const int paramedic = id("SELECT CertID FROM Certs WHERE CertName = 'EMT-P'");
    const int national = id("SELECT CategoryID FROM Categories");
    const int airway = id("SELECT ClassID FROM Classes");
    CERequirement requirement;
    requirement.certId = paramedic;
    requirement.totalTenths = 600;
    requirement.parts = {{QStringLiteral("National"), 300, {national}}};
    QString error;
    QVERIFY2(CERequirementStore::save(m_dm->ADOConnection(), requirement, &error), qPrintable(error));

    // Adams: no CPR, EMT-P in 30 days with 25 hours. Brown: CPR expired. Cole: released, left out.
    // Dunn: CPR current, EMT-P beyond the window.
    const struct
    {
        const char *number, *last;
        QVariant released;
    } medics[] = {{"M1", "Adams", {}}, {"M2", "Brown", {}}, {"M3", "Cole", day(today.addDays(-1))}, {"M4", "Dunn", {}}};
    for (const auto &m : medics) {
        QVERIFY(
            run("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, Status, ReleaseDate) VALUES (?, 'Ann', ?, 1, ?)",
                {QLatin1String(m.number), QLatin1String(m.last), m.released}));
        QVERIFY(run("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT ?, SiteID, ? FROM Sites",
                    {QLatin1String(m.number), yes}));
    }
    const auto holds = [&](const char *medic, int cert, const QDate &expires) {
        return run("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) VALUES (?, ?, ?, ?)",
                   {QLatin1String(medic), cert, day(QDate(2020, 1, 1)), day(expires)});
    };
    QVERIFY(holds("M1", paramedic, today.addDays(30)));
    QVERIFY(run("INSERT INTO MedicCEUs (MedicNum, ClassID, CategoryID, Hours, DateCompleted, Refresh) "
                "VALUES ('M1', ?, ?, 25, ?, ?)",
                {airway, national, day(today.addDays(-200)), no}));
    QVERIFY(holds("M2", cpr, today.addDays(-5)));
    QVERIFY(holds("M4", cpr, today.addDays(100)));
    QVERIFY(holds("M4", paramedic, today.addDays(200)));

    m_context = m_services->context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    registerAllWindows();
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(m_window->instance(Window::Medic));
    m_compliance = openFromButton();
    QVERIFY(m_compliance);
}

void TestComplianceWindow::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dm.reset();
    m_db.reset();
    if (m_services)
        QCOMPARE(m_services->boxes.pendingAnswers(), 0);
}

TfrmCompliance *TestComplianceWindow::openFromButton()
{
    auto *button = m_window->findChild<QToolButton *>("tbtnCompliance");
    if (!button)
        return nullptr;
    button->click();
    return qobject_cast<TfrmCompliance *>(m_window->instance(Window::Compliance));
}

QStringList TestComplianceWindow::shownRows() const
{
    QStringList out;
    QTableWidget *grid = m_compliance->grdRows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void TestComplianceWindow::openedFromItsButton()
{
    QCOMPARE(m_compliance->windowTitle(), QString("Compliance"));
    QCOMPARE(m_compliance->edtDays->value(), 90);
    QCOMPARE(m_window->mdiArea()->currentSubWindow()->widget(), m_compliance);
    // A second press shows the same window.
    QCOMPARE(openFromButton(), m_compliance);
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 2);

    const QString in30 = Dates::shortDate(today.addDays(30)), ago5 = Dates::shortDate(today.addDays(-5));
    QCOMPARE(shownRows(),
             (QStringList{"North base|M1|Adams, Ann|missing required certification|CPR|||",
                          "North base|M1|Adams, Ann|CE hours short|EMT-P|" + in30 + "|25 of 60|35 h \u2014 National 5",
                          "North base|M2|Brown, Ann|expired required certification|CPR|" + ago5 + "||"}));
    QCOMPARE(m_compliance->lblCount->text(), QString("3 problems"));
    QVERIFY(m_services->boxes.texts().isEmpty());
}

void TestComplianceWindow::daysNarrowTheCEChecks()
{
    m_compliance->edtDays->setValue(29);
    m_compliance->btnRefresh->click();
    QCOMPARE(m_compliance->rows().size(), 2);
    QVERIFY(!shownRows().join('\n').contains("EMT-P"));
    m_compliance->edtDays->setValue(30);
    // Output follows the days set even before they are shown again.
    m_services->files.answers.enqueue(m_dir->filePath("thirty.csv"));
    m_compliance->btnCsv->click();
    QCOMPARE(m_services->boxes.texts().size(), 1);
    QFile file(m_dir->filePath("thirty.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\"CE hours short\",\"EMT-P\""));
    QCOMPARE(m_compliance->rows().size(), 3);
}

void TestComplianceWindow::pdfThroughThePrintingService()
{
    const QString pdf = m_dir->filePath("compliance.pdf");
    m_services->files.answers.enqueue(pdf);
    m_compliance->btnPdf->click();
    QCOMPARE(m_services->files.asked, QStringList{"Save Compliance Report"});
    QCOMPARE(m_services->printing.saved.size(), 1);
    QCOMPARE(m_services->printing.saved.first().fileName, pdf);
    QCOMPARE(pdfPages(pdf), 1);
    QStringList names;
    for (const ReportItem &item : m_services->printing.saved.first().document.pages.first().itemsNamed("QRDBTextName"))
        names << item.text();
    QCOMPARE(names, (QStringList{"Adams, Ann", "Brown, Ann"}));
    QVERIFY(m_services->boxes.texts().isEmpty());

    // Cancelled: nothing is written.
    m_compliance->btnPdf->click();
    QCOMPARE(m_services->printing.saved.size(), 1);
}

void TestComplianceWindow::csvThroughTheFileDialog()
{
    // The extension is added and the replace question is about the file written.
    const QString csv = m_dir->filePath("out.csv");
    m_services->files.answers.enqueue(m_dir->filePath("out"));
    m_compliance->btnCsv->click();
    QCOMPARE(m_services->files.replaceAsked, QList<bool>{false});
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected
        = "\"MedicNum\",\"Name\",\"Site\",\"Problem\",\"Certification\",\"Expires\",\"HoursDone\",\"HoursRequired\"\r\n"
          "\"M1\",\"Adams, Ann\",\"North base\",\"missing required certification\",\"CPR\",\"\",\"\",\"\"\r\n"
          "\"M1\",\"Adams, Ann\",\"North base\",\"CE hours short\",\"EMT-P\",\""
          + Dates::shortDate(today.addDays(30)).toUtf8()
          + "\",\"25\",\"60\"\r\n"
            "\"M2\",\"Brown, Ann\",\"North base\",\"expired required certification\",\"CPR\",\""
          + Dates::shortDate(today.addDays(-5)).toUtf8() + "\",\"\",\"\"\r\n";
    QCOMPARE(file.readAll(), expected);
    file.close();
    QVERIFY(!(file.permissions() & QFile::ReadOther));
    QCOMPARE(m_services->boxes.texts(), QStringList{"File Created as " + QDir::toNativeSeparators(csv)});

    // Answered No to replacing it: the file stays as it was.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    m_services->boxes.clear();
    m_services->files.answers.enqueue(csv);
    m_services->boxes.answerNo();
    m_compliance->btnCsv->click();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

void TestComplianceWindow::previewAndPrint()
{
    m_compliance->btnPreview->click();
    QCOMPARE(m_services->printing.previewed.size(), 1);
    QCOMPARE(m_services->printing.previewed.first().title, QString("Compliance Report"));
    m_compliance->btnPrint->click();
    QCOMPARE(m_services->printing.printed.size(), 1);
    QVERIFY(m_services->boxes.texts().isEmpty());

    m_services->printing.printSucceeds = false;
    m_compliance->btnPrint->click();
    QCOMPARE(m_services->boxes.texts(), QStringList{"No default printer is set up."});
}

QTEST_MAIN(TestComplianceWindow)
#include "tst_compliancewindow.moc"
