#include "gui/shell/Windows.h"

#include "core/common/AppContext.h"
#include "core/data/TDM.h"
#include "core/mail/TestEmail.h"
#include "gui/records/TFormCEUCategories.h"
#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmMedic.h"
#include "gui/records/TfrmSites.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/reports/TfrmCompliance.h"
#include "gui/reports/TfrmExport.h"
#include "gui/reports/TfrmReport.h"
#include "gui/settings/TfrmDocuments.h"
#include "gui/shell/TChPasswordDlg.h"
#include "gui/shell/WindowRegistry.h"

namespace {

QWidget *makeUtilities(AppContext &c, QWidget *parent)
{
    auto *window = new TfrmDocuments(
        c,
        [&c](QWidget *over) {
            TChPasswordDlg dialog(c.dm().ADOConnection(), c.boxes(), over);
            dialog.exec();
        },
        parent);
    window->setTestEmailSender(
        [&c](const QString &address) { return toTestEmailOutcome(TestEmail::send(c, address)); });
    return window;
}

} // namespace

void registerAllWindows()
{
    registerWindow(Switchboard::Window::Medic, {[](AppContext &c, QWidget *p) { return new TfrmMedic(c, p); }, 1000});
    registerWindow(Switchboard::Window::Certs,
                   {[](AppContext &c, QWidget *p) { return new TfrmCerts(c, p); }, TfrmCerts::HelpContext});
    registerWindow(Switchboard::Window::Sites,
                   {[](AppContext &c, QWidget *p) { return new TfrmSites(c, p); }, TfrmSites::HelpContext});
    registerWindow(Switchboard::Window::Reminders,
                   {[](AppContext &c, QWidget *p) { return new TfrmReminders(c, p); }, TfrmReminders::HelpContext});
    registerWindow(Switchboard::Window::Reports,
                   {[](AppContext &c, QWidget *p) { return new TfrmReport(c, p); }, TfrmReport::HelpContext});
    registerWindow(Switchboard::Window::Export,
                   {[](AppContext &c, QWidget *p) { return new TfrmExport(c, p); }, TfrmExport::HelpContext});
    registerWindow(Switchboard::Window::Compliance,
                   {[](AppContext &c, QWidget *p) { return new TfrmCompliance(c, p); }, TfrmCompliance::HelpContext});
    registerWindow(Switchboard::Window::Utilities, {&makeUtilities, TfrmDocuments::HelpContext});
    registerWindow(Switchboard::Window::CEUCategories,
                   {[](AppContext &c, QWidget *p) { return new TFormCEUCategories(c, p); }, 0, true});
}
