#include "../../core/reminders/ReminderFixture.h"
#include "PdfPages.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/reports/CapturingPrinting.h"
#include "core/reports/TfrmFileReport.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/reports/TfrmReport.h"
#include "gui/reports/TfrmStatusReportOptions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
const QDate today(2026, 3, 10);
}

class TestTfrmReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsInterplay();
    void previewAllDefaults();
    void badRangeAndNoData();
    void missingLogoStillPreviews();
    void statusOptionsFollowTheEmail();
    void statusBoth();
    void detailReport();

private:
    TfrmReport *openWindow();

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<TDM> m_dm;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{QDateTime(today, QTime(14, 5))};
    ScriptedMessageBoxes m_boxes;
    CapturingPrinting m_printing;
    RecordingMailClient m_mail;
    AppContext m_context;
    std::unique_ptr<QMdiArea> m_area;
};

void TestTfrmReport::init()
{
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    m_dm = m_fx->openTdm();
    const int cpr = m_fx->addCert("CPR"), acls = m_fx->addCert("ACLS");
    const int north = m_fx->addSite("N", QVariant()), south = m_fx->addSite("S", QVariant());
    m_fx->addMedic("A1", "Ann", QVariant(), "Adams", "ann@example.org");
    m_fx->link("A1", north, true);
    m_fx->link("A1", south, false);
    m_fx->holds("A1", cpr, QDateTime(today, QTime(0, 0)));
    m_fx->holds("A1", acls, QDateTime(today.addDays(40), QTime(0, 0)));
    m_fx->addMedic("B1", "Bob", QVariant(), "Brown");
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    logo.save(m_dir.filePath("logo.png"));
    m_ini->setCmpLogoFileName(m_dir.filePath("logo.png"));
    m_ini->setFirstName("Jo");
    m_ini->setLastName("Smith");
    m_ini->setTitle("Coordinator");
    m_boxes.clear();
    m_printing.clear();
    m_mail.calls.clear();
    m_context = AppContext();
    m_context.setDm(*m_dm);
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setPrinting(m_printing);
    m_context.setMail(m_mail);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 700);
    m_area->show();
}

void TestTfrmReport::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_area.reset();
    m_dm.reset();
    m_fx.reset();
}

TfrmReport *TestTfrmReport::openWindow()
{
    auto *window = new TfrmReport(m_context);
    m_area->addSubWindow(window)->show();
    return window;
}

void TestTfrmReport::controlsInterplay()
{
    TfrmReport *w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Report"));
    QCOMPARE(w->cbCerts->itemText(0), QStringLiteral("<<all certs>>"));
    QCOMPARE(w->cbCerts->count(), 3);
    QCOMPARE(w->cbCerts->itemText(1), QStringLiteral("ACLS"));
    QVERIFY(!w->FromDateTimePicker->isEnabled() && !w->lblTo->isEnabled());
    w->rdoDatesItems->button(3)->click();
    QVERIFY(w->FromDateTimePicker->isEnabled() && w->ToDateTimePicker->isEnabled() && w->lblFrom->isEnabled());
    QCOMPARE(w->FromDateTimePicker->date(), today);
    w->rdoDatesItems->button(1)->click();
    QVERIFY(!w->FromDateTimePicker->isEnabled());
    // A choice made without a click (a key, a screen reader's action) follows the same rule.
    w->rdoDatesItems->button(3)->setChecked(true);
    QVERIFY(w->FromDateTimePicker->isEnabled() && w->lblTo->isEnabled());
    w->rdoDatesItems->button(0)->setChecked(true);
    QVERIFY(!w->FromDateTimePicker->isEnabled() && !w->lblTo->isEnabled());

    w->cbCerts->setCurrentIndex(2);
    QTest::keyClick(w->cbCerts->lineEdit(), Qt::Key_End);
    QTest::keyClicks(w->cbCerts->lineEdit(), "x");
    QVERIFY(!w->chkReqOnly->isEnabled());
    w->cbCerts->setCurrentIndex(0);
    QTest::keyClick(w->cbCerts->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(w->cbCerts->lineEdit(), ">");
    QVERIFY(w->chkReqOnly->isEnabled());

    w->cbCerts->setCurrentIndex(1);
    w->chkReqOnly->click();
    QCOMPARE(w->cbCerts->currentText(), QStringLiteral("<<all certs>>"));
    QVERIFY(!w->cbCerts->isEnabled());
    w->chkReqOnly->click();
    QVERIFY(w->cbCerts->isEnabled());
}

void TestTfrmReport::previewAllDefaults()
{
    TfrmReport *w = openWindow();
    w->btnPreview->click();
    QVERIFY(m_boxes.texts().isEmpty());
    QCOMPARE(m_printing.previewModes, QList<Printing::Preview>{Printing::Preview::Modal});
    const ReportDocument doc = m_printing.last();
    QCOMPARE(doc.pageCount(), 2); // one page per site
    QCOMPARE(doc.pages[0].firstNamed("QRDBTextSiteName")->text(), QStringLiteral("N station"));
    QCOMPARE(doc.pages[1].firstNamed("QRDBTextSiteName")->text(), QStringLiteral("S station"));
    QCOMPARE(doc.pages[0].itemsNamed("QRDBTextExp").first().text(), QStringLiteral("Current"));
    QCOMPARE(doc.pages[0].itemsNamed("QRDBTextExp").last().text(), QStringLiteral("Expired"));
    QVERIFY(doc.pages[0].firstNamed("QRImageLogo"));
    const QString pdf = m_dir.filePath("report.pdf");
    QVERIFY(m_printing.saveAsPdf(doc, pdf));
    QCOMPARE(pdfPages(pdf), 2);
    if (qEnvironmentVariableIsSet("VANTREL_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VANTREL_KEEP_PDF") + "/certifications.pdf");
}

void TestTfrmReport::badRangeAndNoData()
{
    TfrmReport *w = openWindow();
    w->rdoDatesItems->button(3)->click();
    w->FromDateTimePicker->setDate(today.addDays(1));
    w->btnPreview->click();
    QCOMPARE(m_boxes.texts(), QStringList{"Bad Date Range. From date should be before to date."});
    QVERIFY(m_printing.previewed.isEmpty());

    m_boxes.clear();
    w->FromDateTimePicker->setDate(today);
    w->ToDateTimePicker->setDate(today);
    w->btnPreview->click();
    QVERIFY(m_boxes.texts().isEmpty());
    QCOMPARE(m_printing.last().pages[0].itemsNamed("QRDBTextCertName").size(), 1);

    w->rdoDatesItems->button(0)->click();
    w->cbCerts->setEditText("O'Neil");
    w->btnPreview->click();
    QCOMPARE(m_boxes.texts(), QStringList{"No data satisfying your criteria."});
}

void TestTfrmReport::missingLogoStillPreviews()
{
    m_ini->setCmpLogoFileName(m_dir.filePath("none.bmp"));
    openWindow()->btnPreview->click();
    QCOMPARE(m_boxes.texts(), QStringList{"Error loading Company Logo file."});
    QCOMPARE(m_printing.previewed.size(), 1);
    QVERIFY(!m_printing.last().pages[0].firstNamed("QRImageLogo"));
}

void TestTfrmReport::statusOptionsFollowTheEmail()
{
    QString email;
    TfrmStatusReportOptions dialog(
        m_context, [] { return QStringLiteral("A1"); }, [&email] { return email; });
    dialog.show();
    QVERIFY(!dialog.RadioGroup1Items->button(1)->isEnabled());
    QCOMPARE(dialog.RadioGroup1Items->checkedId(), 0);
    dialog.hide();
    email = "ann@example.org";
    dialog.show();
    QVERIFY(dialog.RadioGroup1Items->button(2)->isEnabled());
    QCOMPARE(dialog.RadioGroup1Items->checkedId(), 2);
}

void TestTfrmReport::statusBoth()
{
    TfrmStatusReportOptions dialog(
        m_context, [] { return QStringLiteral("A1"); }, [] { return QStringLiteral("ann@example.org"); });
    dialog.show();
    dialog.ButtonGenerate->click();
    QVERIFY(m_boxes.texts().isEmpty());
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(m_printing.last().pageCount(), 2);
    QCOMPARE(m_mail.calls.value(3), QStringLiteral("to ann@example.org"));
    QCOMPARE(m_mail.calls.value(4), QStringLiteral("subject Cert Status for [ A1] - Ann  Adams"));
    QVERIFY(m_mail.calls.value(5).contains("CPR\t\t3/10/2026\t\t        \t\tExpired\r\n"));
    QCOMPARE(m_mail.calls.mid(6), (QStringList{"display", "disconnect"}));

    // A medic with no certifications: no preview, an e-mail with only the frame.
    m_printing.clear();
    m_mail.calls.clear();
    TfrmStatusReportOptions none(
        m_context, [] { return QStringLiteral("B1"); }, [] { return QStringLiteral("bob@example.org"); });
    none.show();
    none.ButtonGenerate->click();
    QCOMPARE(m_boxes.texts(), QStringList{"No data satisfying your criteria."});
    QCOMPARE(m_mail.calls.value(4), QStringLiteral("subject Cert Status for [ ] - "));
}

void TestTfrmReport::detailReport()
{
    TfrmFileReport report;
    QVERIFY(report.preview(m_context, "A1"));
    const ReportDocument doc = m_printing.last();
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pages[0].firstNamed("QRLabelTitle")->text(), QStringLiteral("Detail Report"));
    QStringList values;
    for (const ReportItem &item : doc.pages[0].items)
        if (item.name.startsWith("QRDBTextBlock"))
            values.append(item.text());
    QCOMPARE(values.mid(0, 2), (QStringList{"A1", "Ann  Adams"}));
    QVERIFY(values.contains("Springfield, IL  62701"));
    QVERIFY(values.contains("Per Diem"));
    QVERIFY(!report.preview(m_context, "B1"));
    QCOMPARE(m_boxes.texts(), QStringList{"No data satisfying your criteria."});
    const QString pdf = m_dir.filePath("detail.pdf");
    QVERIFY(m_printing.saveAsPdf(doc, pdf));
    if (qEnvironmentVariableIsSet("VANTREL_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VANTREL_KEEP_PDF") + "/detail.pdf");
}

QTEST_MAIN(TestTfrmReport)
#include "tst_tfrmreport.moc"
