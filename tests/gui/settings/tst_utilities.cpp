#include "../../core/records/MedicFixture.h"
#include "EngineTest.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/EditMasks.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/TIniParams.h"
#include "gui/settings/TfrmDocuments.h"
#include "gui/shell/TChPasswordDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Engine = MedicFixture::Engine;

using SettingRead = std::function<QString(const TIniParams &)>;
Q_DECLARE_METATYPE(TestEmailOutcome)
Q_DECLARE_METATYPE(SettingRead)

namespace {

// The Utilities window over a settings object of its own file, with a real
// database for the program password and a logo picture in the folder.
class UtilitiesFixture
{
public:
    explicit UtilitiesFixture(Engine engine = Engine::SQLite) : db(engine), ini(secrets, dir.filePath("medics.ini"))
    {
        context.setDm(db.dm());
        context.setIni(ini);
        context.setBoxes(boxes);
        context.setFiles(files);
        context.setClock(clock);
        ini.setCmpLogoFileName(picture("logo.png", "PNG"));
    }
    ~UtilitiesFixture() { window.reset(); }

    bool open()
    {
        window = std::make_unique<TfrmDocuments>(context, [this](QWidget *parent) {
            ++passwordDialogs;
            if (passwordDialog)
                passwordDialog(parent);
        });
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    // A 240 x 120 picture of the given format in the folder.
    QString picture(const QString &name, const char *format) const
    {
        QImage image(240, 120, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        if (!image.save(path, format))
            QTest::qFail(qPrintable("cannot write " + path), __FILE__, __LINE__);
        return path;
    }

    template<class T = QWidget> T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(QString::fromLatin1(name))), __FILE__,
                         __LINE__);
        return w;
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // The page holding the control in front, also the Email page whose tab is hidden.
    void showPageOf(const char *name) const
    {
        auto *pages = find<QTabWidget>("PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->findChild<QWidget *>(QString::fromLatin1(name))) {
                pages->setTabVisible(i, true);
                pages->setCurrentIndex(i);
            }
        }
    }
    // Types into the control after giving it the focus, replacing its text.
    void type(const char *name, const QString &text) const
    {
        showPageOf(name);
        QWidget *w = find(name);
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        else
            QTest::keyClicks(w, text);
    }
    void leave(const char *name) const { QTest::keyClick(find(name), Qt::Key_Tab); }
    // On the box itself: the rest of a wide check box's row is not part of it.
    void tick(const char *name) const
    {
        showPageOf(name);
        QWidget *box = find(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    QString stored(const QString &section, const QString &key) const
    {
        return ProfileFile(ini.path()).readString(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    MedicFixture db;
    MemorySecretStore secrets;
    TIniParams ini;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    FixedClock clock;
    AppContext context;
    std::function<void(QWidget *)> passwordDialog;
    int passwordDialogs = 0;
    std::unique_ptr<TfrmDocuments> window;
};

void fillSettings(TIniParams &ini)
{
    ini.setFirstName("Pat");
    ini.setMidName("Quinn");
    ini.setLastName("Doe");
    ini.setEmail("pat@example.org");
    ini.setTitle("Training Officer");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1\r\nsecond line").arg(i));
    ini.setUseOutlook(false);
    ini.setSmtpServer("mail.example.org");
    ini.setSmtpUser("clerk");
    ini.setSmtpPassword("pw-in-memory");
}

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void opensWithTheSettings_data();
    void opensWithTheSettings();
    void missingLogoAtOpening();
    void leavingAFieldStoresIt_data();
    void leavingAFieldStoresIt();
    void unchangedFieldStoresNothing();
    void twoLineMessageStoredWithBackslashN();
    void oneLetterMiddleName();
    void emailIsChecked_data();
    void emailIsChecked();
    void enterMovesOnInEditsOnly();
    void outlookBoxSwitchesTheSmtpFields();
    void keyringIsAskedWhenTheWindowOpens();
    void rememberPassword();
    void passwordButtonCaptions();
    void loadingALogo_data();
    void loadingALogo();
    void deactivationWritesTheFile();
    void deactivationInTheWorkArea();
    void unwritableFileIsReported();
    void testEmailThroughTheSender_data();
    void testEmailThroughTheSender();
    void testEmailTakesFieldsStillBeingTyped();
    void smtpPortAndSecurity();
};

void TestUtilities::opensWithTheSettings_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("password not remembered") << false;
    QTest::newRow("password remembered") << true;
}

void TestUtilities::opensWithTheSettings()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, remember);
    UtilitiesFixture fx;
    fillSettings(fx.ini);
    fx.ini.setRememberPassword(remember);
    QVERIFY(fx.open());
    QCOMPARE(fx.window->windowTitle(), QString("Utilities"));
    QVERIFY(fx.window->width() >= 576 && fx.window->height() >= 288);
    QCOMPARE(fx.window->minimumSize(), fx.window->maximumSize());
    auto *pages = fx.find<QTabWidget>("PageControl1");
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    QCOMPARE(tabs, QStringList({"Admin Info", "Medic", "Supervisor", "Email"}));
    QVERIFY(pages->isTabVisible(2));
    // Shown: without it a server that wants a login could not be used.
    QVERIFY(pages->isTabVisible(3));

    const QList<std::pair<const char *, QString>> texts{
        {"leUserFirstName", "Pat"},      {"leUserMiddleName", "Quinn"},
        {"leUserLastName", "Doe"},       {"meEmail", "pat@example.org"},
        {"leTitle", "Training Officer"}, {"leSmtpServer", "mail.example.org"},
        {"leSmtpUser", "clerk"},         {"lePassword", remember ? "pw-in-memory" : ""},
        {"leEmailAddress", ""}};
    for (const auto &[name, text] : texts)
        QCOMPARE(fx.find<QLineEdit>(name)->text(), text);
    const char *const boxes[] = {"mOverMsg", "m30Msg", "m60Msg", "m90Msg", "mSalutation",
                                 "sOverMsg", "s30Msg", "s60Msg", "s90Msg", "sSalutation"};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(fx.find<QPlainTextEdit>(boxes[i])->toPlainText(), QStringLiteral("Message %1\nsecond line").arg(i));
    QVERIFY(!fx.find<QCheckBox>("cbOutlook")->isChecked());
    QCOMPARE(fx.find<QCheckBox>("cbRememberPassword")->isChecked(), remember);
    QCOMPARE(fx.find<QLineEdit>("lePassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(fx.find<QLabel>("imgLogo")->pixmap().size(), QSize(240, 120));
    QCOMPARE(fx.find<QLabel>("imgLogo")->toolTip(), QString("This logo will appear on raports and letters."));
    QCOMPARE(fx.find<QLineEdit>("leUserMiddleName")->accessibleName(), QString("Middle Name"));
    QCOMPARE(fx.find<QPushButton>("btnClose")->text(), QString("&Close"));
    QCOMPARE(fx.find<QPushButton>("btnImage")->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(fx.find<QPushButton>("btnChangePassword")->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(fx.find<QPushButton>("btnChangePassword")->toolTip(),
             QString("Sets program password. If left blank no password is needed."));
    // Opening stores nothing and asks nothing.
    QCOMPARE(fx.ini.userFullName(), QString("Pat Quinn Doe"));
    QVERIFY(fx.boxes.shown().isEmpty());

    // The tab order of the Admin Info page.
    QWidget *first = fx.find("leUserFirstName");
    first->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(fx.focused(), Qt::Key_Tab);
        order << fx.focused()->objectName();
    }
    QCOMPARE(order, QStringList({"leUserMiddleName", "leUserLastName", "meEmail", "leTitle"}));
}

void TestUtilities::missingLogoAtOpening()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    const QString missing = fx.dir.filePath("gone.bmp");
    fx.ini.setCmpLogoFileName(missing);
    QVERIFY(fx.open());
    QCOMPARE(fx.boxes.texts(), QStringList{"Can't load image from file " + missing});
    QVERIFY(fx.find<QLabel>("imgLogo")->pixmap().isNull());
    QCOMPARE(fx.ini.cmpLogoFileName(), missing);
}

void TestUtilities::leavingAFieldStoresIt_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<SettingRead>("setting");
    using Read = SettingRead;
    QTest::newRow("first name") << QByteArray("leUserFirstName") << Read([](auto &i) { return i.firstName(); });
    QTest::newRow("last name") << QByteArray("leUserLastName") << Read([](auto &i) { return i.lastName(); });
    QTest::newRow("title") << QByteArray("leTitle") << Read([](auto &i) { return i.title(); });
    QTest::newRow("60 Msg, medic") << QByteArray("m60Msg") << Read([](auto &i) { return i.medicMsg60(); });
    QTest::newRow("Salutation, supervisor")
        << QByteArray("sSalutation") << Read([](auto &i) { return i.supervisorSalutation(); });
    QTest::newRow("server") << QByteArray("leSmtpServer") << Read([](auto &i) { return i.smtpServer(); });
    QTest::newRow("user id") << QByteArray("leSmtpUser") << Read([](auto &i) { return i.smtpUser(); });
    QTest::newRow("password") << QByteArray("lePassword") << Read([](auto &i) { return i.smtpPassword(); });
}

void TestUtilities::leavingAFieldStoresIt()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QByteArray, field);
    QFETCH(SettingRead, setting);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    QVERIFY(fx.open());
    fx.type(field, "Typed text");
    QCOMPARE(setting(fx.ini), QString());
    fx.leave(field);
    QCOMPARE(setting(fx.ini), QString("Typed text"));
    QVERIFY(fx.boxes.shown().isEmpty());
    // Stored in memory only: the file is written when the window is left.
    QVERIFY(!QFileInfo::exists(fx.ini.path()));
}

void TestUtilities::unchangedFieldStoresNothing()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fillSettings(fx.ini);
    QVERIFY(fx.open());
    // Changed elsewhere meanwhile (a reminder run reads the same object).
    fx.ini.setFirstName("Changed elsewhere");
    fx.ini.setMedicMsg30("Changed elsewhere");
    for (const char *name : {"leUserFirstName", "m30Msg"}) {
        fx.showPageOf(name);
        fx.find(name)->setFocus(Qt::TabFocusReason);
        fx.leave(name);
    }
    QCOMPARE(fx.ini.firstName(), QString("Changed elsewhere"));
    QCOMPARE(fx.ini.medicMsg30(), QString("Changed elsewhere"));
    // A field stored once counts as unchanged again.
    fx.type("leTitle", "Chief");
    fx.leave("leTitle");
    fx.ini.setTitle("Changed elsewhere");
    fx.find("leTitle")->setFocus(Qt::TabFocusReason);
    fx.leave("leTitle");
    QCOMPARE(fx.ini.title(), QString("Changed elsewhere"));
}

void TestUtilities::twoLineMessageStoredWithBackslashN()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    QVERIFY(fx.open());
    fx.type("mOverMsg", "Your certification is overdue.");
    // Enter makes a new line in a message box.
    QTest::keyClick(fx.find("mOverMsg"), Qt::Key_Return);
    QTest::keyClicks(fx.find("mOverMsg"), "Please renew it.");
    QCOMPARE(fx.focused(), fx.find("mOverMsg"));
    fx.leave("mOverMsg");
    QCOMPARE(fx.ini.storedMessage(TIniParams::Message::MedicOverDue),
             QString("Your certification is overdue.\\nPlease renew it."));
    QCOMPARE(fx.ini.medicOverDue(), QString("Your certification is overdue.\r\nPlease renew it."));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(fx.stored("MedicMsgs", "OverDue"), QString("Your certification is overdue.\\nPlease renew it."));
}

void TestUtilities::oneLetterMiddleName()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setFirstName("Pat");
    fx.ini.setLastName("Doe");
    QVERIFY(fx.open());
    fx.type("leUserMiddleName", "Q");
    fx.leave("leUserMiddleName");
    QCOMPARE(fx.ini.midName(), QString("Q"));
    QCOMPARE(fx.ini.userFullName(), QString("Pat Q. Doe"));
}

void TestUtilities::emailIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << "pat.doe@example.org" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("two @") << "pat@@example.org" << false;
    QTest::newRow("blank") << "pat doe@example.org" << false;
    QTest::newRow("no dot after @") << "pat@example" << false;
}

void TestUtilities::emailIsChecked()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    UtilitiesFixture fx;
    fx.ini.setEmail("old@example.org");
    QVERIFY(fx.open());
    fx.type("meEmail", typed);
    fx.leave("meEmail");
    if (valid) {
        QVERIFY(fx.boxes.shown().isEmpty());
        QCOMPARE(fx.ini.email(), typed);
        QCOMPARE(fx.focused(), fx.find("leTitle"));
        return;
    }
    QCOMPARE(fx.boxes.texts(), QStringList{EditMasks::maskMessage(EditMasks::MaskKind::Email)});
    QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QTRY_COMPARE(fx.focused(), fx.find("meEmail"));
    QCOMPARE(fx.find<QLineEdit>("meEmail")->text(), typed);
    QCOMPARE(fx.ini.email(), QString("old@example.org"));
    // Each time it is left.
    fx.leave("meEmail");
    QCOMPARE(fx.boxes.shown().size(), 2);
    QTRY_COMPARE(fx.focused(), fx.find("meEmail"));
    // Not written with the file either.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(fx.stored("User", "email"), QString("old@example.org"));
}

void TestUtilities::enterMovesOnInEditsOnly()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    QVERIFY(fx.open());
    fx.type("leUserFirstName", "Pat");
    QTest::keyClick(fx.find("leUserFirstName"), Qt::Key_Return);
    QCOMPARE(fx.focused(), fx.find("leUserMiddleName"));
    QCOMPARE(fx.ini.firstName(), QString("Pat"));
    // Enter-as-Tab goes through the e-mail check too.
    fx.type("meEmail", "not an address");
    QTest::keyClick(fx.find("meEmail"), Qt::Key_Enter);
    QCOMPARE(fx.boxes.shown().size(), 1);
    QTRY_COMPARE(fx.focused(), fx.find("meEmail"));
    fx.type("meEmail", "");
    QTest::keyClick(fx.find("meEmail"), Qt::Key_Return);
    QCOMPARE(fx.focused(), fx.find("leTitle"));

    fx.showPageOf("cbRememberPassword");
    fx.find("cbRememberPassword")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fx.find("cbRememberPassword"), Qt::Key_Return);
    QCOMPARE(fx.focused(), fx.find("leEmailAddress"));
    QVERIFY(!fx.find<QCheckBox>("cbRememberPassword")->isChecked());
    QCOMPARE(fx.boxes.shown().size(), 1);
}

void TestUtilities::outlookBoxSwitchesTheSmtpFields()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setSmtpUser("clerk");
    QVERIFY(fx.open());
    fx.window->setTestEmailSender([](const QString &) { return TestEmailOutcome::Sent; });
    fx.showPageOf("cbOutlook");
    auto *outlook = fx.find<QCheckBox>("cbOutlook");
    QVERIFY(outlook->isChecked());
    const char *const smtp[] = {"leSmtpServer",     "leSmtpUser",         "leEmailAddress", "lePassword",
                                "btnSendTestEmail", "cbRememberPassword", "seSmtpPort",     "cbSmtpSecurity"};
    for (const char *name : smtp)
        QVERIFY2(!fx.find(name)->isEnabled(), name);
    fx.tick("cbOutlook");
    for (const char *name : smtp)
        QVERIFY2(fx.find(name)->isEnabled(), name);
    QVERIFY(!fx.ini.useOutlook());
    // No server yet: the focus goes there.
    QCOMPARE(fx.focused(), fx.find("leSmtpServer"));
    fx.type("leSmtpServer", "mail.example.org");
    fx.leave("leSmtpServer");
    fx.tick("cbOutlook");
    QVERIFY(fx.ini.useOutlook());
    for (const char *name : smtp)
        QVERIFY2(!fx.find(name)->isEnabled(), name);
    // Server and user there: the focus stays.
    outlook->setFocus(Qt::TabFocusReason);
    fx.tick("cbOutlook");
    QCOMPARE(fx.focused(), static_cast<QWidget *>(outlook));
    QVERIFY(!fx.ini.useOutlook());
}

// Start-up left the keyring alone; opening the window asks it and says why it failed.
void TestUtilities::keyringIsAskedWhenTheWindowOpens()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    QFile file(fx.ini.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("[Emails]\nUseOutlook=0\nRememberPassword=1\n") > 0);
    file.close();
    fx.secrets.setAvailable(false);
    fx.ini.load();
    fx.ini.setCmpLogoFileName(fx.picture("logo.png", "PNG"));
    QVERIFY(fx.ini.passwordPending());
    QVERIFY(fx.open());
    QVERIFY(!fx.ini.passwordPending());
    QCOMPARE(fx.boxes.texts(),
             QStringList{"The remembered SMTP password cannot be read: no keyring service is available. Please type "
                         "it again in Utilities; it is kept until the program closes."});
    QCOMPARE(fx.find<QLineEdit>("lePassword")->text(), QString());
}

void TestUtilities::rememberPassword()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    QVERIFY(fx.open());
    fx.type("lePassword", "s3cret");
    fx.leave("lePassword");
    QCOMPARE(fx.ini.smtpPassword(), QString("s3cret"));
    QVERIFY(!fx.ini.rememberPassword());
    // Opened again while the password is not remembered: the field is empty, the password still in memory.
    QVERIFY(fx.open());
    QCOMPARE(fx.find<QLineEdit>("lePassword")->text(), QString());
    QCOMPARE(fx.ini.smtpPassword(), QString("s3cret"));
    fx.tick("cbRememberPassword");
    QVERIFY(fx.ini.rememberPassword());
    QVERIFY(fx.open());
    QCOMPARE(fx.find<QLineEdit>("lePassword")->text(), QString("s3cret"));
    fx.tick("cbRememberPassword");
    QVERIFY(!fx.ini.rememberPassword());
}

void TestUtilities::passwordButtonCaptions()
{
    UtilitiesFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    auto *button = fx.find<QPushButton>("btnChangePassword");
    QCOMPARE(button->text(), QString("Set &Password"));
    // The shell's change-password dialog, answered as a user would.
    QString typed = "secret";
    fx.passwordDialog = [&](QWidget *parent) {
        TChPasswordDlg dialog(fx.db.dm().ADOConnection(), fx.boxes, parent);
        dialog.findChild<QLineEdit *>("Password")->setText(typed);
        dialog.findChild<QLineEdit *>("Password2")->setText(typed);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>("OKBtn")->click(); });
        dialog.exec();
    };
    button->click();
    QCOMPARE(fx.passwordDialogs, 1);
    QCOMPARE(fx.boxes.lastText(), QString("Your password has been changed."));
    QCOMPARE(button->text(), QString("Change &Password"));
    QCOMPARE(button->accessibleName(), QString("Change Password"));
    typed.clear();
    button->click();
    QCOMPARE(button->text(), QString("Set &Password"));
    // A password set elsewhere shows when the window is shown again.
    fx.db.run("UPDATE Utils SET id = 'set elsewhere'");
    fx.window->hide();
    fx.window->show();
    QCOMPARE(button->text(), QString("Change &Password"));
}

void TestUtilities::loadingALogo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: not a picture
    QTest::newRow("bitmap") << "acme.bmp" << QByteArray("BMP");
    QTest::newRow("PNG") << "acme.png" << QByteArray("PNG");
    QTest::newRow("JPEG") << "acme.jpg" << QByteArray("JPEG");
    QTest::newRow("PNG named .bmp") << "acme-png.bmp" << QByteArray("PNG");
    QTest::newRow("not a picture") << "notes.bmp" << QByteArray();
    QTest::newRow("missing") << "gone.png" << QByteArray("-");
}

void TestUtilities::loadingALogo()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    UtilitiesFixture fx;
    const QString before = fx.ini.cmpLogoFileName();
    QVERIFY(fx.open());
    QString path = fx.dir.filePath(name);
    if (format.isEmpty()) {
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("These are not pixels.");
    } else if (format != "-") {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, format.constData()));
    }
    // Cancelling the dialog changes nothing.
    fx.find<QPushButton>("btnImage")->click();
    QCOMPARE(fx.ini.cmpLogoFileName(), before);

    fx.files.answers.enqueue(path);
    fx.find<QPushButton>("btnImage")->click();
    QCOMPARE(fx.files.asked.last(), QFileInfo(before).absolutePath());
    auto *logo = fx.find<QLabel>("imgLogo");
    if (format.isEmpty() || format == "-") {
        QCOMPARE(fx.boxes.texts(), QStringList{"Can't load image from file " + path});
        QCOMPARE(fx.ini.cmpLogoFileName(), before);
        QCOMPARE(logo->pixmap().size(), QSize(240, 120));
        return;
    }
    QVERIFY(fx.boxes.shown().isEmpty());
    QCOMPARE(fx.ini.cmpLogoFileName(), QFileInfo(path).absoluteFilePath());
    // Shown as it is, not stretched to the box.
    QCOMPARE(logo->pixmap().size(), QSize(120, 60));
    QCOMPARE(logo->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(logo->size(), QSize(240, 120));
}

void TestUtilities::deactivationWritesTheFile()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    QVERIFY(fx.open());
    fx.type("leUserLastName", "Doe");
    fx.leave("leUserLastName");
    QVERIFY(!QFileInfo::exists(fx.ini.path()));
    // Typed but not yet left: taken along too.
    fx.type("leUserFirstName", "Pat");
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(fx.stored("User", "LastName"), QString("Doe"));
    QCOMPARE(fx.stored("User", "FirstName"), QString("Pat"));
    QCOMPARE(fx.ini.firstName(), QString("Pat"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestUtilities::deactivationInTheWorkArea()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    QMdiArea area;
    area.resize(1000, 700);
    fx.window = std::make_unique<TfrmDocuments>(fx.context, [](QWidget *) {});
    QMdiSubWindow *utilities = area.addSubWindow(fx.window.get());
    // The work area deletes the window with its frame.
    const auto owned = qScopeGuard([&] { (void)fx.window.release(); });
    QMdiSubWindow *other = area.addSubWindow(new QLabel("other"));
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    area.setActiveSubWindow(utilities);
    // Placed in the middle of the work area, with no title-bar buttons.
    QVERIFY(qAbs(utilities->geometry().center().x() - area.viewport()->width() / 2) <= 1);
    QVERIFY(!(utilities->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    fx.type("leTitle", "Chief");
    fx.leave("leTitle");
    QVERIFY(fx.stored("User", "title") != "Chief");
    area.setActiveSubWindow(other);
    QCOMPARE(fx.stored("User", "title"), QString("Chief"));
    // Kept inside the work area.
    utilities->move(-50, -50);
    QCOMPARE(utilities->pos(), QPoint(0, 0));
}

void TestUtilities::unwritableFileIsReported()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    // A file where the settings' folder should be: no user can write there.
    QFile blocker(fx.dir.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TIniParams ini(fx.secrets, fx.dir.filePath("blocked/medics.ini"));
    fx.context.setIni(ini);
    ini.setCmpLogoFileName(fx.ini.cmpLogoFileName());
    QVERIFY(fx.open());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(fx.boxes.texts(), QStringList{"Unable to write to " + ini.path()});
    fx.window.reset();
}

void TestUtilities::testEmailThroughTheSender_data()
{
    QTest::addColumn<TestEmailOutcome>("outcome");
    QTest::addColumn<QByteArray>("focus");
    QTest::newRow("no address") << TestEmailOutcome::NeedAddress << QByteArray("leEmailAddress");
    QTest::newRow("no server") << TestEmailOutcome::NeedServer << QByteArray("leSmtpServer");
    QTest::newRow("no user id") << TestEmailOutcome::NeedUser << QByteArray("leSmtpUser");
    QTest::newRow("sent") << TestEmailOutcome::Sent << QByteArray("btnSendTestEmail");
    QTest::newRow("not connected") << TestEmailOutcome::NotConnected << QByteArray("btnSendTestEmail");
    QTest::newRow("failed") << TestEmailOutcome::Failed << QByteArray("btnSendTestEmail");
}

void TestUtilities::testEmailThroughTheSender()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(TestEmailOutcome, outcome);
    QFETCH(QByteArray, focus);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    QVERIFY(fx.open());
    auto *send = fx.find<QPushButton>("btnSendTestEmail");
    QVERIFY(!send->isEnabled());
    QStringList calls;
    fx.window->setTestEmailSender([&](const QString &address) {
        calls << address;
        return outcome;
    });
    QVERIFY(send->isEnabled());
    fx.type("leEmailAddress", "me@example.org");
    send->setFocus(Qt::TabFocusReason);
    QTest::keyClick(send, Qt::Key_Space);
    QCOMPARE(calls, QStringList{"me@example.org"});
    QCOMPARE(fx.focused(), fx.find(focus.constData()));
}

void TestUtilities::testEmailTakesFieldsStillBeingTyped()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    QVERIFY(fx.open());
    QStringList seen;
    fx.window->setTestEmailSender([&](const QString &address) {
        seen << address << fx.ini.smtpServer() << fx.ini.smtpUser();
        return TestEmailOutcome::Sent;
    });
    fx.type("leSmtpUser", "clerk");
    fx.leave("leSmtpUser");
    fx.type("leEmailAddress", "me@example.org");
    fx.leave("leEmailAddress");
    // Typed, and the button pressed without leaving the field (as its mnemonic can).
    fx.type("leSmtpServer", "mail.example.org");
    fx.find<QPushButton>("btnSendTestEmail")->click();
    QCOMPARE(seen, QStringList({"me@example.org", "mail.example.org", "clerk"}));
    // The address is for the test only.
    QCOMPARE(fx.ini.email(), QString());
}

void TestUtilities::smtpPortAndSecurity()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    UtilitiesFixture fx;
    fx.ini.setUseOutlook(false);
    fx.ini.setSmtpPort(2525);
    fx.ini.setSmtpSecurity("tls");
    QVERIFY(fx.open());
    auto *port = fx.find<QSpinBox>("seSmtpPort");
    auto *security = fx.find<QComboBox>("cbSmtpSecurity");
    QCOMPARE(port->value(), 2525);
    QCOMPARE(security->currentText(), QString("tls"));
    QStringList choices;
    for (int i = 0; i < security->count(); ++i)
        choices << security->itemText(i);
    QCOMPARE(choices, QStringList({"starttls-if-offered", "starttls", "tls", "none"}));
    QCOMPARE(port->accessibleName(), QString("Port"));
    QCOMPARE(security->accessibleName(), QString("Security"));

    fx.showPageOf("seSmtpPort");
    port->setFocus(Qt::TabFocusReason);
    // Left unchanged: nothing is stored.
    fx.ini.setSmtpPort(26);
    QTest::keyClick(port, Qt::Key_Tab);
    QCOMPARE(fx.ini.smtpPort(), 26);
    port->setFocus(Qt::TabFocusReason);
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(port, "587");
    QCOMPARE(fx.ini.smtpPort(), 26);
    QTest::keyClick(port, Qt::Key_Tab);
    QCOMPARE(fx.ini.smtpPort(), 587);
    security->setFocus(Qt::TabFocusReason);
    QTest::keyClick(security, Qt::Key_End);
    QCOMPARE(fx.ini.smtpSecurity(), QString("none"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(fx.stored("Emails", "SmtpPort"), QString("587"));
    QCOMPARE(fx.stored("Emails", "SmtpSecurity"), QString("none"));

    // A word the list does not know is shown as the file has it, and kept.
    fx.ini.setSmtpSecurity("ssl");
    QVERIFY(fx.open());
    QCOMPARE(fx.find<QComboBox>("cbSmtpSecurity")->currentText(), QString("ssl"));
    QCOMPARE(fx.ini.smtpSecurity(), QString("ssl"));
}

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
