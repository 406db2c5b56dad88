#pragma once

#include <QString>

#include <functional>

// How a test e-mail from the Utilities window went. The sender shows its own
// messages; a Need... outcome names the field the window puts the focus on.
enum class TestEmailOutcome { Sent, NeedAddress, NeedServer, NeedUser, NotConnected, Failed };

// Sends the test e-mail to `address` from the stored settings.
using TestEmailSender = std::function<TestEmailOutcome(const QString &address)>;

// The same outcome from an enumeration with the same names, such as the mail
// subsystem's own; a name missing on either side does not compile.
template<class Outcome> TestEmailOutcome toTestEmailOutcome(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Sent:
        return TestEmailOutcome::Sent;
    case Outcome::NeedAddress:
        return TestEmailOutcome::NeedAddress;
    case Outcome::NeedServer:
        return TestEmailOutcome::NeedServer;
    case Outcome::NeedUser:
        return TestEmailOutcome::NeedUser;
    case Outcome::NotConnected:
        return TestEmailOutcome::NotConnected;
    case Outcome::Failed:
        break;
    }
    return TestEmailOutcome::Failed;
}
