#pragma once

#include <QString>

// Every message box and question of the program goes through here (caption
// "Vantrel" unless a window names its own), so tests can answer them from a script.
class MessageBoxes
{
public:
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~MessageBoxes() = default;
    virtual void inform(const QString &text) = 0;   // plain message box
    virtual void warn(const QString &text) = 0;     // warning icon
    virtual void error(const QString &text) = 0;    // error icon (with a beep)
    virtual bool confirm(const QString &text) = 0;  // Yes / No: true on Yes
    virtual Answer ask(const QString &text) = 0;    // Yes / No / Cancel
    virtual bool okCancel(const QString &text) = 0; // OK / Cancel: true on OK

    enum class Icon { None, Warning, Error };
    // A message under a caption of the window's own instead of "Vantrel".
    virtual void showCaptioned(Icon icon, const QString &caption, const QString &text)
    {
        (void)caption;
        switch (icon) {
        case Icon::None:
            inform(text);
            break;
        case Icon::Warning:
            warn(text);
            break;
        case Icon::Error:
            error(text);
            break;
        }
    }
};
