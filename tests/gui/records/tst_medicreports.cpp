#include "EngineTest.h"
#include "MedicWindowFixture.h"
#include "ModalSteps.h"
#include "core/compliance/CERequirementStore.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/reports/TfrmStatusReportOptions.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using Button = DBNavigator::Button;

namespace {

// The texts of a page's items whose names start with `prefix`, in page order.
QStringList texts(const ReportPage &page, const QString &prefix)
{
    QStringList out;
    for (const ReportItem &item : page.items)
        if (item.name.startsWith(prefix))
            out.append(item.text());
    return out;
}

} // namespace

// The medic window's "Generate Status" and "Detail Report" buttons, from the
// click to what reaches the printer and the mail program.
class TestMedicReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void generateStatusPreviewsAndMailsTheShownMedic();
    void generateStatusWithoutEmailOnlyPrints();
    void detailReportOfTheShownMedic();
    void bothReportsCarryTheCELines();

private:
    std::unique_ptr<MedicWindowFixture> m_fx;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    CapturingPrinting m_printing;
    RecordingMailClient m_mail;
};

void TestMedicReports::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_fx = std::make_unique<MedicWindowFixture>(EngineTest::engine());
    const MedicFixture &db = m_fx->db;
    const int site = db.addSite("A");
    const int cpr = db.addCert("CPR", true), acls = db.addCert("ACLS", false);
    db.addMedic("M1", "Ann", "Adams", "ann@example.org");
    db.addMedic("M2", "Bob", "Brown");
    db.addMedic("M3", "Cy", "Cole");
    db.link("M1", site, true);
    db.link("M2", site, true);
    db.holds("M1", cpr, MedicWindowFixture::today);
    db.holds("M1", acls, MedicWindowFixture::today.addDays(40));
    db.holds("M2", acls, MedicWindowFixture::today.addDays(-3));
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(m_dir.filePath("logo.png")));
    m_ini->setCmpLogoFileName(m_dir.filePath("logo.png"));
    m_ini->setFirstName("Jo");
    m_ini->setLastName("Smith");
    m_printing.clear();
    m_mail.calls.clear();
    m_fx->context.setIni(*m_ini);
    m_fx->context.setPrinting(m_printing);
    m_fx->context.setMail(m_mail);
}

void TestMedicReports::cleanup()
{
    if (m_fx)
        QCOMPARE(m_fx->boxes.pendingAnswers(), 0);
    m_fx.reset();
}

void TestMedicReports::generateStatusPreviewsAndMailsTheShownMedic()
{
    ModalSteps modal(m_fx->boxes);
    QVERIFY(m_fx->open());
    QCOMPARE(m_fx->find<QLineEdit>("eMedicNumber")->text(), QString("M1"));
    bool shown = false;
    modal.onNextModal([&](QWidget *w) {
        shown = true;
        auto *options = qobject_cast<TfrmStatusReportOptions *>(w);
        QVERIFY(options);
        // The medic has an e-mail address: "Both" is offered and chosen.
        QCOMPARE(options->RadioGroup1Items->checkedId(), 2);
        options->ButtonGenerate->click();
        options->ButtonClose->click();
    });
    m_fx->find<QPushButton>("ButtonGenerateStatus")->click();
    QVERIFY(shown);
    QCOMPARE(m_fx->boxes.texts(), QStringList());

    QCOMPARE(m_printing.previewed.size(), 1);
    const ReportDocument doc = m_printing.previewed.first();
    QVERIFY(doc.pageCount() >= 1);
    QStringList certs;
    for (const ReportPage &page : doc.pages)
        certs += texts(page, "QRDBTextCertName");
    certs.sort();
    QCOMPARE(certs, (QStringList{"ACLS", "CPR"}));

    QCOMPARE(m_mail.calls.value(3), QStringLiteral("to ann@example.org"));
    QCOMPARE(m_mail.calls.value(4), QStringLiteral("subject Cert Status for [ M1] - Ann  Adams"));
    QVERIFY2(m_mail.calls.value(5).contains("CPR\t\t3/10/2026"), qPrintable(m_mail.calls.value(5)));
    QVERIFY(!m_mail.calls.value(5).contains("Brown"));
    QCOMPARE(m_mail.calls.mid(6), (QStringList{"display", "disconnect"}));

    // The second click brings the same dialog back without a new modal loop.
    m_printing.clear();
    m_mail.calls.clear();
    m_fx->find<QPushButton>("ButtonGenerateStatus")->click();
    auto *again = m_fx->window->findChild<TfrmStatusReportOptions *>();
    QVERIFY(again);
    QTRY_VERIFY(again->isVisible());
    again->RadioGroup1Items->button(0)->setChecked(true);
    again->ButtonGenerate->click();
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(m_mail.calls, QStringList());
    again->ButtonClose->click();
    QCOMPARE(m_fx->window->findChildren<TfrmStatusReportOptions *>().size(), 1);
}

void TestMedicReports::generateStatusWithoutEmailOnlyPrints()
{
    ModalSteps modal(m_fx->boxes);
    QVERIFY(m_fx->open());
    m_fx->press(Button::Next);
    QCOMPARE(m_fx->find<QLineEdit>("eMedicNumber")->text(), QString("M2"));
    bool shown = false;
    modal.onNextModal([&](QWidget *w) {
        shown = true;
        auto *options = qobject_cast<TfrmStatusReportOptions *>(w);
        QVERIFY(options);
        QVERIFY(!options->RadioGroup1Items->button(1)->isEnabled());
        QVERIFY(!options->RadioGroup1Items->button(2)->isEnabled());
        QCOMPARE(options->RadioGroup1Items->checkedId(), 0);
        options->ButtonGenerate->click();
        options->ButtonClose->click();
    });
    m_fx->find<QPushButton>("ButtonGenerateStatus")->click();
    QVERIFY(shown);
    QCOMPARE(m_fx->boxes.texts(), QStringList());
    QCOMPARE(m_printing.previewed.size(), 1);
    QStringList certs;
    for (const ReportPage &page : m_printing.previewed.first().pages)
        certs += texts(page, "QRDBTextCertName");
    QCOMPARE(certs, QStringList{"ACLS"});
    QCOMPARE(m_mail.calls, QStringList());
}

void TestMedicReports::detailReportOfTheShownMedic()
{
    QVERIFY(m_fx->open());
    m_fx->press(Button::Next);
    m_fx->find<QPushButton>("ButtonDetailReport")->click();
    QCOMPARE(m_fx->boxes.texts(), QStringList());
    QCOMPARE(m_printing.previewed.size(), 1);
    const ReportPage &page = m_printing.previewed.first().pages.value(0);
    QCOMPARE(page.firstNamed("QRLabelTitle")->text(), QStringLiteral("Detail Report"));
    QCOMPARE(texts(page, "QRDBTextBlock").mid(0, 2), (QStringList{"M2", "Bob  Brown"}));

    // The next medic holds no certification: the message and no preview.
    m_printing.clear();
    m_fx->press(Button::Next);
    QCOMPARE(m_fx->find<QLineEdit>("eMedicNumber")->text(), QString("M3"));
    m_fx->find<QPushButton>("ButtonDetailReport")->click();
    QCOMPARE(m_fx->boxes.texts(), QStringList{"No data satisfying your criteria."});
    QCOMPARE(m_printing.previewed.size(), 0);
}

void TestMedicReports::bothReportsCarryTheCELines()
{
    const MedicFixture &db = m_fx->db;
    const int acls = db.value("SELECT CertID FROM Certs WHERE CertName = 'ACLS'").toInt();
    const int national = db.addCategory("NREMT");
    db.addCeu("M1", db.addClass("Airway", national), national, 4, MedicWindowFixture::today.addDays(-20));
    QVERIFY(m_fx->open());
    // No requirement yet: no CE band.
    m_fx->find<QPushButton>("ButtonDetailReport")->click();
    QCOMPARE(m_printing.previewed.size(), 1);
    QVERIFY(texts(m_printing.previewed.first().pages.value(0), "QRMemoCE").isEmpty());

    CERequirement requirement;
    requirement.certId = acls;
    requirement.totalTenths = 100;
    requirement.parts = {{"National", 60, {national}}};
    QString error;
    QVERIFY2(CERequirementStore::save(db.db(), requirement, &error), qPrintable(error));
    const QStringList line{"ACLS: 4 of 10 h \u2014 National 4/6"};
    m_printing.clear();
    m_fx->find<QPushButton>("ButtonDetailReport")->click();
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(texts(m_printing.previewed.first().pages.value(0), "QRMemoCE"), line);

    m_printing.clear();
    ModalSteps modal(m_fx->boxes);
    modal.onNextModal([&](QWidget *w) {
        auto *options = qobject_cast<TfrmStatusReportOptions *>(w);
        QVERIFY(options);
        options->RadioGroup1Items->button(0)->click();
        options->ButtonGenerate->click();
        options->ButtonClose->click();
    });
    m_fx->find<QPushButton>("ButtonGenerateStatus")->click();
    QCOMPARE(m_fx->boxes.texts(), QStringList());
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(texts(m_printing.previewed.first().pages.value(0), "QRMemoCE"), line);
}

QTEST_MAIN(TestMedicReports)
#include "tst_medicreports.moc"
