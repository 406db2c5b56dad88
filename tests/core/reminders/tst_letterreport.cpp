#include "core/reminders/LetterReport.h"
#include "core/reports/ReportRenderer.h"
#include "core/reports/TextMeasure.h"

#include "PdfPages.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestLetterReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void oneMedicGivesAMedicAndASupervisorLetter();
    void medicWithoutMainSite();
    void multiLineMessagePushesBandsDown();
    void listRowsStayLevelWithTheirDates();
    void longNamesWrapInsideTheirColumn();
    void listColumnsFromCategoryText_data();
    void listColumnsFromCategoryText();
    void everyRowStartsItsOwnPages();
    void logoLoading();
    void logoWithoutFolderIsReadFromTheCurrentFolder();
    void writesAPdfPerPage();
    void letterFontHasTimesNewRomanMetrics();
    void pdfHoldsTheLogoAsLoaded();

private:
    double m_line = 0;
    LetterTexts m_texts;
};

namespace {

const QString CrLf = QStringLiteral("\r\n");

ReminderRow medicRow()
{
    return {.medicNum = "1001",
            .firstName = "John",
            .fullName = "John Q Smith",
            .address = "12 Elm Street",
            .city = "Springfield",
            .state = "IL",
            .zip = "62701",
            .site = "3",
            .siteName = "North Station",
            .siteAddress = "1 Station Road",
            .siteCity = "Springfield",
            .siteState = "IL",
            .siteZip = "62702",
            .supervisorFirst = "Jane",
            .supervisorName = "Boss",
            .supervisorEmail = "jane@example.org",
            .certOD = "CPR\t\t1/10/2026\r\n",
            .cert60 = "ACLS\t\t3/1/2026\r\n"};
}

const ReportItem &item(const ReportPage &page, const QString &name)
{
    const ReportItem *found = page.firstNamed(name);
    if (!found)
        qFatal("no item %s on the page", qPrintable(name));
    return *found;
}

double top(const ReportPage &page, const QString &name)
{
    return item(page, name).box.top();
}

QStringList bandsOf(const ReportPage &page)
{
    QStringList bands;
    for (const auto &i : page.items) {
        if (!bands.contains(i.band))
            bands.append(i.band);
    }
    return bands;
}

} // namespace

void TestLetterReport::init()
{
    m_line = TextMeasure().lineHeight(reportFont(QStringLiteral("Times New Roman"), 10));
    m_texts = LetterTexts();
    m_texts.medicOverDue = QStringLiteral("Your following certifications are overdue:");
    m_texts.medic30 = QStringLiteral("M30");
    m_texts.medic60 = QStringLiteral("These expire within 60 days:");
    m_texts.medic90 = QStringLiteral("M90");
    m_texts.medicSalutation = QStringLiteral("Sincerely,");
    m_texts.supervisorOverDue = QStringLiteral("overdue with:");
    m_texts.supervisor30 = QStringLiteral("S30");
    m_texts.supervisor60 = QStringLiteral("due within 60 days with:");
    m_texts.supervisor90 = QStringLiteral("S90");
    m_texts.supervisorSalutation = QStringLiteral("Regards,");
    m_texts.userFullName = QStringLiteral("Mary T. Office");
    m_texts.userTitle = QStringLiteral("Training Coordinator");
    m_texts.logoFileName = QStringLiteral(VANTREL_FIXTURES "/reports/logo.png");
    m_texts.today = QDate(2026, 1, 15);
}

void TestLetterReport::oneMedicGivesAMedicAndASupervisorLetter()
{
    LetterReport report;
    QCOMPARE(report.prepare(m_texts), QString());
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow()});

    QCOMPARE(doc.title, QStringLiteral("Reminders"));
    QCOMPARE(doc.pageSize.id(), QPageSize::Letter);
    QCOMPARE(doc.orientation, QPageLayout::Portrait);
    QCOMPARE(doc.margins, QMarginsF(12.7, 3.3, 12.7, 3.3));
    QCOMPARE(doc.previewSize, QSize(831, 625));
    QCOMPARE(doc.pageCount(), 2);

    const ReportPage &medic = doc.pages[0];
    const ReportPage &supervisor = doc.pages[1];
    QCOMPARE(bandsOf(medic), (QStringList{"ChildBandMTitle", "ChildBandMOD", "ChildBandMODD", "ChildBandM60",
                                          "ChildBandM60D", "ChildBandMSalut", "ChildBandMSignature"}));
    QCOMPARE(bandsOf(supervisor), (QStringList{"ChildBandSTitle", "ChildBandSOD", "ChildBandSODD", "ChildBandS60",
                                               "ChildBandS60D", "ChildSSalut", "ChildBandSSignature"}));

    // Medic letter, positions from the paper's corner: margins 12.7 left, 3.3 top.
    const ReportItem &logo = item(medic, QStringLiteral("QRImage1"));
    QCOMPARE(logo.box.topLeft(), QPointF(12.7, 3.3));
    const ReportItem &address = item(medic, QStringLiteral("QRExprMemoMTitle"));
    QCOMPARE(address.box.topLeft(), QPointF(12.7, 3.3 + 33.2));
    QCOMPARE(address.lines, (QStringList{"John Q Smith", "12 Elm Street", "Springfield, IL 62701", "",
                                         "Medic Number 1001.", "", "", "Dear John:", "", "Our records show:"}));

    const double od = 3.3 + 39.5 + 9 * m_line; // the title band grew by nine lines
    QCOMPARE(top(medic, QStringLiteral("QRLabelMMSGOD")), od);
    QCOMPARE(item(medic, QStringLiteral("QRLabelMMSGOD")).text(), m_texts.medicOverDue);
    const double odd = od + 4.6;
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODCertHeading")).box.topLeft(), QPointF(12.7 + 21.2, odd));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODCertHeading")).text(), QStringLiteral("Cert"));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODExpireHeading")).box.topLeft(), QPointF(12.7 + 46.6, odd));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODExpireHeading")).text(), QStringLiteral("Expires"));
    const ReportItem &rule = item(medic, QStringLiteral("ChildBandMODDRule"));
    QCOMPARE(rule.kind, ReportItem::Kind::Line);
    QCOMPARE(rule.box, QRectF(12.7 + 21.2, odd + 3.7 + 1.2, 48.9, 0));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODCert")).box.topLeft(), QPointF(12.7 + 21.2, odd + 5.3));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODCert")).text(), QStringLiteral("CPR"));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODExpire")).box.topLeft(), QPointF(12.7 + 46.6, odd + 5.3));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMODExpire")).text(), QStringLiteral("1/10/2026"));

    const double m60 = odd + 10.6; // the 30 days part takes no room
    QCOMPARE(top(medic, QStringLiteral("QRLabelMMSG60")), m60);
    QCOMPARE(item(medic, QStringLiteral("QRLabelMMSG60")).text(), m_texts.medic60);
    QCOMPARE(top(medic, QStringLiteral("QRLabelM60Cert")), m60 + 5.3 + 5.3);
    QCOMPARE(item(medic, QStringLiteral("QRLabelM60Cert")).text(), QStringLiteral("ACLS"));
    QCOMPARE(item(medic, QStringLiteral("QRLabelM60Expire")).text(), QStringLiteral("3/1/2026"));

    const double salut = m60 + 5.3 + 10.6;
    QCOMPARE(top(medic, QStringLiteral("QRExprMNotice")), salut);
    QCOMPARE(item(medic, QStringLiteral("QRExprMNotice")).text(),
             QStringLiteral("A notice has been set to Jane Boss."));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMSalutation")).box.topLeft(), QPointF(12.7, salut + 4.2));
    QCOMPARE(item(medic, QStringLiteral("QRLabelMSalutation")).text(), QStringLiteral("Sincerely,"));
    const double signature = salut + 9.9;
    QCOMPARE(top(medic, QStringLiteral("QRLabelMOperator")), signature + 15.9);
    QCOMPARE(item(medic, QStringLiteral("QRLabelMOperator")).text(), QStringLiteral("Mary T. Office"));
    QCOMPARE(top(medic, QStringLiteral("QRLabelMOperatorTitle")), signature + 21.2);
    QCOMPARE(item(medic, QStringLiteral("QRLabelMOperatorTitle")).text(), QStringLiteral("Training Coordinator"));

    for (const auto &i : medic.items) {
        if (i.kind == ReportItem::Kind::Text) {
            QCOMPARE(i.font.pointSizeF(), 10.0);
            QVERIFY2(QStringList({"Times New Roman", "Liberation Serif"}).contains(QFontInfo(i.font).family()),
                     qPrintable(QFontInfo(i.font).family()));
        }
    }

    // Supervisor letter: the same categories under the supervisor messages.
    QCOMPARE(item(supervisor, QStringLiteral("QRImage2")).box.topLeft(), QPointF(12.7, 3.3));
    QCOMPARE(item(supervisor, QStringLiteral("QRExprMemoSTitle")).lines,
             (QStringList{"Jane Boss", "North Station", "1 Station Road", "Springfield, IL 62702", "", "",
                          "Dear Jane:", "", "Our records show John Q Smith, Medic Number: 1001 is", ""}));
    const double sod = 3.3 + 39.5 + 9 * m_line;
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSMSGOD")), sod);
    QCOMPARE(item(supervisor, QStringLiteral("QRLabelSMSGOD")).text(), m_texts.supervisorOverDue);
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSODCert")), sod + 5.3 + 5.3);
    QCOMPARE(item(supervisor, QStringLiteral("QRLabelSODCert")).text(), QStringLiteral("CPR"));
    const double s60 = sod + 5.3 + 10.6;
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSMSG60")), s60);
    QCOMPARE(item(supervisor, QStringLiteral("QRLabelS60Expire")).text(), QStringLiteral("3/1/2026"));
    const double ssalut = s60 + 5.3 + 10.6;
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSSalutation")), ssalut);
    QCOMPARE(item(supervisor, QStringLiteral("QRLabelSSalutation")).text(), QStringLiteral("Regards,"));
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSOperator")), ssalut + 4.6 + 15.9);
    QCOMPARE(top(supervisor, QStringLiteral("QRLabelSOperatorTitle")), ssalut + 4.6 + 21.2);
}

void TestLetterReport::medicWithoutMainSite()
{
    ReminderRow row = medicRow();
    for (const ReminderRow::Field field :
         {&ReminderRow::supervisorFirst, &ReminderRow::supervisorName, &ReminderRow::site, &ReminderRow::siteName,
          &ReminderRow::siteAddress, &ReminderRow::siteCity, &ReminderRow::siteState, &ReminderRow::siteZip,
          &ReminderRow::supervisorEmail})
        (row.*field).clear();
    LetterReport report;
    report.prepare(m_texts);
    const ReportDocument doc = report.layout(QList<ReminderRow>{row});

    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(item(doc.pages[0], QStringLiteral("QRExprMNotice")).text(), QStringLiteral("A notice has been set to  ."));
    QCOMPARE(item(doc.pages[1], QStringLiteral("QRExprMemoSTitle")).lines,
             (QStringList{" ", "", "", ",  ", "", "", "Dear :", "",
                          "Our records show John Q Smith, Medic Number: 1001 is", ""}));
}

void TestLetterReport::multiLineMessagePushesBandsDown()
{
    m_texts.medicOverDue
        = QStringLiteral("First line") + CrLf + QStringLiteral("Second line") + CrLf + QStringLiteral("Third line");
    LetterReport report;
    report.prepare(m_texts);
    const ReportPage page = report.layout(QList<ReminderRow>{medicRow()}).pages[0];

    const ReportItem &msg = item(page, QStringLiteral("QRLabelMMSGOD"));
    QCOMPARE(msg.lines, (QStringList{"First line", "Second line", "Third line"}));
    QCOMPARE(msg.box.height(), 3 * m_line);
    const double odd = msg.box.top() + 4.6 + 2 * m_line;
    QCOMPARE(top(page, QStringLiteral("QRLabelMODCertHeading")), odd);
    QCOMPARE(top(page, QStringLiteral("QRLabelMMSG60")), odd + 10.6);
}

void TestLetterReport::listRowsStayLevelWithTheirDates()
{
    ReminderRow row = medicRow();
    row.certOD = QStringLiteral("ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026\r\nPALS\t\t1/9/2026\r\n");
    LetterReport report;
    report.prepare(m_texts);
    const ReportPage page = report.layout(QList<ReminderRow>{row}).pages[0];

    const ReportItem &names = item(page, QStringLiteral("QRLabelMODCert"));
    const ReportItem &dates = item(page, QStringLiteral("QRLabelMODExpire"));
    QCOMPARE(names.lines, (QStringList{"ACLS", "CPR", "PALS"}));
    QCOMPARE(dates.lines, (QStringList{"1/2/2026", "1/5/2026", "1/9/2026"}));
    QCOMPARE(names.box.top(), dates.box.top());
    QCOMPARE(names.lineHeight, dates.lineHeight);
    QCOMPARE(top(page, QStringLiteral("QRLabelMMSG60")),
             top(page, QStringLiteral("QRLabelMODCertHeading")) + 10.6 + 2 * m_line);
}

void TestLetterReport::longNamesWrapInsideTheirColumn()
{
    const QStringList names
        = {"Advanced Cardiovascular Life Support", "Pediatric Advanced Life Support", "EMT-Paramedic (NRP)", "CPR"};
    const QStringList dates = {"1/2/2026", "1/5/2026", "1/9/2026", "12/28/2025"};
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i)
        text += names[i] + QStringLiteral("\t\t") + dates[i] + CrLf;
    ReminderRow row = medicRow();
    row.certOD = text;
    LetterReport report;
    report.prepare(m_texts);
    const ReportDocument doc = report.layout(QList<ReminderRow>{row});
    QCOMPARE(doc.pageCount(), 2);

    TextMeasure measure;
    for (const QString who : {"M", "S"}) {
        const ReportPage &page = doc.pages[who == "M" ? 0 : 1];
        const ReportItem &nameItem = item(page, "QRLabel" + who + "ODCert");
        const ReportItem &dateItem = item(page, "QRLabel" + who + "ODExpire");
        // No name reaches into the dates' column, neither by its box nor by its ink.
        QVERIFY(!nameItem.box.intersects(dateItem.box));
        for (const QString &line : nameItem.lines)
            QVERIFY2(nameItem.box.left() + measure.width(line, nameItem.font) < dateItem.box.left(), qPrintable(line));

        // Names in order, each date on the first line of its name.
        QCOMPARE(nameItem.box.top(), dateItem.box.top());
        QCOMPARE(nameItem.lineHeight, dateItem.lineHeight);
        QCOMPARE(dateItem.lines.size(), nameItem.lines.size());
        QVERIFY(nameItem.lines.size() > names.size() + 2);
        qsizetype line = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(dateItem.lines[line], dates[i]);
            QString joined;
            do {
                joined += nameItem.lines[line] + QLatin1Char(' ');
                ++line;
            } while (line < dateItem.lines.size() && dateItem.lines[line].isEmpty());
            // Lines broke at a blank (which no line keeps) or after a hyphen.
            QCOMPARE(joined.replace(QStringLiteral("- "), QStringLiteral("-")).trimmed(), names[i]);
        }
        QCOMPARE(line, nameItem.lines.size());

        // The band grew by the names' further lines; the next category moved down with it.
        const double extra = double(nameItem.lines.size() - 1) * m_line;
        QCOMPARE(top(page, "QRLabel" + who + "MSG60"), top(page, "QRLabel" + who + "ODCertHeading") + 10.6 + extra);
        QCOMPARE(top(page, "QRLabel" + who + "60Cert"), top(page, "QRLabel" + who + "MSG60") + 5.3 + 5.3);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long names.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(doc, file, &error), qPrintable(error));
    QCOMPARE(pdfPages(file), 2);
}

void TestLetterReport::listColumnsFromCategoryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("dates");
    QTest::newRow("one line") << "CPR\t\t1/10/2026\r\n"
                              << "CPR"
                              << "1/10/2026";
    QTest::newRow("two lines") << "ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026\r\n"
                               << "ACLS\r\nCPR"
                               << "1/2/2026\r\n1/5/2026";
    QTest::newRow("no final break") << "ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026"
                                    << "ACLS\r\nCPR"
                                    << "1/2/2026\r\n1/5/2026";
    QTest::newRow("date with time") << "CPR\t\t1/10/2026 10:30:00 AM\r\n"
                                    << "CPR"
                                    << "1/10/2026 10:30:00 AM";
    QTest::newRow("name with blanks") << "Basic Life Support\t\t2/3/2026\r\n"
                                      << "Basic Life Support"
                                      << "2/3/2026";
    QTest::newRow("line without TAB") << "odd line\r\n"
                                      << "odd line"
                                      << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestLetterReport::listColumnsFromCategoryText()
{
    QFETCH(QString, text);
    QFETCH(QString, names);
    QFETCH(QString, dates);
    QCOMPARE(LetterReport::certNames(text), names);
    QCOMPARE(LetterReport::expiryDates(text), dates);
}

void TestLetterReport::everyRowStartsItsOwnPages()
{
    ReminderRow second = medicRow();
    second.fullName = QStringLiteral("Ann Other");
    second.certOD.clear();
    second.cert60.clear();
    second.cert90 = QStringLiteral("PALS\t\t4/1/2026\r\n");
    LetterReport report;
    report.prepare(m_texts);
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow(), second});

    QCOMPARE(doc.pageCount(), 4);
    const QStringList firstLines = {"John Q Smith", "Jane Boss", "Ann Other", "Jane Boss"};
    for (int p = 0; p < 4; ++p) {
        const QString memo = p % 2 == 0 ? QStringLiteral("QRExprMemoMTitle") : QStringLiteral("QRExprMemoSTitle");
        QCOMPARE(item(doc.pages[p], memo).box.top(), 3.3 + 33.2);
        QCOMPARE(item(doc.pages[p], memo).lines.first(), firstLines[p]);
    }
    QCOMPARE(bandsOf(doc.pages[2]), (QStringList{"ChildBandMTitle", "ChildBandM90", "ChildBandM90D", "ChildBandMSalut",
                                                 "ChildBandMSignature"}));
    QCOMPARE(top(doc.pages[2], QStringLiteral("QRLabelMMSG90")), 3.3 + 39.5 + 9 * m_line);
}

void TestLetterReport::logoLoading()
{
    LetterReport report;
    const QString missing = QStringLiteral(VANTREL_FIXTURES "/reports/no such logo.bmp");
    m_texts.logoFileName = missing;
    QCOMPARE(report.prepare(m_texts), QStringLiteral("Can not load company's logo from ") + missing);
    QVERIFY(report.logo().isNull());
    QVERIFY(!report.layout(QList<ReminderRow>{medicRow()}).pages[0].firstNamed(QStringLiteral("QRImage1")));

    m_texts.logoFileName = QStringLiteral(VANTREL_FIXTURES "/reports/logo.png");
    QCOMPARE(report.prepare(m_texts), QString());
    QCOMPARE(report.logo().size(), QSize(120, 60));

    // A later failure keeps the picture of the earlier run; the texts still change.
    const QString notAPicture = QStringLiteral(VANTREL_FIXTURES "/reports/notapicture.bmp");
    m_texts.logoFileName = notAPicture;
    m_texts.userFullName = QStringLiteral("New Name");
    QCOMPARE(report.prepare(m_texts), QStringLiteral("Can not load company's logo from ") + notAPicture);
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow()});
    for (const auto &[page, name] : {std::pair{0, "QRImage1"}, std::pair{1, "QRImage2"}}) {
        const ReportItem &logo = item(doc.pages[page], QLatin1String(name));
        QCOMPARE(logo.image.size(), QSize(120, 60));
        // Drawn at its own size (96 dpi), not stretched to the 63.5 x 31.75 mm box.
        QCOMPARE(logo.box, QRectF(12.7, 3.3, 31.75, 15.875));
    }
    QCOMPARE(item(doc.pages[0], QStringLiteral("QRLabelMOperator")).text(), QStringLiteral("New Name"));
}

void TestLetterReport::logoWithoutFolderIsReadFromTheCurrentFolder()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_FIXTURES "/../../resources/nologo.bmp"), dir.filePath("nologo.bmp")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    m_texts.logoFileName = QStringLiteral("nologo.bmp");
    LetterReport report;
    const QString message = report.prepare(m_texts);
    QDir::setCurrent(previous);
    QCOMPARE(message, QString());
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow()});
    QCOMPARE(item(doc.pages[0], QStringLiteral("QRImage1")).box, QRectF(12.7, 3.3, 63.5, 31.75));
}

void TestLetterReport::writesAPdfPerPage()
{
    LetterReport report;
    report.prepare(m_texts);
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow(), medicRow(), medicRow()});
    QCOMPARE(doc.pageCount(), 6);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(doc, file, &error), qPrintable(error));
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(pdfPages(file), 6);
}

void TestLetterReport::letterFontHasTimesNewRomanMetrics()
{
    LetterReport report;
    report.prepare(m_texts);
    const ReportDocument doc = report.layout(QList<ReminderRow>{medicRow()});
    const ReportItem &text = item(doc.pages[0], QStringLiteral("QRLabelMMSGOD"));
    // Whatever family stands in for Times New Roman here, its glyphs must be as wide
    // as Times New Roman's, or the letters wrap and fill differently.
    QRawFont font = QRawFont::fromFont(text.font);
    QVERIFY(font.isValid());
    font.setPixelSize(font.unitsPerEm());
    QCOMPARE(font.unitsPerEm(), 2048.0);
    QCOMPARE(font.ascent(), 1825.0);
    QCOMPARE(font.descent(), 443.0);
    const QString sample = QStringLiteral("HeWo 1/,");
    QList<double> advances;
    for (const QPointF &advance : font.advancesForGlyphIndexes(font.glyphIndexesForString(sample)))
        advances.append(advance.x());
    QCOMPARE(advances, (QList<double>{1479, 909, 1933, 1024, 512, 1024, 569, 512}));
}

void TestLetterReport::pdfHoldsTheLogoAsLoaded()
{
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    QVERIFY2(!pdfimages.isEmpty(), "pdfimages (poppler-utils) is needed");
    LetterReport report;
    report.prepare(m_texts);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    QVERIFY(ReportRenderer::writePdf(report.layout(QList<ReminderRow>{medicRow()}), file));

    QProcess extract;
    extract.start(pdfimages, {QStringLiteral("-png"), file, dir.filePath(QStringLiteral("logo"))});
    QVERIFY(extract.waitForFinished());
    QCOMPARE(extract.exitCode(), 0);
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("logo-*.png")});
    QCOMPARE(images.size(), 2); // one on each letter
    const QImage logo = report.logo().convertToFormat(QImage::Format_RGB32);
    for (const QString &name : images) {
        QImage extracted = QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32);
        extracted.setColorSpace(logo.colorSpace()); // pdfimages writes none; only the pixels count
        QCOMPARE(extracted, logo);
    }
}

QTEST_MAIN(TestLetterReport)
#include "tst_letterreport.moc"
