#include "gui/shell/Windows.h"

#include "gui/records/TFormCEUCategories.h"
#include "gui/records/TfrmMedic.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/shell/WindowRegistry.h"

void registerAllWindows()
{
    registerWindow(Switchboard::Window::Medic, {[](AppContext &c, QWidget *p) { return new TfrmMedic(c, p); }, 1000});
    registerWindow(Switchboard::Window::Reminders,
                   {[](AppContext &c, QWidget *p) { return new TfrmReminders(c, p); }, TfrmReminders::HelpContext});
    registerWindow(Switchboard::Window::CEUCategories,
                   {[](AppContext &c, QWidget *p) { return new TFormCEUCategories(c, p); }, 0, true});
}
