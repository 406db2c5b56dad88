#include "gui/shell/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Needed before the rights test can show its message; no window exists yet.
    QApplication app(argc, argv);
    Startup startup;
    return startup.run();
}
