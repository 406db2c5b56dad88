#include "core/records/MedicWorkflow.h"

#include <QTest>

using Button = MedicWorkflow::NavigatorButton;
using Focus = MedicRules::SaveCheck::Focus;

namespace {

MedicRules::SaveInput saveInput(bool complete, int siteCount)
{
    MedicRules::SaveInput input;
    for (const char *label : {"Medic Number", "First Name", "Last Name", "Adress", "City", "State", "Zip"})
        input.mandatory.append({QString::fromLatin1(label), QStringLiteral("x")});
    if (!complete)
        input.mandatory[1].text.clear();
    input.today = QDate(2026, 3, 10);
    input.siteCount = siteCount;
    // The workflow puts its own flags in; these must not count.
    input.postBySave = true;
    input.sitesCheckSuppressed = false;
    return input;
}

Button button(const QString &name)
{
    if (name == QLatin1String("Insert"))
        return Button::Insert;
    if (name == QLatin1String("Edit"))
        return Button::Edit;
    if (name == QLatin1String("Save"))
        return Button::Save;
    return Button::Other;
}

QString focusName(Focus focus)
{
    switch (focus) {
    case Focus::Mandatory:
        return QStringLiteral("Mandatory");
    case Focus::Dob:
        return QStringLiteral("Dob");
    case Focus::Sites:
        return QStringLiteral("Sites");
    case Focus::None:
        break;
    }
    return QStringLiteral("None");
}

// Plays the steps on a fresh workflow and returns what each decision said:
//   press:B / pressed:B:editing|browse   the medic navigator's button B
//   shown, reedit                        the window shown; re-edit after its own save
//   enter                                the record went into edit: "ask" or "skip"
//   save:<sites>[:incomplete]            the checks before a save: "saved" or "refused:<focus>"
//   abandon                              a save attempt that ended before the checks
//   number / numberEnd                   a save started by leaving the medic number, and its end
//   delete / deleted                     a medic delete starting, and ending (done or failed)
//   leave:<sites>                        a move to another record: "move" or "stay"
QStringList play(const QStringList &steps)
{
    MedicWorkflow workflow;
    QStringList said;
    for (const QString &step : steps) {
        const QStringList part = step.split(QLatin1Char(':'));
        const QString &what = part.first();
        if (what == QLatin1String("press")) {
            workflow.navigatorPressing(button(part.at(1)));
        } else if (what == QLatin1String("pressed")) {
            workflow.navigatorPressed(button(part.at(1)), part.at(2) == QLatin1String("editing"));
        } else if (what == QLatin1String("shown")) {
            workflow.shown();
        } else if (what == QLatin1String("reedit")) {
            workflow.reEditingAfterOwnSave();
        } else if (what == QLatin1String("enter")) {
            said << (workflow.asksEditConfirmation() ? QStringLiteral("ask") : QStringLiteral("skip"));
        } else if (what == QLatin1String("save")) {
            const auto check = workflow.checkBeforeSave(saveInput(part.size() < 3, part.at(1).toInt()));
            said << (check.refused() ? QStringLiteral("refused:") + focusName(check.focus) : QStringLiteral("saved"));
        } else if (what == QLatin1String("abandon")) {
            workflow.saveAbandoned();
        } else if (what == QLatin1String("number")) {
            workflow.numberFieldSaveStarting();
        } else if (what == QLatin1String("numberEnd")) {
            workflow.numberFieldSaveEnded();
        } else if (what == QLatin1String("delete")) {
            workflow.deleteStarting();
        } else if (what == QLatin1String("deleted")) {
            workflow.deleteEnded();
        } else if (what == QLatin1String("leave")) {
            said << (workflow.mayLeaveRecord(part.at(1).toInt() == 0) ? QStringLiteral("move")
                                                                      : QStringLiteral("stay"));
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return said;
}

} // namespace

// The medic window's decisions of when to ask and when a save or a move goes
// through, as the flags carry them from one event to the next.
class TestMedicWorkflow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
    void inputFlagsAreTheWorkflowsOwn();
};

void TestMedicWorkflow::decisions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("said");

    // Edit and insert confirmation.
    QTest::newRow("editing by typing asks") << QStringList{"enter"} << QStringList{"ask"};
    QTest::newRow("navigator Edit spares the question once")
        << QStringList{"press:Edit", "enter", "pressed:Edit:editing", "enter"} << QStringList{"skip", "ask"};
    QTest::newRow("navigator Insert spares it too") << QStringList{"press:Insert", "enter"} << QStringList{"skip"};
    QTest::newRow("a press that changed nothing leaves no flag")
        << QStringList{"press:Edit", "pressed:Edit:browse", "enter"} << QStringList{"ask"};
    QTest::newRow("showing the window forgets a press")
        << QStringList{"press:Insert", "shown", "enter"} << QStringList{"ask"};
    QTest::newRow("re-edit after the window's own save spares it once")
        << QStringList{"reedit", "enter", "enter"} << QStringList{"skip", "ask"};
    QTest::newRow("Save and other buttons spare nothing")
        << QStringList{"press:Save", "enter", "press:Other", "pressed:Other:editing", "enter"}
        << QStringList{"ask", "ask"};

    // The site check of a save.
    QTest::newRow("a save not asked for with Save skips the site check")
        << QStringList{"save:0"} << QStringList{"saved"};
    QTest::newRow("Save without a site refuses once, then lets it through")
        << QStringList{"press:Save", "save:0", "pressed:Save:editing", "press:Save", "save:0"}
        << QStringList{"refused:Sites", "saved"};
    QTest::newRow("Save with a site goes through") << QStringList{"press:Save", "save:1"} << QStringList{"saved"};
    QTest::newRow("post-by-Save lasts one save")
        << QStringList{"press:Save", "save:1", "save:0"} << QStringList{"saved", "saved"};
    QTest::newRow("post-by-Save ends with a save that stopped before the checks")
        << QStringList{"press:Save", "abandon", "save:0"} << QStringList{"saved"};
    QTest::newRow("post-by-Save ends with the press when nothing was saved")
        << QStringList{"press:Save", "pressed:Save:editing", "save:0"} << QStringList{"saved"};
    QTest::newRow("another field taking the focus keeps the site check for next time")
        << QStringList{"press:Save", "save:0:incomplete", "press:Save", "save:0"}
        << QStringList{"refused:Mandatory", "refused:Sites"};
    QTest::newRow("a number-field save ends the suppression the site check left")
        << QStringList{"press:Save", "save:0", "number", "save:0", "numberEnd", "press:Save", "save:0"}
        << QStringList{"refused:Sites", "saved", "refused:Sites"};
    QTest::newRow("during a number-field save Save finds no site check")
        << QStringList{"number", "press:Save", "save:0", "numberEnd"} << QStringList{"saved"};

    // Leaving a medic.
    QTest::newRow("a saved medic without a site stays")
        << QStringList{"leave:0", "leave:0"} << QStringList{"stay", "stay"};
    QTest::newRow("a medic with a site moves") << QStringList{"leave:1"} << QStringList{"move"};
    QTest::newRow("a delete lets one move pass")
        << QStringList{"delete", "leave:0", "leave:0"} << QStringList{"move", "stay"};
    QTest::newRow("a delete's pass is spent by a move of a medic with sites")
        << QStringList{"delete", "leave:1", "leave:0"} << QStringList{"move", "stay"};
    QTest::newRow("an ended or failed delete passes nothing")
        << QStringList{"delete", "deleted", "leave:0"} << QStringList{"stay"};
}

void TestMedicWorkflow::decisions()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, said);
    QCOMPARE(play(steps), said);
}

void TestMedicWorkflow::inputFlagsAreTheWorkflowsOwn()
{
    MedicWorkflow workflow;
    MedicRules::SaveInput input = saveInput(true, 0);
    input.postBySave = true;
    QVERIFY(!workflow.checkBeforeSave(input).refused());
    workflow.navigatorPressing(Button::Save);
    input.postBySave = false;
    input.sitesCheckSuppressed = true;
    const MedicRules::SaveCheck check = workflow.checkBeforeSave(input);
    QCOMPARE(check.message, QString("You should assign at least one site to this medic."));
    QVERIFY(workflow.sitesCheckSuppressed());
    QVERIFY(!workflow.postBySave());
}

QTEST_MAIN(TestMedicWorkflow)
#include "tst_medicworkflow.moc"
