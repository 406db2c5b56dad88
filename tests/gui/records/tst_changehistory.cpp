#include "EngineTest.h"
#include "PdfPages.h"
#include "RecordsWindowFixture.h"
#include "core/data/ChangeLog.h"
#include "core/reports/CapturingPrinting.h"
#include "gui/records/TfrmCertCycles.h"
#include "gui/records/TfrmHistory.h"
#include "gui/records/TfrmMedic_Cert.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

using Button = DBNavigator::Button;

namespace {

const QDateTime changedAt(QDate(2026, 3, 10), QTime(11, 15));

QStringList gridRow(const QTableWidget *grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

} // namespace

// The change history as the windows show it: the medic window's saves leave
// their rows, its History button lists them, the certification editor shows
// earlier cycles; both print and save as PDF.
class TestChangeHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void medicWindowSavesLeaveRows_data();
    void medicWindowSavesLeaveRows();
    void cancelledEditLeavesNone();
    void historyButtonListsNewestFirst();
    void historyPrintAndPdf();
    void editorShowsEarlierCycles();

private:
    QStringList medicRows() const;

    std::unique_ptr<RecordsWindowFixture> m_fx;
    int m_cpr = 0;
    ScriptedFileDialogs m_files;
    CapturingPrinting m_printing;
    QTemporaryDir m_dir;
};

void TestChangeHistory::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_fx = std::make_unique<RecordsWindowFixture>(EngineTest::engine());
    m_fx->db.addMedic("M1", "Ann", "Adams");
    m_fx->db.link("M1", m_fx->addFullSite("A"), true);
    m_cpr = m_fx->addType("CPR", 2);
    m_printing.clear();
    m_printing.printSucceeds = true;
    m_files.answers.clear();
    m_fx->context.setFiles(m_files);
    m_fx->context.setPrinting(m_printing);
    ChangeLog::setSource(
        m_fx->db.db(), [] { return QStringLiteral("Dana Q. Okafor"); }, [] { return changedAt; });
}

void TestChangeHistory::cleanup()
{
    if (m_fx)
        QCOMPARE(m_fx->boxes.pendingAnswers(), 0);
    m_fx.reset();
}

QStringList TestChangeHistory::medicRows() const
{
    QStringList out;
    QSqlQuery q(m_fx->db.db());
    if (!q.exec("SELECT RowKey, Action, ColumnName, OldValue, NewValue, ChangedBy FROM ChangeLog "
                "WHERE TableName = 'Medics' ORDER BY ChangeID"))
        QTest::qFail(qPrintable(q.lastError().text()), __FILE__, __LINE__);
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                   .join('|');
    return out;
}

void TestChangeHistory::medicWindowSavesLeaveRows_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("row");
    QTest::newRow("address") << QByteArray("eADDRESS") << "9 Oak Rd"
                             << "M1|update|ADDRESS|1 Elm St|9 Oak Rd";
    QTest::newRow("city") << QByteArray("wwDBEditCity") << "Camden"
                          << "M1|update|CITY|Trenton|Camden";
    QTest::newRow("e-mail added") << QByteArray("wwDBEditEmail") << "ann@example.org"
                                  << "M1|update|email||ann@example.org";
}

void TestChangeHistory::medicWindowSavesLeaveRows()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, typed);
    QFETCH(QString, row);
    QVERIFY(m_fx->open());
    m_fx->boxes.answerYes(); // "Would you like to edit this medic?"
    m_fx->type(control.constData(), typed);
    m_fx->press(Button::Save);
    QCOMPARE(m_fx->medic()->state(), DataSet::State::Browse);
    QCOMPARE(medicRows(), QStringList{row + '|' + ChangeLog::author("Dana Q. Okafor", ChangeLog::systemLogin())});
}

void TestChangeHistory::cancelledEditLeavesNone()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(m_fx->open());
    m_fx->boxes.answerYes();
    m_fx->type("wwDBEditCity", "Camden");
    m_fx->press(Button::Cancel);
    QCOMPARE(m_fx->medic()->state(), DataSet::State::Browse);
    QCOMPARE(medicRows(), QStringList{});
}

void TestChangeHistory::historyButtonListsNewestFirst()
{
    QVERIFY(m_fx->open());
    m_fx->boxes.answerYes();
    m_fx->type("wwDBEditCity", "Camden");
    m_fx->press(Button::Save);
    ChangeLog::setSource(
        m_fx->db.db(), [] { return QStringLiteral("Lee Park"); }, [] { return changedAt.addDays(1); });
    m_fx->boxes.answerYes();
    m_fx->type("eADDRESS", "9 Oak Rd");
    m_fx->press(Button::Save);

    bool shown = false;
    m_fx->modal.onNextModal([&](QWidget *w) {
        auto *history = qobject_cast<TfrmHistory *>(w);
        QVERIFY(history);
        shown = true;
        QCOMPARE(history->windowTitle(), QString("History - M1"));
        QCOMPARE(history->grid->rowCount(), 2);
        QCOMPARE(history->grid->horizontalHeaderItem(3)->text(), QString("What"));
        const QStringList newest = gridRow(history->grid, 0);
        QCOMPARE(newest.mid(1), (QStringList{"Lee Park (" + ChangeLog::systemLogin() + ")", "changed", "Medic: ADDRESS",
                                             "1 Elm St", "9 Oak Rd"}));
        QVERIFY2(newest.at(0).startsWith("3/11/2026"), qPrintable(newest.at(0)));
        QCOMPARE(gridRow(history->grid, 1).at(3), QString("Medic: CITY"));
        history->btnClose->click();
    });
    QTest::mouseClick(m_fx->find("btnHistory"), Qt::LeftButton);
    QVERIFY(shown);
}

void TestChangeHistory::historyPrintAndPdf()
{
    // A medic deleted since: the history is still there to show.
    m_fx->db.addMedic("M7", "Gone", "Away");
    {
        DataSet medics(m_fx->db.db());
        medics.setTable("Medics", "MedicNum");
        QVERIFY(medics.open());
        QVERIFY(medics.locate("MedicNum", "M7"));
        QVERIFY(medics.remove());
    }
    TfrmHistory window(m_fx->context, m_fx->db.db(), "M7", "Gone Away");
    QVERIFY(window.load());
    QVERIFY(window.grid->rowCount() > 0);
    QCOMPARE(gridRow(window.grid, 0).at(2), QString("deleted"));
    const ReportDocument doc = window.report();
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(page.firstNamed("Heading")->text(), QString("Change history of Gone Away (medic # M7)"));
    QCOMPARE(page.itemsNamed("WhatValue").size(), window.grid->rowCount());

    window.btnPrint->click();
    QCOMPARE(m_printing.printed.size(), 1);
    m_printing.printSucceeds = false;
    window.btnPrint->click();
    QCOMPARE(m_fx->boxes.texts(), QStringList{m_printing.printError});

    const QString file = m_dir.filePath("history.pdf");
    m_files.answers.enqueue(file);
    window.btnPdf->click();
    QCOMPARE(m_printing.saved.size(), 1);
    QCOMPARE(pdfPages(file), 1);
    m_files.answers.enqueue(QString());
    window.btnPdf->click();
    QCOMPARE(m_printing.saved.size(), 1);

    TfrmHistory none(m_fx->context, m_fx->db.db(), "M9", "Nobody");
    QVERIFY(none.load());
    QCOMPARE(none.grid->rowCount(), 0);
    QVERIFY(none.report().pages.first().firstNamed("Empty"));
}

void TestChangeHistory::editorShowsEarlierCycles()
{
    m_fx->db.run("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires, CertNum) VALUES ('M1', ?, ?, ?, 'A-1')",
                 {m_cpr, m_fx->db.date(QDate(2022, 2, 1)), m_fx->db.date(QDate(2024, 2, 1))});
    {
        DataSet certs(m_fx->db.db());
        certs.setTable("MedicXCert", "MedicNum, CertID");
        QVERIFY(certs.open());
        QVERIFY(certs.edit());
        certs.fieldByName("Issued").setValue(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        certs.fieldByName("Expires").setValue(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        certs.fieldByName("CertNum").setValue("B-2");
        QVERIFY(certs.post());
    }
    QVERIFY(m_fx->open());
    bool shown = false;
    m_fx->modal.onNextModal([&](QWidget *editor) {
        QVERIFY(qobject_cast<TfrmMedic_Cert *>(editor));
        m_fx->modal.onNextModal([&](QWidget *w) {
            auto *cycles = qobject_cast<TfrmCertCycles *>(w);
            QVERIFY(cycles);
            shown = true;
            QCOMPARE(cycles->grid->rowCount(), 1);
            QCOMPARE(gridRow(cycles->grid, 0).mid(0, 3), (QStringList{"2/1/2022", "2/1/2024", "A-1"}));
            const ReportDocument doc = cycles->report();
            QCOMPARE(doc.pages.first().firstNamed("Heading")->text(),
                     QString("Earlier cycles of CPR for Ann Adams (medic # M1)"));
            m_files.answers.enqueue(m_dir.filePath("cycles.pdf"));
            cycles->btnPdf->click();
            QCOMPARE(pdfPages(m_dir.filePath("cycles.pdf")), 1);
            cycles->btnClose->click();
        });
        QTest::mouseClick(RecordsWindowFixture::in(editor, "btnEarlierCycles"), Qt::LeftButton);
        RecordsWindowFixture::in<QPushButton>(editor, "Button1")->click();
    });
    m_fx->boxes.answerYes(); // "Would you like to edit this medic?"
    QTest::mouseClick(m_fx->find("BtnManageCerts"), Qt::LeftButton);
    QVERIFY(shown);
}

QTEST_MAIN(TestChangeHistory)
#include "tst_changehistory.moc"
