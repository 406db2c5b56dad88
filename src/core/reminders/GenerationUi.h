#pragma once

#include <optional>

// What a reminder run needs of the screen besides message boxes.
class GenerationUi
{
public:
    struct Choice
    {
        bool autoPrintLetters = false;
        bool autoSendEmails = false;
        bool skipReminded = false;
    };

    virtual ~GenerationUi() = default;
    // The generation dialog, made anew for each run; nothing unless closed with OK.
    virtual std::optional<Choice> chooseOutput(int numberOfLetters, int numberOfEmails) = 0;
    // The hourglass while the work table is filled.
    virtual void setBusy(bool busy) = 0;
    virtual void repaintWindow() = 0;
    // Around the messages sent at once over SMTP, whose waits for the server
    // may take minutes: a window stays alive and offers Cancel meanwhile.
    virtual void sendingBySmtp(bool begins) { (void)begins; }
    // Main window to the front, with the system beep, before the summary.
    virtual void bringMainToFront() = 0;
};
