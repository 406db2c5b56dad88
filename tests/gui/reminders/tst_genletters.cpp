#include "ScriptedMessageBoxes.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

class TestGenLetters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsFromPatterns();
    void okChecks_data();
    void okChecks();
    void keys();
};

void TestGenLetters::captionsFromPatterns()
{
    ScriptedMessageBoxes boxes;
    for (int round = 0; round < 2; ++round) {
        TfrmReminders_GenLetters dialog(boxes);
        QCOMPARE(dialog.windowTitle(), QString("Genrate Letters"));
        QCOMPARE(dialog.size(), QSize(280, 219));
        dialog.setNumberOfLetters(6);
        dialog.setNumberOfLetters(4 + round);
        dialog.setNumberOfEmails(0);
        QCOMPARE(dialog.rgLetters->title(), QStringLiteral("This will generate %1 letters").arg(4 + round));
        QCOMPARE(dialog.rgEmails->title(), QString("This will generate 0 emails"));
        QVERIFY(dialog.rgLetters->isEnabled());
        QVERIFY(!dialog.rgEmails->isEnabled());
        QCOMPARE(dialog.rgLetters->itemIndex(), -1);
        QCOMPARE(dialog.rgEmails->items(), (QStringList{"Send them automaticly", "Let me send them"}));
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
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.autoPrintLetters(), letterItem == 0);
        QCOMPARE(dialog.autoSendEmails(), emailItem == 0);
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

QTEST_MAIN(TestGenLetters)
#include "tst_genletters.moc"
