#include "../reminders/ReminderFixture.h"
#include "EngineTest.h"
#include "core/reports/ReportSql.h"
#include "core/reports/TfrmRptMedics.h"
#include "core/reports/VariantRows.h"

#include <QTest>

#include <memory>

using ReportSql::Criteria;
using ReportSql::Dates;

namespace {
const QDate today(2026, 3, 10);

QDateTime at(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

// "site|medic|cert|Exp|Req" per row.
QStringList summary(const VariantRows &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList parts;
        for (const char *f : {"SiteName", "MedicNum", "CertName", "Exp", "Req"})
            parts.append(rows.value(r, QLatin1String(f)).toString());
        out.append(parts.join(QLatin1Char('|')));
    }
    return out;
}
} // namespace

class TestCertReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }

    void whereTexts_data();
    void whereTexts();
    void rows_data();
    void rows();
    void oneMedic();
    void pageModel();
    void medicContinuedOnNextPage();

private:
    VariantRows load(const ReportSql::Where &where);
    void fill();

    std::unique_ptr<ReminderFixture> m_db;
};

void TestCertReport::whereTexts_data()
{
    QTest::addColumn<int>("dates");
    QTest::addColumn<QString>("cert");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("refused");

    const QDate d1(2026, 1, 1), d2(2026, 2, 1);
    QTest::newRow("all defaults") << int(Dates::All) << ReportSql::AllCerts << false << d1 << d1 << QString()
                                  << QVariantMap() << false;
    QTest::newRow("required, prior to today") << int(Dates::PriorToToday) << ReportSql::AllCerts << true << d1 << d1
                                              << " WHERE Certs.Required = :required AND MedicXCert.Expires <= :today"
                                              << QVariantMap{{"required", true}} << false;
    QTest::newRow("certification, after today") << int(Dates::AfterToday) << "O'Neil" << false << d1 << d1
                                                << " WHERE  Certs.CertName = :certName  AND MedicXCert.Expires > :today"
                                                << QVariantMap{{"certName", "O'Neil"}} << false;
    QTest::newRow("required wins over the name")
        << int(Dates::All) << "CPR" << true << d1 << d1 << " WHERE Certs.Required = :required"
        << QVariantMap{{"required", true}} << false;
    QTest::newRow("same-day range") << int(Dates::Range) << ReportSql::AllCerts << false << d1 << d1
                                    << " WHERE MedicXCert.Expires >= :fromDate AND MedicXCert.Expires <= :toDate"
                                    << QVariantMap{{"fromDate", at(d1)}, {"toDate", at(d1)}} << false;
    QTest::newRow("reversed range") << int(Dates::Range) << ReportSql::AllCerts << false << d2 << d1
                                    << " WHERE MedicXCert.Expires >= :fromDate AND MedicXCert.Expires <= :toDate"
                                    << QVariantMap{{"fromDate", at(d2)}, {"toDate", at(d1)}} << true;
    QTest::newRow("unknown date item") << int(Dates::Unknown) << ReportSql::AllCerts << false << d1 << d1 << QString()
                                       << QVariantMap() << false;
}

void TestCertReport::whereTexts()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(int, dates);
    QFETCH(QString, cert);
    QFETCH(bool, required);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const ReportSql::Where where = ReportSql::build(Criteria{Dates(dates), cert, required, from, to});
    QTEST(where.text, "text");
    QTEST(where.params, "params");
    QTEST(where.refused, "refused");
    QCOMPARE(where.unknownDate, Dates(dates) == Dates::Unknown);
}

void TestCertReport::fill()
{
    m_db = std::make_unique<ReminderFixture>(EngineTest::engine());
    const int cpr = m_db->addCert("CPR");
    const int acls = m_db->addCert("ACLS");
    const int odd = m_db->addCert("O'Neil");
    m_db->run("UPDATE Certs SET Required = ? WHERE CertID = ?", {m_db->dialect().toDb(true, FieldKind::YesNo), acls});
    const int alpha = m_db->addSite("A", QVariant());
    const int beta = m_db->addSite("B", QVariant());
    m_db->addMedic("M1", "Ann", QVariant(), "Adams");
    m_db->link("M1", alpha, true);
    m_db->link("M1", beta, false);
    m_db->holds("M1", cpr, at(today));
    m_db->holds("M1", acls, at(today.addDays(1)));
    m_db->addMedic("M2", "Bob", "Q", "Brown");
    m_db->holds("M2", cpr, at(today.addDays(-30)));
    m_db->holds("M2", odd, at(today.addDays(300)));
    m_db->addMedic("M3", "Cy", QVariant(), "Clark");
}

VariantRows TestCertReport::load(const ReportSql::Where &where)
{
    VariantRows rows;
    QString error;
    if (!ReportSql::load(m_db->db(), ReportSql::reportQuery(where.text), ReportSql::bindings(where, today), &rows,
                         &error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return rows;
}

void TestCertReport::rows_data()
{
    QTest::addColumn<int>("dates");
    QTest::addColumn<QString>("cert");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QStringList>("expected");
    const QString req = QStringLiteral("Required");
    const QString none = QStringLiteral("        ");
    QTest::newRow("all defaults") << int(Dates::All) << ReportSql::AllCerts << false
                                  << QStringList{
                                         "|M2|CPR|Expired|" + none,          "|M2|O'Neil|Current|" + none,
                                         "A station|M1|ACLS|Current|" + req, "A station|M1|CPR|Expired|" + none,
                                         "B station|M1|ACLS|Current|" + req, "B station|M1|CPR|Expired|" + none};
    QTest::newRow("required, prior to today")
        << int(Dates::PriorToToday) << ReportSql::AllCerts << true << QStringList();
    QTest::newRow("prior to today takes today")
        << int(Dates::PriorToToday) << ReportSql::AllCerts << false
        << QStringList{"|M2|CPR|Expired|" + none, "A station|M1|CPR|Expired|" + none,
                       "B station|M1|CPR|Expired|" + none};
    QTest::newRow("CPR after today") << int(Dates::AfterToday) << "CPR" << false << QStringList();
    QTest::newRow("a name with an apostrophe")
        << int(Dates::AfterToday) << "O'Neil" << false << QStringList{"|M2|O'Neil|Current|" + none};
    QTest::newRow("required only") << int(Dates::All) << ReportSql::AllCerts << true
                                   << QStringList{"A station|M1|ACLS|Current|" + req,
                                                  "B station|M1|ACLS|Current|" + req};
}

void TestCertReport::rows()
{
    QFETCH(int, dates);
    QFETCH(QString, cert);
    QFETCH(bool, required);
    fill();
    const VariantRows rows = load(ReportSql::build(Criteria{Dates(dates), cert, required, {}, {}}));
    QTEST(summary(rows), "expected");
    if (rows.rowCount() > 0 && Dates(dates) == Dates::All && !required) {
        QCOMPARE(rows.value(0, "FullName").toString(), QStringLiteral("Bob Q Brown"));
        QCOMPARE(rows.value(2, "FullName").toString(), QStringLiteral("Ann  Adams"));
        QCOMPARE(rows.value(2, "Expires").toDateTime(), at(today.addDays(1)));
    }
}

void TestCertReport::oneMedic()
{
    fill();
    QCOMPARE(summary(load(ReportSql::oneMedic("M2"))),
             (QStringList{"|M2|CPR|Expired|        ", "|M2|O'Neil|Current|        "}));
    QCOMPARE(load(ReportSql::oneMedic("M\"3")).rowCount(), 0);
}

void TestCertReport::pageModel()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    VariantRows rows;
    const auto add = [&rows](const QString &site, const QString &medic, const QString &cert) {
        rows.append({{"SiteName", site},
                     {"MedicNum", medic},
                     {"CertName", cert},
                     {"Expires", at(today)},
                     {"Exp", "Expired"},
                     {"Req", "Required"},
                     {"FullName", "Ann  Adams"}});
    };
    add(QString(), "M0", "CPR");
    add("Alpha", "M1", "ACLS");
    add("Alpha", "M1", "CPR");
    add("Beta", "M1", "ACLS");
    TfrmRptMedics report;
    const ReportDocument doc = report.layout(rows, QDateTime(today, QTime(14, 5, 9)));
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.previewSize, QSize(825, 625));
    const ReportPage &first = doc.pages[0];
    QCOMPARE(first.firstNamed("QRLabelTitle")->text(), QStringLiteral("Certifications"));
    QCOMPARE(first.firstNamed("QRLabelTitle")->font.pointSizeF(), 20.0);
    QCOMPARE(first.firstNamed("QRLabelTitle")->color, QColor(0, 0, 128));
    // The first site follows the page header: 12.7 mm margin + 34.1 mm header.
    QCOMPARE(first.firstNamed("QRLabelSite")->box.top(), 12.7 + 34.1);
    QCOMPARE(first.firstNamed("QRDBTextSiteName")->text(), QString());
    QCOMPARE(first.firstNamed("QRSysDataDateTime")->text(), QStringLiteral("3/10/2026 2:05:09 PM"));
    QCOMPARE(first.firstNamed("QRSysDataPage")->text(), QStringLiteral("1"));
    QCOMPARE(doc.pages[1].firstNamed("QRDBTextSiteName")->text(), QStringLiteral("Alpha"));
    QCOMPARE(doc.pages[1].itemsNamed("QRDBTextCertName").size(), 2);
    // The same medic on his second site's page.
    QCOMPARE(doc.pages[2].firstNamed("QRDBTextSiteName")->text(), QStringLiteral("Beta"));
    QCOMPARE(doc.pages[2].firstNamed("QRDBTextMedicNum")->text(), QStringLiteral("M1"));
    QCOMPARE(doc.pages[2].firstNamed("QRSysDataPage")->text(), QStringLiteral("3"));
    const ReportItem *exp = first.firstNamed("QRDBTextExp");
    QCOMPARE(exp->alignment, Qt::AlignRight);
    QCOMPARE(exp->box.right(), 12.7 + 120.9);
}

void TestCertReport::medicContinuedOnNextPage()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    VariantRows rows;
    for (int i = 0; i < 40; ++i)
        rows.append(
            {{"SiteName", "Alpha"}, {"MedicNum", "M1"}, {"CertName", QStringLiteral("C%1").arg(i, 2, 10, QChar('0'))}});
    for (int i = 0; i < 20; ++i)
        rows.append(
            {{"SiteName", "Alpha"}, {"MedicNum", "M2"}, {"CertName", QStringLiteral("D%1").arg(i, 2, 10, QChar('0'))}});
    TfrmRptMedics report;
    const ReportDocument doc = report.layout(rows, QDateTime(today, QTime(9, 0)));
    QCOMPARE(doc.pageCount(), 2);
    // Page 2 goes on with M2, whose heading is repeated above his further rows, with no new site heading.
    const ReportPage &second = doc.pages[1];
    QVERIFY(!second.firstNamed("QRLabelSite"));
    QCOMPARE(second.firstNamed("QRDBTextMedicNum")->text(), QStringLiteral("M2"));
    QCOMPARE(second.firstNamed("QRDBTextMedicNum")->box.top(), 12.7 + 34.1);
    QCOMPARE(second.itemsNamed("QRDBTextMedicNum").size(), 1);
    QVERIFY(second.firstNamed("QRLabelCertification")->box.top() < second.firstNamed("QRDBTextCertName")->box.top());
    const int onFirst = int(doc.pages[0].itemsNamed("QRDBTextCertName").size());
    QCOMPARE(onFirst + second.itemsNamed("QRDBTextCertName").size(), 60);
    QVERIFY(onFirst > 40);
}

QTEST_MAIN(TestCertReport)
#include "tst_certreport.moc"
