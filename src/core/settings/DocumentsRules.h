#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TIniParams;

// The Utilities window's rules that need no widgets.
namespace DocumentsRules {

// One text field of the window and the setting it edits. Texts go in and
// out with "\n" line breaks, as multi-line text boxes hold them.
struct Binding
{
    QString component;
    QString (*read)(const TIniParams &);
    void (*write)(TIniParams &, const QString &);
};

// Every edit and message box bound to a setting, in the order of the window:
// the Admin Info page (meEmail among them), the Medic and Supervisor pages,
// then the Email page's server, user and password.
const QList<Binding> &textBindings();
// nullptr for a component without a setting.
const Binding *binding(const QString &component);

// "Change &Password" or "Set &Password".
QString passwordButtonCaption(bool passwordSet);
// "Can't load image from file " and the name.
QString logoLoadFailure(const QString &fileName);
// The values of [Emails] SmtpSecurity, the default first.
QStringList smtpSecurityChoices();

} // namespace DocumentsRules
