#include "gui/shell/Windows.h"

#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmMedic.h"
#include "gui/records/TfrmSites.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/reports/TfrmExport.h"
#include "gui/reports/TfrmReport.h"
#include "gui/shell/WindowRegistry.h"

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
}
