#include "core/settings/DocumentsRules.h"

#include "core/settings/TIniParams.h"

namespace DocumentsRules {

namespace {

using Message = TIniParams::Message;

// CR LF in the settings object, "\n" in a text box.
QString shown(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString typed(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

template<Message which> QString readMessage(const TIniParams &ini)
{
    return shown(ini.message(which));
}

template<Message which> void writeMessage(TIniParams &ini, const QString &text)
{
    ini.setMessage(which, typed(text));
}

template<Message which> Binding message(const char *component)
{
    return {QString::fromLatin1(component), &readMessage<which>, &writeMessage<which>};
}

} // namespace

const QList<Binding> &textBindings()
{
    static const QList<Binding> bindings{
        {QStringLiteral("leUserFirstName"), [](const TIniParams &i) { return i.firstName(); },
         [](TIniParams &i, const QString &t) {
             i.setFirstName(t);
         }},
        {QStringLiteral("leUserMiddleName"), [](const TIniParams &i) { return i.midName(); },
         [](TIniParams &i, const QString &t) {
             i.setMidName(t);
         }},
        {QStringLiteral("leUserLastName"), [](const TIniParams &i) { return i.lastName(); },
         [](TIniParams &i, const QString &t) {
             i.setLastName(t);
         }},
        {QStringLiteral("meEmail"), [](const TIniParams &i) { return i.email(); },
         [](TIniParams &i, const QString &t) {
             i.setEmail(t);
         }},
        {QStringLiteral("leTitle"), [](const TIniParams &i) { return i.title(); },
         [](TIniParams &i, const QString &t) {
             i.setTitle(t);
         }},
        message<Message::MedicOverDue>("mOverMsg"),
        message<Message::MedicMsg30>("m30Msg"),
        message<Message::MedicMsg60>("m60Msg"),
        message<Message::MedicMsg90>("m90Msg"),
        message<Message::MedicSalutation>("mSalutation"),
        message<Message::SupervisorOverDue>("sOverMsg"),
        message<Message::SupervisorMsg30>("s30Msg"),
        message<Message::SupervisorMsg60>("s60Msg"),
        message<Message::SupervisorMsg90>("s90Msg"),
        message<Message::SupervisorSalutation>("sSalutation"),
        {QStringLiteral("leSmtpServer"), [](const TIniParams &i) { return i.smtpServer(); },
         [](TIniParams &i, const QString &t) {
             i.setSmtpServer(t);
         }},
        {QStringLiteral("leSmtpUser"), [](const TIniParams &i) { return i.smtpUser(); },
         [](TIniParams &i, const QString &t) {
             i.setSmtpUser(t);
         }},
        {QStringLiteral("lePassword"), [](const TIniParams &i) { return i.smtpPassword(); },
         [](TIniParams &i, const QString &t) {
             i.setSmtpPassword(t);
         }},
    };
    return bindings;
}

const Binding *binding(const QString &component)
{
    for (const Binding &b : textBindings())
        if (b.component == component)
            return &b;
    return nullptr;
}

QString passwordButtonCaption(bool passwordSet)
{
    return passwordSet ? QStringLiteral("Change &Password") : QStringLiteral("Set &Password");
}

QString logoLoadFailure(const QString &fileName)
{
    return QStringLiteral("Can't load image from file ") + fileName;
}

QStringList smtpSecurityChoices()
{
    return {QStringLiteral("starttls-if-offered"), QStringLiteral("starttls"), QStringLiteral("tls"),
            QStringLiteral("none")};
}

} // namespace DocumentsRules
