#include "ScriptedMessageBoxes.h"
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
// noting the instruction each one showed and whether its picture matched.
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
                const bool sending = w->Label1->text() == "You should press \"Yes\" button.";
                forms << (w->Image2->isVisibleTo(w) == sending && w->Image1->isVisibleTo(w) != sending
                              ? w->Label1->text()
                              : "picture and text disagree");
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
    const QString access = "Check \"Allow access for\" check box and press \"Yes\" button.";
    const QString send = "You should press \"Yes\" button.";
    QTest::newRow("sent at once: both forms") << true << 2 << 0 << QStringList{access, send};
    QTest::newRow("left for the user: the address form") << true << 2 << 1 << QStringList{access};
    QTest::newRow("SMTP: no warning") << false << 2 << 0 << QStringList();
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
    dialog.setUseOutlook(useOutlook);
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
    // One dialog, made once and shown again.
    if (forms.size() == 2)
        QCOMPARE(answerer.dialogs.first(), answerer.dialogs.last());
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
    QCOMPARE(warning.Heading->text(), QString("Microsoft Outlook will show you a message: "));
    QVERIFY(warning.Heading->font().bold());
    QVERIFY(warning.Label1->font().bold());
    QCOMPARE(warning.btnOk->text(), QString("OK"));
    QVERIFY(warning.btnOk->isDefault());
    for (QLabel *picture : {warning.Image1, warning.Image2}) {
        QCOMPARE(picture->pixmap().size(), QSize(361, 193));
        QVERIFY(!picture->accessibleName().isEmpty());
    }
    // Both pictures sit in the same place; the form chooses which one shows.
    QCOMPARE(warning.Image1->geometry(), warning.Image2->geometry());
    // The two drawings differ: the address form has the time choice.
    QVERIFY(TfrmReminderWarning::accessPrompt().toImage() != TfrmReminderWarning::sendPrompt().toImage());
}

QTEST_MAIN(TestGenLetters)
#include "tst_genletters.moc"
