#include "gui/shell/Windows.h"

#include "gui/records/TfrmMedic.h"
#include "gui/shell/WindowRegistry.h"

void registerAllWindows()
{
    registerWindow(Switchboard::Window::Medic, {[](AppContext &c, QWidget *p) { return new TfrmMedic(c, p); }, 1000});
}
