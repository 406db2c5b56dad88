#pragma once

class QObject;

// What windows ask of the main window: press a tool button, or look at the
// single-instance reference of a window kind (nullptr while none is open).
class Switchboard
{
public:
    enum class Window {
        Medic,
        Certs,
        Sites,
        Reports,
        Reminders,
        Utilities,
        Export,
        CEUClasses,
        CEUCategories,
        Compliance
    };

    virtual ~Switchboard() = default;
    virtual void press(Window kind) = 0;
    virtual QObject *instance(Window kind) const = 0;
};
