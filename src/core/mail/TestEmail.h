#pragma once

#include <QString>

class AppContext;

// The Utilities window's test message: checks the address and the server
// settings, sends one short plain-text message through the SMTP client and
// tells the user how it went.
class TestEmail
{
public:
    // What happened; the window puts the focus on the field a Need... names.
    enum class Outcome { Sent, NeedAddress, NeedServer, NeedUser, NotConnected, Failed };

    static Outcome send(AppContext &context, const QString &address);
};
