#include "Recorders.h"
#include "ReminderFixture.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationRun.h"
#include "core/reminders/GenerationUi.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderQuery.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QDate today(2026, 3, 10);
QDateTime at(int days)
{
    return QDateTime(today.addDays(days), QTime(0, 0));
}

class RecordingSwitchboard final : public Switchboard
{
public:
    QList<Window> pressed;
    void press(Window kind) override { pressed.append(kind); }
    QObject *instance(Window) const override { return nullptr; }
};

class ScriptedGenerationUi final : public GenerationUi
{
public:
    std::optional<Choice> answer;
    QList<std::pair<int, int>> asked;
    QList<bool> busy;
    int repaints = 0;
    int raised = 0;
    std::optional<Choice> chooseOutput(int letters, int emails) override
    {
        asked.append({letters, emails});
        return answer;
    }
    void setBusy(bool on) override { busy.append(on); }
    void repaintWindow() override { ++repaints; }
    void bringMainToFront() override { ++raised; }
};

class NoReview final : public EmailReview
{
public:
    void reviewEmails(const QList<Pending> &, const ReminderLog *) override {}
};

const QString missingIntro = QStringLiteral("You have not specify the following parameters:\n\r");
const QString missingOutro
    = QStringLiteral("\n\rThey are vital during document generation. Would you like to set them up now?");
} // namespace

class TestGenerationRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void incompleteSettingsOpenUtilities();
    void incompleteSettingsStopOrContinue_data();
    void incompleteSettingsStopOrContinue();
    void nothingDue();
    void dialogNumbersAndCancel();
    void printOrPreview_data();
    void printOrPreview();
    void noLetterRows();
    void printerRefuses();
    void missingLogoWarnsAndLettersFollow();
    void fillErrorEndsRun();

private:
    void completeSettings();
    void addMedic(const QString &number, bool withEmails);
    GenerationRun::Outcome run();
    void verifyFilterRestored();

    std::unique_ptr<ReminderFixture> m_fx;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{today};
    ScriptedMessageBoxes m_boxes;
    CapturingPrinting m_printing;
    RecordingSwitchboard m_switchboard;
    ScriptedGenerationUi m_ui;
    RecordingMailClient m_mail;
    NoReview m_review;
    AppContext m_context;
    std::unique_ptr<ReminderQuery> m_query;
    std::unique_ptr<OutputSource> m_output;
    int m_cert = 0;
    int m_site = 0;
};

void TestGenerationRun::init()
{
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_boxes.clear();
    m_printing.clear();
    m_switchboard.pressed.clear();
    m_ui = ScriptedGenerationUi();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setPrinting(m_printing);
    m_context.setSwitchboard(m_switchboard);
    m_context.setMail(m_mail);
    m_mail.calls.clear();
    m_query = std::make_unique<ReminderQuery>(m_fx->db(), m_clock);
    m_output = std::make_unique<OutputSource>(m_fx->db());
    QVERIFY(m_query->open());
    // The window showed another filter; every run must put it back.
    QVERIFY(m_query->setFilter(ReminderSql::Filter::Days61to90));
    m_cert = m_fx->addCert("CPR");
    m_site = m_fx->addSite("N", "north@example.org");
}

void TestGenerationRun::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_query.reset();
    m_output.reset();
    m_fx.reset();
}

void TestGenerationRun::completeSettings()
{
    m_ini->setFirstName("Pat");
    m_ini->setLastName("Clerk");
    m_ini->setTitle("Training Officer");
    m_ini->setEmail("pat@example.org");
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        m_ini->setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
    QString missing;
    QVERIFY(m_ini->checkParams(missing));
}

void TestGenerationRun::addMedic(const QString &number, bool withEmails)
{
    m_fx->addMedic(number, "Ann", QVariant(), "Adams", withEmails ? QVariant("ann@example.org") : QVariant());
    m_fx->link(number, m_site, true);
    m_fx->holds(number, m_cert, at(10));
}

GenerationRun::Outcome TestGenerationRun::run()
{
    EmailStep emails(m_context, m_fx->db(), m_review);
    GenerationRun generation(m_context, *m_query, *m_output, m_ui, emails);
    return generation.run();
}

void TestGenerationRun::verifyFilterRestored()
{
    QCOMPARE(m_query->filter(), ReminderSql::Filter::Days61to90);
    QCOMPARE(m_query->text().line(3), ReminderSql::filterLine(ReminderSql::Filter::Days61to90));
    QVERIFY(m_query->qReminder().isActive());
}

void TestGenerationRun::incompleteSettingsOpenUtilities()
{
    addMedic("M1", false);
    m_boxes.answerYes();
    QCOMPARE(run(), GenerationRun::Outcome::SettingsOpened);
    QString missing;
    m_ini->checkParams(missing);
    QVERIFY(missing.startsWith("* User name\n\r* User email\n\r* medic over due message"));
    QCOMPARE(m_boxes.texts(), QStringList{missingIntro + missing + missingOutro});
    QCOMPARE(m_switchboard.pressed, QList<Switchboard::Window>{Switchboard::Window::Utilities});
    QVERIFY(m_ui.asked.isEmpty());
    verifyFilterRestored();
}

void TestGenerationRun::incompleteSettingsStopOrContinue_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("No, No: stop quietly") << false;
    QTest::newRow("No, Yes: go on") << true;
}

void TestGenerationRun::incompleteSettingsStopOrContinue()
{
    QFETCH(bool, goOn);
    addMedic("M1", false);
    m_boxes.answerNo();
    goOn ? m_boxes.answerYes() : m_boxes.answerNo();
    const GenerationRun::Outcome outcome = run();
    QCOMPARE(m_boxes.texts().value(1), QString("Are you sure you would like to continue?"));
    QVERIFY(m_switchboard.pressed.isEmpty());
    if (goOn) {
        QCOMPARE(outcome, GenerationRun::Outcome::Cancelled);
        QCOMPARE(m_ui.asked.size(), 1);
    } else {
        QCOMPARE(outcome, GenerationRun::Outcome::Stopped);
        QCOMPARE(m_boxes.texts().size(), 2);
        QVERIFY(m_ui.asked.isEmpty());
    }
    verifyFilterRestored();
}

void TestGenerationRun::nothingDue()
{
    completeSettings();
    m_fx->addMedic("M1", "Ann", QVariant(), "Adams");
    m_fx->holds("M1", m_cert, at(91));
    QCOMPARE(run(), GenerationRun::Outcome::NothingToDo);
    QCOMPARE(m_boxes.texts(), QStringList{"No documents to be created."});
    QVERIFY(m_ui.asked.isEmpty());
    QCOMPARE(m_fx->count("SELECT COUNT(*) FROM output_source"), 0);
    verifyFilterRestored();
}

void TestGenerationRun::dialogNumbersAndCancel()
{
    completeSettings();
    for (const QString m : {"L1", "L2", "L3"})
        addMedic(m, false);
    addMedic("E1", true);
    QCOMPARE(run(), GenerationRun::Outcome::Cancelled);
    // Three letter rows make six letters: medic and supervisor each.
    QCOMPARE(m_ui.asked, (QList<std::pair<int, int>>{{6, 1}}));
    QCOMPARE(m_ui.busy, (QList<bool>{true, false}));
    QVERIFY(m_boxes.texts().isEmpty());
    QVERIFY(m_printing.printed.isEmpty() && m_printing.previewed.isEmpty());
    // A cancelled run leaves the work table filled.
    QCOMPARE(m_fx->count("SELECT COUNT(*) FROM output_source"), 4);
    verifyFilterRestored();
}

void TestGenerationRun::printOrPreview_data()
{
    QTest::addColumn<bool>("autoPrint");
    QTest::addColumn<bool>("withEmail");
    QTest::addColumn<QString>("summary");
    QTest::newRow("print, one e-mail row")
        << true << true << "Letters have been printed successfully.\n\r\n\rEmails have been sent successfully.";
    QTest::newRow("preview, no e-mail rows")
        << false << false << "Letters have been created successfully.\n\r\n\rNo emails have not been created.";
}

void TestGenerationRun::printOrPreview()
{
    QFETCH(bool, autoPrint);
    QFETCH(bool, withEmail);
    QFETCH(QString, summary);
    completeSettings();
    addMedic("L1", false);
    addMedic("L2", false);
    if (withEmail)
        addMedic("E1", true);
    m_ui.answer = GenerationUi::Choice{autoPrint, true};
    QCOMPARE(run(), GenerationRun::Outcome::Done);
    QCOMPARE(m_boxes.texts(), QStringList{summary});
    QCOMPARE(m_ui.raised, 1);
    QCOMPARE(m_ui.repaints, 1);
    const QList<ReportDocument> &docs = autoPrint ? m_printing.printed : m_printing.previewed;
    QCOMPARE(docs.size(), 1);
    QCOMPARE((autoPrint ? m_printing.previewed : m_printing.printed).size(), 0);
    // Two letters per letter row, each on a page of its own.
    QCOMPARE(docs.first().pageCount(), 4);
    if (!autoPrint)
        QCOMPARE(m_printing.previewModes, QList<Printing::Preview>{Printing::Preview::Modeless});
    verifyFilterRestored();
}

void TestGenerationRun::noLetterRows()
{
    completeSettings();
    addMedic("E1", true);
    m_ui.answer = GenerationUi::Choice{false, false};
    QCOMPARE(run(), GenerationRun::Outcome::Done);
    QCOMPARE(m_ui.asked, (QList<std::pair<int, int>>{{0, 1}}));
    QVERIFY(m_printing.previewed.isEmpty() && m_printing.printed.isEmpty());
    QCOMPARE(m_boxes.lastText(),
             QString("No letters have been created.\n\r\n\rEmails have been created successfully."));
    QCOMPARE(m_mail.calls.last(), QString("disconnect"));
    verifyFilterRestored();
}

void TestGenerationRun::printerRefuses()
{
    completeSettings();
    addMedic("L1", false);
    m_printing.printSucceeds = false;
    m_ui.answer = GenerationUi::Choice{true, false};
    QCOMPARE(run(), GenerationRun::Outcome::Done);
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(m_boxes.texts().first(), m_printing.printError);
    QVERIFY(!m_boxes.lastText().contains("successfully"));
    verifyFilterRestored();
}

void TestGenerationRun::missingLogoWarnsAndLettersFollow()
{
    completeSettings();
    const QString missing = m_dir.filePath("no logo here.bmp");
    m_ini->setCmpLogoFileName(missing);
    addMedic("L1", false);
    m_ui.answer = GenerationUi::Choice{false, false};
    QCOMPARE(run(), GenerationRun::Outcome::Done);
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(m_boxes.texts().first(), "Can not load company's logo from " + missing);
    QVERIFY(m_boxes.lastText().startsWith("Letters have been created successfully.\n\r\n\r"));
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(m_printing.previewed.first().pageCount(), 2);
    verifyFilterRestored();
}

void TestGenerationRun::fillErrorEndsRun()
{
    completeSettings();
    addMedic("L1", false);
    m_fx->run("DROP TABLE output_source");
    QCOMPARE(run(), GenerationRun::Outcome::DatabaseError);
    QCOMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(m_boxes.lastText().contains("output_source"), qPrintable(m_boxes.lastText()));
    QVERIFY(m_ui.asked.isEmpty());
    QCOMPARE(m_ui.busy, (QList<bool>{true, false}));
    verifyFilterRestored();
}

// The letters are laid out with real font metrics, which need a GUI application.
QTEST_MAIN(TestGenerationRun)
#include "tst_generationrun.moc"
