#include "ScriptedMessageBoxes.h"
#include "core/reminders/EmailStep.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/reminders/TfrmReminderWarning.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Clicks OK on every warning dialog shown from now until `stop` is set,
// noting the instruction each one showed and whether its picture was there.
class WarningAnswerer
{
public:
    QStringList forms;
    QList<TfrmReminderWarning *> dialogs;

    WarningAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *w = qobject_cast<TfrmReminderWarning *>(top);
                if (!w || !w->isVisible())
                    continue;
                forms << (w->Image1->isVisibleTo(w) ? w->Label1->text() : "no picture");
                dialogs << w;
                w->btnOk->click();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class TestGenLetters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsFromPatterns();
    void okChecks_data();
    void okChecks();
    void keys();
    void outlookWarningsBeforeOk_data();
    void outlookWarningsBeforeOk();
    void noServerNoAutomaticSending();
    void warningDialog();
};

void TestGenLetters::captionsFromPatterns()
{
    ScriptedMessageBoxes boxes;
    for (int round = 0; round < 2; ++round) {
        TfrmReminders_GenLetters dialog(boxes);
        QCOMPARE(dialog.windowTitle(), QString("Genrate Letters"));
        QCOMPARE(dialog.size(), QSize(280, 257));
        dialog.setNumberOfLetters(6);
        dialog.setNumberOfLetters(4 + round);
        dialog.setNumberOfEmails(0);
        QCOMPARE(dialog.rgLetters->title(), QStringLiteral("This will generate %1 letters").arg(4 + round));
        QCOMPARE(dialog.rgEmails->title(), QString("This will generate 0 emails"));
        QVERIFY(dialog.rgLetters->isEnabled());
        QVERIFY(!dialog.rgEmails->isEnabled());
        QCOMPARE(dialog.rgLetters->itemIndex(), -1);
        QCOMPARE(dialog.rgEmails->items(), (QStringList{"Send them automaticly", "Let me send them"}));
        QVERIFY(!dialog.skipReminded());
        QCOMPARE(dialog.cbSkipReminded->accessibleName(),
                 QString("Skip certifications already reminded in the same band"));
    }
}

void TestGenLetters::okChecks_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("emails");
    QTest::addColumn<int>("letterItem");
    QTest::addColumn<int>("emailItem");
    QTest::addColumn<QString>("message");

    QTest::newRow("both lack a choice") << 6 << 2 << -1 << -1 << "Please select how to generate letters and emails.";
    QTest::newRow("e-mails lack a choice") << 6 << 2 << 0 << -1 << "Please select how to generate emails.";
    QTest::newRow("letters lack a choice") << 6 << 2 << -1 << 1 << "Please select how to generate letters.";
    QTest::newRow("letters only: e-mails disabled") << 2 << 0 << 0 << -1 << "";
    QTest::newRow("e-mails only: letters disabled") << 0 << 3 << -1 << 1 << "";
    QTest::newRow("letters only, no choice") << 2 << 0 << -1 << -1 << "Please select how to generate letters.";
    QTest::newRow("both chosen") << 6 << 2 << 1 << 0 << "";
}

void TestGenLetters::okChecks()
{
    QFETCH(int, letters);
    QFETCH(int, emails);
    QFETCH(int, letterItem);
    QFETCH(int, emailItem);
    QFETCH(QString, message);

    ScriptedMessageBoxes boxes;
    TfrmReminders_GenLetters dialog(boxes);
    dialog.setNumberOfLetters(letters);
    dialog.setNumberOfEmails(emails);
    if (letterItem >= 0)
        dialog.rgLetters->button(letterItem)->click();
    if (emailItem >= 0)
        dialog.rgEmails->button(emailItem)->click();
    dialog.cbSkipReminded->click();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.autoPrintLetters(), letterItem == 0);
        QCOMPARE(dialog.autoSendEmails(), emailItem == 0);
        QVERIFY(dialog.skipReminded());
    } else {
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
    }
}

void TestGenLetters::keys()
{
    ScriptedMessageBoxes boxes;
    TfrmReminders_GenLetters dialog(boxes);
    dialog.setNumberOfLetters(2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.btnOk->isDefault());
    dialog.rgLetters->button(0)->click();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
}

void TestGenLetters::outlookWarningsBeforeOk_data()
{
    QTest::addColumn<bool>("useOutlook");
    QTest::addColumn<int>("emails");
    QTest::addColumn<int>("emailItem");
    QTest::addColumn<QStringList>("forms");
    const QString compose = "Check each message and press its \"Send\" button.";
    // Sent at once goes by SMTP: the mail program shows nothing.
    QTest::newRow("sent at once: no warning") << true << 2 << 0 << QStringList();
    QTest::newRow("left for the user: the composer form") << true << 2 << 1 << QStringList{compose};
    QTest::newRow("SMTP: no warning") << false << 2 << 1 << QStringList();
    QTest::newRow("no e-mails: no warning") << true << 0 << -1 << QStringList();
}

void TestGenLetters::outlookWarningsBeforeOk()
{
    QFETCH(bool, useOutlook);
    QFETCH(int, emails);
    QFETCH(int, emailItem);
    QFETCH(QStringList, forms);
    ScriptedMessageBoxes boxes;
    QWidget main;
    main.resize(800, 600);
    TfrmReminders_GenLetters dialog(boxes, &main);
    dialog.setNumberOfLetters(2);
    dialog.setNumberOfEmails(emails);
    dialog.setMailTransport(useOutlook, true);
    dialog.rgLetters->button(1)->click();
    if (emailItem >= 0)
        dialog.rgEmails->button(emailItem)->click();
    dialog.cbSkipReminded->click();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    const WarningAnswerer answerer;
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    QCOMPARE(answerer.forms, forms);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(boxes.texts().isEmpty());
}

void TestGenLetters::warningDialog()
{
    QWidget main;
    TfrmReminderWarning &warning = TfrmReminderWarning::instance(&main);
    QCOMPARE(&TfrmReminderWarning::instance(&main), &warning);
    QCOMPARE(warning.windowTitle(), QString("Warning"));
    QCOMPARE(warning.size(), QSize(429, 325));
    QVERIFY(warning.isModal());
    QVERIFY(!(warning.windowFlags() & Qt::WindowCloseButtonHint));
    // The desktop's own mail program, whichever it is.
    QVERIFY(!warning.Heading->text().contains("Outlook"));
    QVERIFY(warning.Heading->font().bold());
    QVERIFY(warning.Label1->font().bold());
    QCOMPARE(warning.Label1->accessibleName(), warning.Label1->text());
    QCOMPARE(warning.btnOk->text(), QString("OK"));
    QVERIFY(warning.btnOk->isDefault());
    QCOMPARE(warning.Image1->pixmap().size(), QSize(361, 193));
    QVERIFY(!warning.Image1->accessibleName().isEmpty());
}

// Without an SMTP server nothing can send by itself: that choice is off and says why.
void TestGenLetters::noServerNoAutomaticSending()
{
    ScriptedMessageBoxes boxes;
    QWidget main;
    TfrmReminders_GenLetters dialog(boxes, &main);
    dialog.setNumberOfEmails(3);
    dialog.rgEmails->button(0)->click();
    dialog.setMailTransport(true, false);
    QVERIFY(!dialog.rgEmails->button(0)->isEnabled());
    QCOMPARE(dialog.rgEmails->button(0)->toolTip(), EmailStep::noAutomaticSendText());
    QCOMPARE(dialog.rgEmails->itemIndex(), -1);
    QVERIFY(dialog.rgEmails->button(1)->isEnabled());
    dialog.setMailTransport(true, true);
    QVERIFY(dialog.rgEmails->button(0)->isEnabled());
    QVERIFY(dialog.rgEmails->button(0)->toolTip().isEmpty());
}

QTEST_MAIN(TestGenLetters)
#include "tst_genletters.moc"
