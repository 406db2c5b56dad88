#include "core/settings/MemorySecretStore.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/SmtpScramble.h"
#include "core/settings/TIniParams.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QString kAllItems = QStringLiteral("* User name\n\r"
                                         "* User email\n\r"
                                         "* medic over due message\n\r"
                                         "* medic expires in 30 days message\n\r"
                                         "* medic expires in 60 days message\n\r"
                                         "* medic expires in 90 days message\n\r"
                                         "* medic salutation message\n\r"
                                         "* supervisor over due message\n\r"
                                         "* supervisor expires in 30 days message\n\r"
                                         "* supervisor expires in 60 days message\n\r"
                                         "* supervisor expires in 90 days message\n\r"
                                         "* supervisor salutation message");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : QChar(0xFEFF) + text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

void fillEverything(TIniParams &ini)
{
    ini.setFirstName("Ann");
    ini.setLastName("Lee");
    ini.setEmail("ann@example.org");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("text %1").arg(i));
}

// A keyring that has not answered: each read is counted and fails the way a
// job that timed out does, so a test sees whether and when it was asked.
class SilentSecretStore : public MemorySecretStore
{
public:
    bool read(const QString &key, QString *value, QString *error) override
    {
        ++reads;
        if (!silent)
            return MemorySecretStore::read(key, value, error);
        *error = QStringLiteral("The keyring did not answer in time");
        return false;
    }
    int reads = 0;
    bool silent = true;
};
} // namespace

class TestIniParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithoutFile();
    void shippedFileHoldsTheDefaults();
    void checkParams_data();
    void checkParams();
    void messageLineBreaks_data();
    void messageLineBreaks();
    void messagesSurviveTheFile();
    void loneLineBreakCannotBreakTheFile();
    void userFullName_data();
    void userFullName();
    void booleans_data();
    void booleans();
    void oddFiles_data();
    void oddFiles();
    void saveAndLoadKeepEverything();
    void saveRefused();
    void saveRefusedByReadOnlyFolder();
    void saveRefusedByReadOnlyFile();
    void rememberedPasswordComesBackFromTheStore();
    void forgottenPasswordIsRemoved();
    void legacyPasswordMovesToTheStore();
    void legacyPasswordWithRememberOffIsWipedNotRead();
    void noKeyringKeepsPasswordForThisRun();
    void unreadableKeyringGivesNotice();
    void keyringIsAskedOnFirstNeed_data();
    void keyringIsAskedOnFirstNeed();
    void defaultPathIsTheProgramFolder();

private:
    MemorySecretStore m_secrets;
    QTemporaryDir m_dir;
};

void TestIniParams::defaultsWithoutFile()
{
    TIniParams ini(m_secrets, m_dir.filePath("none/medics.ini"));
    ini.load();
    QCOMPARE(ini.cmpLogoFileName(), QStringLiteral("nologo.bmp"));
    QVERIFY(ini.useOutlook());
    QVERIFY(!ini.rememberPassword());
    QVERIFY(ini.firstName().isEmpty() && ini.email().isEmpty() && ini.smtpServer().isEmpty());
    QVERIFY(ini.smtpPassword().isEmpty());
    QCOMPARE(ini.smtpPort(), 25);
    QCOMPARE(ini.smtpSecurity(), QStringLiteral("starttls-if-offered"));
    QCOMPARE(ini.workgroupKey(), QStringLiteral("Vantrel-EMS-2004"));
    QString list;
    QVERIFY(!ini.checkParams(list));
    QCOMPARE(list, kAllItems);
    QVERIFY(ini.takeNotice().isEmpty());
    QVERIFY(!QFile::exists(ini.path()));
}

void TestIniParams::shippedFileHoldsTheDefaults()
{
    const QString shipped = QStringLiteral(VANTREL_FIXTURES "/../../resources/medics.ini");
    QVERIFY(QFile::exists(shipped));
    // Saving the defaults into a new file gives the shipped file byte for byte.
    const QString path = m_dir.filePath("defaults/medics.ini");
    TIniParams ini(m_secrets, path);
    QVERIFY(ini.save());
    QCOMPARE(contents(path), contents(shipped));
    TIniParams loaded(m_secrets, shipped);
    loaded.load();
    QString list;
    QVERIFY(!loaded.checkParams(list));
    QCOMPARE(list, kAllItems);
    QCOMPARE(loaded.workgroupKey(), TIniParams::defaultWorkgroupKey());
}

void TestIniParams::checkParams_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("emptyMessage");
    QTest::addColumn<bool>("useOutlook");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("list");

    QTest::newRow("complete, Outlook") << "Ann"
                                       << "Lee"
                                       << "a@b.org" << -1 << true << ""
                                       << ""
                                       << "";
    QTest::newRow("complete, SMTP") << "Ann"
                                    << "Lee"
                                    << "a@b.org" << -1 << false << "mail"
                                    << "ann"
                                    << "";
    QTest::newRow("SMTP without server and user") << "Ann"
                                                  << "Lee"
                                                  << "a@b.org" << -1 << false << ""
                                                  << ""
                                                  << "* SMTP server address\n\r* SMTP user id";
    QTest::newRow("SMTP without user") << "Ann"
                                       << "Lee"
                                       << "a@b.org" << -1 << false << "mail"
                                       << ""
                                       << "* SMTP user id";
    QTest::newRow("last name alone is a name") << ""
                                               << "Lee"
                                               << "a@b.org" << -1 << true << ""
                                               << ""
                                               << "";
    QTest::newRow("no name, no email, SMTP items last")
        << ""
        << ""
        << "" << 6 << false << ""
        << "u"
        << "* User name\n\r* User email\n\r* supervisor expires in 30 days message\n\r* SMTP server address";
    QTest::newRow("first message") << "Ann"
                                   << ""
                                   << "a@b.org" << 0 << true << ""
                                   << ""
                                   << "* medic over due message";
    QTest::newRow("last message") << "Ann"
                                  << ""
                                  << "a@b.org" << 9 << true << ""
                                  << ""
                                  << "* supervisor salutation message";
}

void TestIniParams::checkParams()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, email);
    QFETCH(int, emptyMessage);
    QFETCH(bool, useOutlook);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, list);

    TIniParams ini(m_secrets, m_dir.filePath("unused.ini"));
    fillEverything(ini);
    ini.setFirstName(firstName);
    ini.setLastName(lastName);
    ini.setEmail(email);
    if (emptyMessage >= 0)
        ini.setMessage(TIniParams::Message(emptyMessage), QString());
    ini.setUseOutlook(useOutlook);
    ini.setSmtpServer(server);
    ini.setSmtpUser(user);
    QString out = QStringLiteral("old");
    QCOMPARE(ini.checkParams(out), list.isEmpty());
    QCOMPARE(out, list);
}

void TestIniParams::messageLineBreaks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("two lines") << "first\r\nsecond"
                               << "first\\nsecond"
                               << "first\r\nsecond";
    QTest::newRow("every break") << "\r\na\r\n\r\nb\r\n"
                                 << "\\na\\n\\nb\\n"
                                 << "\r\na\r\n\r\nb\r\n";
    QTest::newRow("typed backslash-n becomes a break") << "C:\\new"
                                                       << "C:\\new"
                                                       << "C:\r\new";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\rb"
                             << "a\rb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\nb"
                             << "a\nb";
    QTest::newRow("CR before CR LF") << "a\r\r\nb"
                                     << "a\r\\nb"
                                     << "a\r\r\nb";
    QTest::newRow("LF CR is not a break") << "a\n\rb"
                                          << "a\n\rb"
                                          << "a\n\rb";
    QTest::newRow("double backslash") << "a\\\\nb"
                                      << "a\\\\nb"
                                      << "a\\\r\nb";
}

void TestIniParams::messageLineBreaks()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, readBack);
    TIniParams ini(m_secrets, m_dir.filePath("unused.ini"));
    ini.setSupervisorMsg60(typed);
    QCOMPARE(ini.storedMessage(TIniParams::Message::SupervisorMsg60), stored);
    QCOMPARE(ini.supervisorMsg60(), readBack);
}

void TestIniParams::messagesSurviveTheFile()
{
    const QString path = m_dir.filePath("messages.ini");
    TIniParams ini(m_secrets, path);
    ini.setMedicOverDue("Dear medic,\r\nrenew now.");
    ini.setMedicMsg30("thirty");
    ini.setMedicMsg60("sixty");
    ini.setMedicMsg90("ninety");
    ini.setMedicSalutation("Sincerely,\r\n");
    ini.setSupervisorOverDue("Your medic:");
    ini.setSupervisorMsg30("s30");
    ini.setSupervisorMsg60("s60");
    ini.setSupervisorMsg90("s90");
    ini.setSupervisorSalutation("Regards");
    QVERIFY(ini.save());
    QVERIFY(contents(path).contains("[MedicMsgs]\nOverDue=Dear medic,\\nrenew now.\n"));

    TIniParams again(m_secrets, path);
    again.load();
    QCOMPARE(again.medicOverDue(), QStringLiteral("Dear medic,\r\nrenew now."));
    QCOMPARE(again.medicMsg30(), QStringLiteral("thirty"));
    QCOMPARE(again.medicMsg60(), QStringLiteral("sixty"));
    QCOMPARE(again.medicMsg90(), QStringLiteral("ninety"));
    QCOMPARE(again.medicSalutation(), QStringLiteral("Sincerely,\r\n"));
    QCOMPARE(again.supervisorOverDue(), QStringLiteral("Your medic:"));
    QCOMPARE(again.supervisorMsg30(), QStringLiteral("s30"));
    QCOMPARE(again.supervisorMsg60(), QStringLiteral("s60"));
    QCOMPARE(again.supervisorMsg90(), QStringLiteral("s90"));
    QCOMPARE(again.supervisorSalutation(), QStringLiteral("Regards"));
}

void TestIniParams::loneLineBreakCannotBreakTheFile()
{
    const QString path = m_dir.filePath("lone.ini");
    TIniParams ini(m_secrets, path);
    ini.setMedicMsg90("a\n[Emails]\nUseOutlook=0");
    QCOMPARE(ini.medicMsg90(), QStringLiteral("a\n[Emails]\nUseOutlook=0"));
    QVERIFY(ini.save());
    TIniParams again(m_secrets, path);
    again.load();
    QCOMPARE(again.medicMsg90(), QStringLiteral("a [Emails] UseOutlook=0"));
    QVERIFY(again.useOutlook());
}

void TestIniParams::userFullName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("mid");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("full");
    QTest::newRow("all three, initial") << "John"
                                        << "Q"
                                        << "Public"
                                        << "John Q. Public";
    QTest::newRow("longer middle name") << "John"
                                        << "Quincy"
                                        << "Public"
                                        << "John Quincy Public";
    QTest::newRow("initial with its own dot") << "John"
                                              << "Q."
                                              << "Public"
                                              << "John Q. Public";
    QTest::newRow("no middle name") << "John"
                                    << ""
                                    << "Public"
                                    << "John Public";
    QTest::newRow("first name only") << "John"
                                     << ""
                                     << ""
                                     << "John";
    QTest::newRow("no first name") << ""
                                   << ""
                                   << "Public"
                                   << " Public";
    QTest::newRow("middle initial only") << ""
                                         << "Q"
                                         << ""
                                         << " Q.";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "";
}

void TestIniParams::userFullName()
{
    QFETCH(QString, first);
    QFETCH(QString, mid);
    QFETCH(QString, last);
    QFETCH(QString, full);
    TIniParams ini(m_secrets, m_dir.filePath("unused.ini"));
    ini.setFirstName(first);
    ini.setMidName(mid);
    ini.setLastName(last);
    QCOMPARE(ini.userFullName(), full);
}

void TestIniParams::booleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("useOutlook");
    QTest::addColumn<bool>("remember");
    QTest::newRow("zero") << QByteArray("0") << false << false;
    QTest::newRow("one") << QByteArray("1") << true << true;
    QTest::newRow("minus one is true") << QByteArray("-1") << true << true;
    QTest::newRow("any non-zero integer") << QByteArray("7") << true << true;
    QTest::newRow("word gives the default") << QByteArray("true") << true << false;
    QTest::newRow("empty gives the default") << QByteArray("") << true << false;
}

void TestIniParams::booleans()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, useOutlook);
    QFETCH(bool, remember);
    const QString path = m_dir.filePath("booleans.ini");
    putFile(path, "[Emails]\nUseOutlook=" + value + "\nRememberPassword=" + value + "\n");
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(ini.useOutlook(), useOutlook);
    QCOMPARE(ini.rememberPassword(), remember);
}

void TestIniParams::oddFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<bool>("useOutlook");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("overDueLength");

    QTest::newRow("no sections") << QByteArray("FirstName=Ann\nUseOutlook=0\nOverDue=x\n") << "" << true << false << 0;
    QTest::newRow("duplicate keys: the first counts")
        << QByteArray("[User]\nFirstName=Ann\nFirstName=Bea\n[Emails]\nUseOutlook=0\nUseOutlook=1\n") << "Ann" << false
        << false << 0;
    QTest::newRow("very long message") << "[MedicMsgs]\nOverDue=" + QByteArray(10000, 'x') + "\n"
                                       << "" << true << false << ProfileFile::MaxValueLength;
    QTest::newRow("Booleans that are no integers")
        << QByteArray("[Emails]\nUseOutlook=no\nRememberPassword=yes\nSmtpPassword=0762FE5F\n") << "" << true << false
        << 0;
    QTest::newRow("only a byte order mark") << QByteArray("\xEF\xBB\xBF") << "" << true << false << 0;
    QRandomGenerator random(1998);
    QByteArray garbage(8192, '\0');
    for (char &c : garbage)
        c = static_cast<char>(random.bounded(256));
    QTest::newRow("binary garbage") << garbage << "" << true << false << 0;
    const QString settings = QStringLiteral("[User]\r\nFirstName=\u0141ukasz\r\n[Emails]\r\nUseOutlook=0\r\n"
                                            "RememberPassword=1\r\n[MedicMsgs]\r\nOverDue=a\\nb\r\n");
    QTest::newRow("UTF-16 LE") << utf16(settings, false) << "\u0141ukasz" << false << true << 4;
    QTest::newRow("UTF-16 BE, CR only") << utf16(QString(settings).replace("\r\n", "\r"), true) << "\u0141ukasz"
                                        << false << true << 4;
    QTest::newRow("CR only") << QByteArray("[User]\rFirstName=Ann\r[Emails]\rUseOutlook=0\rRememberPassword=1\r")
                             << "Ann" << false << true << 0;
    QTest::newRow("CR CR LF") << QByteArray("[User]\r\r\nFirstName=Ann\r\r\n[Emails]\r\r\nUseOutlook=0\r\r\n"
                                            "RememberPassword=1\r\r\n")
                              << "Ann" << false << true << 0;
    QTest::newRow("two UTF-8 marks, Windows-1252")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[User]\r\nFirstName=Ren\xE9\r\n[Emails]\r\nUseOutlook=0\r\n")
        << "Ren\u00E9" << false << false << 0;
}

void TestIniParams::oddFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, firstName);
    QFETCH(bool, useOutlook);
    QFETCH(bool, remember);
    QFETCH(int, overDueLength);
    const QString path = m_dir.filePath("odd.ini");
    putFile(path, file);
    const ProfileFile::Encoding encoding = ProfileFile(path).encoding();
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(ini.firstName(), firstName);
    QCOMPARE(ini.useOutlook(), useOutlook);
    QCOMPARE(ini.rememberPassword(), remember);
    QCOMPARE(ini.medicOverDue().size(), overDueLength);
    QCOMPARE(ini.cmpLogoFileName(), QStringLiteral("nologo.bmp"));
    QVERIFY(ini.smtpPassword().isEmpty());
    QString list;
    QVERIFY(!ini.checkParams(list));

    // Saved and read again, nothing changes.
    QVERIFY(ini.save());
    TIniParams again(store, path);
    again.load();
    QCOMPARE(again.firstName(), firstName);
    QCOMPARE(again.useOutlook(), useOutlook);
    QCOMPARE(again.medicOverDue().size(), overDueLength);
    QCOMPARE(again.rememberPassword(), remember);
    QCOMPARE(store.writeCount(), 0);
    QCOMPARE(ProfileFile(path).encoding(), encoding);
}

void TestIniParams::saveAndLoadKeepEverything()
{
    const QString path = m_dir.filePath("roundtrip.ini");
    putFile(path, "; kept comment\r\n[User]\r\nFirstName=old\r\nNickname=keep me\r\n[Other]\r\nx=1\r\n");
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    ini.setCmpLogoFileName(QStringLiteral("/srv/logo \u00E9.png"));
    ini.setFirstName("Ann");
    ini.setMidName("B");
    ini.setLastName("Cole");
    ini.setEmail("ann@example.org");
    ini.setTitle("Training officer");
    ini.setUseOutlook(false);
    ini.setSmtpServer("smtp.example.org");
    ini.setSmtpUser("acole");
    ini.setSmtpPort(587);
    ini.setSmtpSecurity("starttls");
    ini.setWorkgroupKey("Another-16-chars");
    QVERIFY(ini.save());

    const QByteArray file = contents(path);
    QVERIFY(file.startsWith("; kept comment\r\n[User]\r\nFirstName=Ann\r\nNickname=keep me\r\nMidName=B\r\n"));
    QVERIFY(file.contains("[Other]\r\nx=1\r\n[Files]\r\n"));
    QVERIFY(file.endsWith("[Database]\r\nWorkgroupKey=Another-16-chars\r\n"));

    TIniParams again(store, path);
    again.load();
    QCOMPARE(again.cmpLogoFileName(), QStringLiteral("/srv/logo \u00E9.png"));
    QCOMPARE(again.userFullName(), QStringLiteral("Ann B. Cole"));
    QCOMPARE(again.email(), QStringLiteral("ann@example.org"));
    QCOMPARE(again.title(), QStringLiteral("Training officer"));
    QVERIFY(!again.useOutlook());
    QCOMPARE(again.smtpServer(), QStringLiteral("smtp.example.org"));
    QCOMPARE(again.smtpUser(), QStringLiteral("acole"));
    QCOMPARE(again.smtpPort(), 587);
    QCOMPARE(again.smtpSecurity(), QStringLiteral("starttls"));
    QCOMPARE(again.workgroupKey(), QStringLiteral("Another-16-chars"));
}

void TestIniParams::saveRefused()
{
    const QString blocker = m_dir.filePath("blocker");
    putFile(blocker, "a file, not a folder");
    const QString path = blocker + "/medics.ini";
    TIniParams ini(m_secrets, path);
    ini.setFirstName("Ann");
    QString error;
    QVERIFY(!ini.save(&error));
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(contents(blocker), QByteArray("a file, not a folder"));
    QCOMPARE(ini.firstName(), QStringLiteral("Ann"));
}

void TestIniParams::saveRefusedByReadOnlyFolder()
{
    if (::geteuid() == 0)
        QSKIP("Running as root: a read-only folder does not stop root from writing");
    QTemporaryDir dir;
    const QString path = dir.filePath("medics.ini");
    putFile(path, "[User]\nFirstName=old\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    TIniParams ini(m_secrets, path);
    ini.load();
    ini.setFirstName("new");
    QString error;
    const bool saved = ini.save(&error);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(contents(path), QByteArray("[User]\nFirstName=old\n"));
}

void TestIniParams::saveRefusedByReadOnlyFile()
{
    const QString path = m_dir.filePath("readonly.ini");
    const QByteArray before = "[User]\r\nFirstName=old\r\n[Emails]\r\nUseOutlook=0\r\n";
    putFile(path, before);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TIniParams ini(m_secrets, path);
    ini.load();
    QCOMPARE(ini.firstName(), QStringLiteral("old"));
    ini.setFirstName("new");
    QString error;
    QVERIFY(!ini.save(&error));
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(contents(path), before);
    QCOMPARE(ini.firstName(), QStringLiteral("new"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

void TestIniParams::rememberedPasswordComesBackFromTheStore()
{
    const QString path = m_dir.filePath("remember.ini");
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    ini.setRememberPassword(true);
    ini.setSmtpPassword(QStringLiteral("s3cret \u00E9"));
    QVERIFY(ini.save());
    QVERIFY(ini.save());
    QCOMPARE(store.value(TIniParams::secretKey()), QStringLiteral("s3cret \u00E9"));
    // The keyring is not asked again for an unchanged password.
    QCOMPARE(store.writeCount(), 1);

    const QByteArray file = contents(path);
    QVERIFY(file.contains("RememberPassword=1\nSmtpServer=\nSmtpUser=\nSmtpPassword=\n"));
    QVERIFY(!file.contains("s3cret"));

    TIniParams restart(store, path);
    restart.load();
    QCOMPARE(restart.smtpPassword(), QStringLiteral("s3cret \u00E9"));
    QVERIFY(restart.takeNotice().isEmpty());
}

void TestIniParams::forgottenPasswordIsRemoved()
{
    const QString path = m_dir.filePath("forget.ini");
    MemorySecretStore store;
    {
        TIniParams ini(store, path);
        ini.setRememberPassword(true);
        ini.setSmtpPassword("pw");
        QVERIFY(ini.save());
    }
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(ini.smtpPassword(), QStringLiteral("pw"));
    ini.setRememberPassword(false);
    QVERIFY(ini.save());
    QVERIFY(!store.contains(TIniParams::secretKey()));
    // Still held for this run.
    QCOMPARE(ini.smtpPassword(), QStringLiteral("pw"));

    TIniParams restart(store, path);
    restart.load();
    QVERIFY(restart.smtpPassword().isEmpty());
}

void TestIniParams::legacyPasswordMovesToTheStore()
{
    const QString path = m_dir.filePath("legacy.ini");
    QVERIFY(QFile::copy(VANTREL_FIXTURES "/settings/windows1252.ini", path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(ini.smtpPassword(), QStringLiteral("P\u00E4ssw\u00F6rd"));
    QCOMPARE(store.value(TIniParams::secretKey()), QStringLiteral("P\u00E4ssw\u00F6rd"));
    QCOMPARE(ini.userFullName(), QStringLiteral("Ren\u00E9 J. Dubois"));
    QCOMPARE(ini.title(), QStringLiteral("Directeur m\u00E9dical"));
    QCOMPARE(ini.cmpLogoFileName(), QStringLiteral("C:\\Program Files\\Vantrel\\logo_Caf\u00E9.bmp"));
    QCOMPARE(ini.medicOverDue(), QStringLiteral("Your certifications are overdue.\r\nPlease renew them now."));
    QVERIFY(!ini.useOutlook());
    QVERIFY(ini.takeNotice().isEmpty());

    // Blanked on disk at once, in the file's own line ends and code page.
    QByteArray file = contents(path);
    QVERIFY(file.contains("SmtpUser=rdubois\r\nSmtpPassword=\r\nLastRun=2004-05-06\r\n"));
    QVERIFY(file.contains("FirstName=Ren\xE9\r\n"));

    QVERIFY(ini.save());
    file = contents(path);
    QVERIFY(file.startsWith("; written by the Windows program\r\n[Files]\r\n"));
    // Keys the old program did not know go at the end of their section.
    QVERIFY(file.contains("SmtpPassword=\r\nLastRun=2004-05-06\r\nSmtpPort=25\r\nSmtpSecurity=starttls-if-offered\r\n"
                          "[Database]\r\nWorkgroupKey=Vantrel-EMS-2004\r\n"));
    QVERIFY(file.contains("FirstName=Ren\xE9\r\n"));

    TIniParams restart(store, path);
    restart.load();
    QCOMPARE(restart.smtpPassword(), QStringLiteral("P\u00E4ssw\u00F6rd"));
}

void TestIniParams::legacyPasswordWithRememberOffIsWipedNotRead()
{
    const QString path = m_dir.filePath("legacy-off.ini");
    QString scrambled;
    QVERIFY(SmtpScramble::scramble("old", &scrambled));
    putFile(path, "[Emails]\nRememberPassword=0\nSmtpPassword=" + scrambled.toLatin1() + "\n");
    MemorySecretStore store;
    TIniParams ini(store, path);
    ini.load();
    QVERIFY(ini.smtpPassword().isEmpty());
    QCOMPARE(store.writeCount(), 0);
    QVERIFY(ini.save());
    QVERIFY(!contents(path).contains(scrambled.toLatin1()));
    QVERIFY(contents(path).contains("SmtpPassword=\n"));
}

void TestIniParams::noKeyringKeepsPasswordForThisRun()
{
    const QString path = m_dir.filePath("nokeyring.ini");
    QString scrambled;
    QVERIFY(SmtpScramble::scramble("legacy", &scrambled));
    putFile(path, "[Emails]\nRememberPassword=1\nSmtpPassword=" + scrambled.toLatin1() + "\n");
    MemorySecretStore store;
    store.setAvailable(false);
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(ini.smtpPassword(), QStringLiteral("legacy"));
    const QString notice = ini.takeNotice();
    QVERIFY2(notice.startsWith("The SMTP password cannot be remembered on this computer"), qPrintable(notice));
    QVERIFY(ini.takeNotice().isEmpty());

    ini.setSmtpPassword("typed again");
    QVERIFY(ini.save());
    QVERIFY(ini.save());
    QVERIFY(ini.takeNotice().isEmpty());
    QCOMPARE(ini.smtpPassword(), QStringLiteral("typed again"));
    QVERIFY(!contents(path).contains(scrambled.toLatin1()));
    QVERIFY(!contents(path).contains("typed again"));
}

void TestIniParams::unreadableKeyringGivesNotice()
{
    const QString path = m_dir.filePath("locked.ini");
    putFile(path, "[Emails]\nRememberPassword=1\nSmtpPassword=\n");
    MemorySecretStore store;
    store.setAvailable(false);
    TIniParams ini(store, path);
    ini.load();
    QVERIFY(ini.smtpPassword().isEmpty());
    QVERIFY(ini.rememberPassword());
    QVERIFY(ini.takeNotice().startsWith("The remembered SMTP password cannot be read"));
    ini.setSmtpPassword("pw");
    QVERIFY(ini.save());
    QVERIFY(ini.takeNotice().isEmpty());
}

void TestIniParams::keyringIsAskedOnFirstNeed_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("answers") << false;
    QTest::newRow("never answers") << true;
}

// Start-up loads the settings and saves them on the way out without asking
// the keyring; the first read of the password asks it once.
void TestIniParams::keyringIsAskedOnFirstNeed()
{
    QFETCH(bool, silent);
    const QString path = m_dir.filePath("first-need.ini");
    putFile(path, "[Emails]\nRememberPassword=1\nSmtpPassword=\n");
    SilentSecretStore store;
    QString error;
    QVERIFY(store.write(TIniParams::secretKey(), "kept", &error));
    store.silent = silent;
    TIniParams ini(store, path);
    ini.load();
    QCOMPARE(store.reads, 0);
    QVERIFY(ini.passwordPending());
    ini.setSmtpServer("mail.example.org");
    QVERIFY(ini.save());
    // Not read, so not overwritten with an empty one.
    QCOMPARE(store.value(TIniParams::secretKey()), QStringLiteral("kept"));
    QCOMPARE(store.writeCount(), 1);
    QVERIFY(ini.takeNotice().isEmpty());

    QCOMPARE(ini.smtpPassword(), silent ? QString() : QStringLiteral("kept"));
    QCOMPARE(ini.smtpPassword(), silent ? QString() : QStringLiteral("kept"));
    QCOMPARE(store.reads, 1);
    const QString notice = ini.takeNotice();
    if (silent)
        QCOMPARE(notice, QStringLiteral("The remembered SMTP password cannot be read: the keyring did not answer in "
                                        "time. Please type it again in Utilities; it is kept until the program "
                                        "closes."));
    else
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
    QVERIFY(ini.save());
    QCOMPARE(store.value(TIniParams::secretKey()), QStringLiteral("kept"));
}

void TestIniParams::defaultPathIsTheProgramFolder()
{
    QTemporaryDir program;
    // A package installation: nothing in the program folder, the user's folder,
    // whatever the application is called.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vantrel";
    QCOMPARE(SettingsPlace::iniPathFor(program.path()), user + "/medics.ini");
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("medic");
    QCOMPARE(SettingsPlace::iniPathFor(program.path()), user + "/medics.ini");
    QCoreApplication::setApplicationName(name);
    QCOMPARE(SettingsPlace::passwordFilePath(), user + "/smtp-password");
    // A wizard installation: the file beside the program.
    QFile file(program.filePath("medics.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(SettingsPlace::iniPathFor(program.path()), program.filePath("medics.ini"));
    QCOMPARE(TIniParams::defaultPath(), SettingsPlace::iniPath());
    QCOMPARE(TIniParams(m_secrets).path(), TIniParams::defaultPath());
}

QTEST_GUILESS_MAIN(TestIniParams)
#include "tst_iniparams.moc"
