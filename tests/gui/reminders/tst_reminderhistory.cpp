#include "../../core/reminders/ReminderFixture.h"
#include "EngineTest.h"
#include "PdfPages.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Dates.h"
#include "core/reports/CapturingPrinting.h"
#include "gui/reminders/TfrmReminderHistory.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDate today(2026, 3, 10);
}

// One medic's reminder history: its rows, newest first, and its report.
class TestReminderHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void rowsNewestFirst();
    void printAndPdf();

private:
    void log(const QString &medic, const QString &cert, int sentDaysAgo, const QString &band, const QString &channel);
    QStringList gridRow(const TfrmReminderHistory &window, int row) const;

    std::unique_ptr<ReminderFixture> m_fx;
    FixedClock m_clock{QDateTime(today, QTime(9, 0))};
    ScriptedMessageBoxes m_boxes;
    ScriptedFileDialogs m_files;
    CapturingPrinting m_printing;
    AppContext m_context;
    QTemporaryDir m_dir;
};

void TestReminderHistory::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_fx = std::make_unique<ReminderFixture>(EngineTest::engine());
    m_boxes.clear();
    m_printing.clear();
    m_printing.printSucceeds = true;
    m_files.answers.clear();
    m_context = AppContext();
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setFiles(m_files);
    m_context.setPrinting(m_printing);
    m_fx->addMedic("M1", "Ann", QVariant(), "Adams");
    m_fx->addMedic("M2", "Bob", QVariant(), "Brown");
    log("M1", "CPR", 40, "61-90", "letter printed");
    log("M1", "ACLS", 3, "1-30", "e-mail sent by SMTP");
    log("M2", "CPR", 1, "overdue", "letter saved as PDF");
    log("M1", "CPR", 10, "31-60", "e-mail handed to the desktop mail program");
}

void TestReminderHistory::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_fx.reset();
}

void TestReminderHistory::log(const QString &medic, const QString &cert, int sentDaysAgo, const QString &band,
                              const QString &channel)
{
    const Dialect &dialect = m_fx->dialect();
    m_fx->run("INSERT INTO ReminderLog (MedicNum, CertID, CertName, Expires, Band, Channel, Recipients, RunID, SentAt) "
              "VALUES (?, 1, ?, ?, ?, ?, ?, 'r', ?)",
              {medic, cert, dialect.toDb(QDateTime(today.addDays(20), QTime(0, 0)), FieldKind::DateTime), band, channel,
               medic.toLower() + "@example.org",
               dialect.toDb(QDateTime(today.addDays(-sentDaysAgo), QTime(6, 0)), FieldKind::DateTime)});
}

QStringList TestReminderHistory::gridRow(const TfrmReminderHistory &window, int row) const
{
    QStringList out;
    for (int c = 0; c < window.grid->columnCount(); ++c)
        out << window.grid->item(row, c)->text();
    return out;
}

void TestReminderHistory::rowsNewestFirst()
{
    TfrmReminderHistory window(m_context, m_fx->db(), "M1", "Ann Adams");
    QVERIFY(window.load());
    QCOMPARE(window.grid->rowCount(), 3);
    QCOMPARE(window.grid->horizontalHeaderItem(4)->text(), QString("Channel"));
    QStringList certs, channels;
    for (int r = 0; r < 3; ++r) {
        certs << window.grid->item(r, 1)->text();
        channels << window.grid->item(r, 4)->text();
    }
    QCOMPARE(certs, (QStringList{"ACLS", "CPR", "CPR"}));
    QCOMPARE(channels,
             (QStringList{"e-mail sent by SMTP", "e-mail handed to the desktop mail program", "letter printed"}));
    const QStringList first = gridRow(window, 0);
    QVERIFY2(first.at(0).startsWith(Dates::shortDate(today.addDays(-3))), qPrintable(first.join('|')));
    QCOMPARE(first.mid(1), (QStringList{"ACLS", Dates::shortDate(today.addDays(20)), "1-30", "e-mail sent by SMTP",
                                        "m1@example.org"}));

    TfrmReminderHistory none(m_context, m_fx->db(), "M9", "Nobody");
    QVERIFY(none.load());
    QCOMPARE(none.grid->rowCount(), 0);
}

void TestReminderHistory::printAndPdf()
{
    TfrmReminderHistory window(m_context, m_fx->db(), "M1", "Ann Adams");
    QVERIFY(window.load());
    const ReportDocument doc = window.report();
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(page.itemsNamed("ChannelValue").size(), 3);
    QCOMPARE(page.firstNamed("Heading")->text(), QString("Reminder history of Ann Adams (medic # M1)"));
    QCOMPARE(page.itemsNamed("CertValue").value(0).text(), QString("ACLS"));
    QVERIFY(!page.firstNamed("Empty"));

    window.btnPrint->click();
    QCOMPARE(m_printing.printed.size(), 1);
    m_printing.printSucceeds = false;
    window.btnPrint->click();
    QCOMPARE(m_boxes.texts(), QStringList{m_printing.printError});

    const QString file = m_dir.filePath("history.pdf");
    m_files.answers.enqueue(file);
    window.btnPdf->click();
    QCOMPARE(m_printing.saved.size(), 1);
    QCOMPARE(pdfPages(file), 1);
    // Cancelled: nothing saved.
    m_files.answers.enqueue(QString());
    window.btnPdf->click();
    QCOMPARE(m_printing.saved.size(), 1);
}

QTEST_MAIN(TestReminderHistory)
#include "tst_reminderhistory.moc"
