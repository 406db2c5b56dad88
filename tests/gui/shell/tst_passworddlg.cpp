#include "core/shell/ProgramPassword.h"
#include "gui/shell/TChPasswordDlg.h"
#include "gui/shell/TPasswordDlg.h"

#include "EngineTest.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyle>

// The password dialog and the change-password dialog on a real Utils table.
class TestPasswordDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void passwordDialogLayout();
    void wrongPasswordsAreCounted_data();
    void wrongPasswordsAreCounted();
    void counterRestartsWhenShownAgain();
    void databaseErrorWhileCheckingIsSwallowed();

    void changeDialogLayout();
    void setChangeAndClear();
    void setOnEmptyTableCreatesTheRow();
    void mismatchKeepsThePassword();
    void failureKeepsTheDialogOpen();
    void cancelChangesNothing();

private:
    bool openDb(Engine engine, const QString &row = QStringLiteral("INSERT INTO Utils (id) VALUES (NULL)"));
    QString storedId() const;
    static void type(QDialog &dialog, const char *edit, const QString &text);
    static QChar shownCharacter(QLineEdit *edit)
    {
        return QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    }

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<TestDatabase> m_db;
};

void TestPasswordDialogs::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_services = std::make_unique<ShellServices>();
}

void TestPasswordDialogs::cleanup()
{
    m_db.reset();
}

bool TestPasswordDialogs::openDb(Engine engine, const QString &row)
{
    m_db = std::make_unique<TestDatabase>(engine);
    if (!m_db->isOpen() || !m_db->exec("CREATE TABLE Utils (id VARCHAR(255))"))
        return false;
    return row.isEmpty() || m_db->exec(row);
}

QString TestPasswordDialogs::storedId() const
{
    QSqlQuery q(m_db->db());
    q.exec("SELECT id FROM Utils");
    return q.next() ? (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString())
                    : QStringLiteral("<no row>");
}

void TestPasswordDialogs::type(QDialog &dialog, const char *edit, const QString &text)
{
    auto *line = dialog.findChild<QLineEdit *>(edit);
    line->clear();
    QTest::keyClicks(line, text);
}

void TestPasswordDialogs::passwordDialogLayout()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite));
    TPasswordDlg dialog(m_db->db(), m_services->boxes);
    QCOMPARE(dialog.windowTitle(), QString("Password"));
    QCOMPARE(dialog.findChild<QLabel *>("Label1")->text(), QString("Enter password:"));
    auto *edit = dialog.findChild<QLineEdit *>("Password");
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(shownCharacter(edit), QChar('*'));
    QCOMPARE(edit->accessibleName(), QString("Enter password:"));
    QVERIFY(dialog.findChild<QPushButton *>("OKBtn")->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>("CancelBtn")->text(), QString("Cancel"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestPasswordDialogs::wrongPasswordsAreCounted_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("invalid");
    QTest::newRow("right") << QStringList{"Secret"} << int(QDialog::Accepted) << 0;
    QTest::newRow("wrong case") << QStringList{"secret"} << -1 << 1;
    QTest::newRow("three wrong then right") << QStringList{"a", "b", "c", "Secret"} << int(QDialog::Accepted) << 3;
    QTest::newRow("four wrong") << QStringList{"a", "b", "c", "SECRET"} << int(QDialog::Rejected) << 4;
}

void TestPasswordDialogs::wrongPasswordsAreCounted()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QStringList, typed);
    QFETCH(int, result);
    QFETCH(int, invalid);
    QVERIFY(openDb(Engine::SQLite));
    QVERIFY(ProgramPassword(m_db->db()).set("Secret"));
    TPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *edit = dialog.findChild<QLineEdit *>("Password");
    for (const QString &text : typed) {
        QVERIFY(finished.isEmpty());
        QVERIFY(edit->text().isEmpty());
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(m_services->boxes.texts(), QStringList(invalid, "Invalid password"));
    if (result < 0) {
        QVERIFY(finished.isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.attempt(), 2);
        QVERIFY(edit->text().isEmpty());
    } else {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
    }
}

void TestPasswordDialogs::counterRestartsWhenShownAgain()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite));
    QVERIFY(ProgramPassword(m_db->db()).set("Secret"));
    TPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    for (int i = 0; i < 3; ++i) {
        type(dialog, "Password", "no");
        dialog.OKBtnClick();
    }
    QCOMPARE(dialog.attempt(), 4);
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.attempt(), 1);
}

void TestPasswordDialogs::databaseErrorWhileCheckingIsSwallowed()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite));
    QVERIFY(ProgramPassword(m_db->db()).set("Secret"));
    QVERIFY(m_db->exec("DROP TABLE Utils"));
    TPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    type(dialog, "Password", "Secret");
    dialog.OKBtnClick();
    QVERIFY(finished.isEmpty());
    QVERIFY(m_services->boxes.shown().isEmpty());
    QCOMPARE(dialog.attempt(), 1);
}

void TestPasswordDialogs::changeDialogLayout()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite));
    TChPasswordDlg dialog(m_db->db(), m_services->boxes);
    QCOMPARE(dialog.windowTitle(), QString("Change Password"));
    QCOMPARE(dialog.findChild<QLabel *>("Label1")->text(), QString("Enter new password:"));
    QCOMPARE(dialog.findChild<QLabel *>("Label2")->text(), QString("Reenter new password:"));
    QCOMPARE(dialog.findChild<QLabel *>("Label3")->text(), QString("To suppress password protection leave it blank."));
    auto *first = dialog.findChild<QLineEdit *>("Password");
    auto *second = dialog.findChild<QLineEdit *>("Password2");
    for (QLineEdit *edit : {first, second}) {
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(shownCharacter(edit), QChar('*'));
    }
    QCOMPARE(first->accessibleName(), QString("Enter new password:"));
    QCOMPARE(second->accessibleName(), QString("Reenter new password:"));
    auto *ok = dialog.findChild<QPushButton *>("OKBtn");
    QVERIFY(ok->isDefault());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    first->setFocus();
    QList<QWidget *> order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    QCOMPARE(order, QList<QWidget *>({second, ok, dialog.findChild<QPushButton *>("CancelBtn"), first}));
}

void TestPasswordDialogs::setChangeAndClear()
{
    QVERIFY(openDb(EngineTest::engine()));
    const auto change = [&](const QString &a, const QString &b) {
        TChPasswordDlg dialog(m_db->db(), m_services->boxes);
        dialog.show();
        type(dialog, "Password", a);
        type(dialog, "Password2", b);
        QTest::keyClick(dialog.findChild<QLineEdit *>("Password2"), Qt::Key_Return);
        return dialog.result();
    };

    QCOMPARE(change("first", "first"), int(QDialog::Accepted));
    QCOMPARE(m_services->boxes.lastText(), QString("Your password has been changed."));
    QVERIFY(storedId().startsWith("$argon2id$"));
    QCOMPARE(ProgramPassword(m_db->db()).check("first"), ProgramPassword::Check::Match);

    QCOMPARE(change("second", "second"), int(QDialog::Accepted));
    QCOMPARE(ProgramPassword(m_db->db()).check("first"), ProgramPassword::Check::Mismatch);
    QCOMPARE(ProgramPassword(m_db->db()).check("second"), ProgramPassword::Check::Match);

    QCOMPARE(change("", ""), int(QDialog::Accepted));
    QCOMPARE(m_services->boxes.lastText(),
             QString("Password has been cleared. This program is no longer protected with password."));
    QCOMPARE(storedId(), QString("<null>"));
}

void TestPasswordDialogs::setOnEmptyTableCreatesTheRow()
{
    QVERIFY(openDb(EngineTest::engine(), QString()));
    QCOMPARE(storedId(), QString("<no row>"));
    TChPasswordDlg dialog(m_db->db(), m_services->boxes);
    type(dialog, "Password", "new");
    type(dialog, "Password2", "new");
    dialog.OKBtnClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(storedId().startsWith("$argon2id$"));
}

void TestPasswordDialogs::mismatchKeepsThePassword()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite, "INSERT INTO Utils (id) VALUES ('5ebe2294ecd0e0f08eab7690d2a6ee69')"));
    TChPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    type(dialog, "Password", "one");
    type(dialog, "Password2", "One");
    QTest::mouseClick(dialog.findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    QCOMPARE(m_services->boxes.texts(), QStringList{"Passwords do not match. Try again!"});
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLineEdit *>("Password")->text().isEmpty());
    QVERIFY(dialog.findChild<QLineEdit *>("Password2")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.findChild<QLineEdit *>("Password")));
    QCOMPARE(storedId(), QString("5ebe2294ecd0e0f08eab7690d2a6ee69"));
}

void TestPasswordDialogs::failureKeepsTheDialogOpen()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite));
    QVERIFY(m_db->exec("DROP TABLE Utils"));
    TChPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    type(dialog, "Password", "x");
    type(dialog, "Password2", "x");
    dialog.OKBtnClick();
    QCOMPARE(m_services->boxes.texts(), QStringList{"Changing password has failed."});
    QVERIFY(finished.isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestPasswordDialogs::cancelChangesNothing()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(openDb(Engine::SQLite, "INSERT INTO Utils (id) VALUES ('5ebe2294ecd0e0f08eab7690d2a6ee69')"));
    TChPasswordDlg dialog(m_db->db(), m_services->boxes);
    dialog.show();
    type(dialog, "Password", "x");
    type(dialog, "Password2", "x");
    QTest::keyClick(dialog.findChild<QLineEdit *>("Password"), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(m_services->boxes.shown().isEmpty());
    QCOMPARE(storedId(), QString("5ebe2294ecd0e0f08eab7690d2a6ee69"));
}

QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddlg.moc"
