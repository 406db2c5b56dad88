#include "core/settings/DocumentsRules.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "core/settings/TestEmailOutcome.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// An enumeration with the names of the mail subsystem's outcome, in another order.
enum class MailOutcome { Failed, NotConnected, NeedUser, NeedServer, NeedAddress, Sent };

} // namespace

Q_DECLARE_METATYPE(TestEmailOutcome)

class TestDocumentsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFieldEditsItsOwnSetting_data();
    void everyFieldEditsItsOwnSetting();
    void messagesKeepLineBreaksAsBackslashN();
    void fieldsInWindowOrder();
    void texts();
    void outcomeOfTheMailSubsystem_data();
    void outcomeOfTheMailSubsystem();
};

void TestDocumentsRules::everyFieldEditsItsOwnSetting_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("key"); // what TIniParams shows of it
    const QList<std::pair<const char *, const char *>> rows{{"leUserFirstName", "firstName"},
                                                            {"leUserMiddleName", "midName"},
                                                            {"leUserLastName", "lastName"},
                                                            {"meEmail", "email"},
                                                            {"leTitle", "title"},
                                                            {"mOverMsg", "message0"},
                                                            {"m30Msg", "message1"},
                                                            {"m60Msg", "message2"},
                                                            {"m90Msg", "message3"},
                                                            {"mSalutation", "message4"},
                                                            {"sOverMsg", "message5"},
                                                            {"s30Msg", "message6"},
                                                            {"s60Msg", "message7"},
                                                            {"s90Msg", "message8"},
                                                            {"sSalutation", "message9"},
                                                            {"leSmtpServer", "smtpServer"},
                                                            {"leSmtpUser", "smtpUser"},
                                                            {"lePassword", "smtpPassword"}};
    for (const auto &[component, key] : rows)
        QTest::newRow(component) << component << key;
}

void TestDocumentsRules::everyFieldEditsItsOwnSetting()
{
    QFETCH(QString, component);
    QFETCH(QString, key);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    TIniParams ini(secrets, dir.filePath("medics.ini"));
    const auto shown = [&ini] {
        QMap<QString, QString> values{{"firstName", ini.firstName()}, {"midName", ini.midName()},
                                      {"lastName", ini.lastName()},   {"email", ini.email()},
                                      {"title", ini.title()},         {"smtpServer", ini.smtpServer()},
                                      {"smtpUser", ini.smtpUser()},   {"smtpPassword", ini.smtpPassword()},
                                      {"logo", ini.cmpLogoFileName()}};
        for (int i = 0; i < TIniParams::MessageCount; ++i)
            values.insert(QStringLiteral("message%1").arg(i), ini.message(TIniParams::Message(i)));
        return values;
    };
    const QMap<QString, QString> before = shown();
    const DocumentsRules::Binding *binding = DocumentsRules::binding(component);
    QVERIFY(binding);
    binding->write(ini, "typed value");
    QMap<QString, QString> after = shown();
    QCOMPARE(after.value(key), QString("typed value"));
    QCOMPARE(binding->read(ini), QString("typed value"));
    after.insert(key, before.value(key));
    QCOMPARE(after, before);
}

void TestDocumentsRules::messagesKeepLineBreaksAsBackslashN()
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    TIniParams ini(secrets, dir.filePath("medics.ini"));
    const DocumentsRules::Binding *over = DocumentsRules::binding("mOverMsg");
    over->write(ini, "First line\nsecond line");
    QCOMPARE(ini.storedMessage(TIniParams::Message::MedicOverDue), QString("First line\\nsecond line"));
    QCOMPARE(ini.medicOverDue(), QString("First line\r\nsecond line"));
    QCOMPARE(over->read(ini), QString("First line\nsecond line"));
    // Typed as backslash and "n", it comes back as a line break.
    over->write(ini, "a\\nb");
    QCOMPARE(over->read(ini), QString("a\nb"));
}

void TestDocumentsRules::fieldsInWindowOrder()
{
    QStringList components;
    for (const DocumentsRules::Binding &b : DocumentsRules::textBindings())
        components << b.component;
    QCOMPARE(components, QStringList({"leUserFirstName", "leUserMiddleName", "leUserLastName", "meEmail", "leTitle",
                                      "mOverMsg", "m30Msg", "m60Msg", "m90Msg", "mSalutation", "sOverMsg", "s30Msg",
                                      "s60Msg", "s90Msg", "sSalutation", "leSmtpServer", "leSmtpUser", "lePassword"}));
    QVERIFY(!DocumentsRules::binding("leEmailAddress"));
}

void TestDocumentsRules::texts()
{
    QCOMPARE(DocumentsRules::passwordButtonCaption(true), QString("Change &Password"));
    QCOMPARE(DocumentsRules::passwordButtonCaption(false), QString("Set &Password"));
    QCOMPARE(DocumentsRules::logoLoadFailure("C:/logos/acme.bmp"),
             QString("Can't load image from file C:/logos/acme.bmp"));
    QCOMPARE(DocumentsRules::smtpSecurityChoices(), QStringList({"starttls-if-offered", "starttls", "tls", "none"}));
}

void TestDocumentsRules::outcomeOfTheMailSubsystem_data()
{
    QTest::addColumn<int>("mail");
    QTest::addColumn<TestEmailOutcome>("outcome");
    QTest::newRow("sent") << int(MailOutcome::Sent) << TestEmailOutcome::Sent;
    QTest::newRow("address") << int(MailOutcome::NeedAddress) << TestEmailOutcome::NeedAddress;
    QTest::newRow("server") << int(MailOutcome::NeedServer) << TestEmailOutcome::NeedServer;
    QTest::newRow("user") << int(MailOutcome::NeedUser) << TestEmailOutcome::NeedUser;
    QTest::newRow("not connected") << int(MailOutcome::NotConnected) << TestEmailOutcome::NotConnected;
    QTest::newRow("failed") << int(MailOutcome::Failed) << TestEmailOutcome::Failed;
}

void TestDocumentsRules::outcomeOfTheMailSubsystem()
{
    QFETCH(int, mail);
    QFETCH(TestEmailOutcome, outcome);
    QCOMPARE(toTestEmailOutcome(MailOutcome(mail)), outcome);
}

QTEST_MAIN(TestDocumentsRules)
#include "tst_documentsrules.moc"
