#pragma once

class TDM;
class TIniParams;
class Clock;
class MessageBoxes;
class FileDialogs;
class Desktop;
class HelpViewer;
class Printing;
class Switchboard;
class MailClient;
class SecretStore;

// The shared objects and the services that touch the outside world, handed to
// every window. Nothing else is global. Services a part of the program does not
// use may stay null in its tests.
struct AppContext
{
    TDM *dm = nullptr;
    TIniParams *ini = nullptr;
    Clock *clock = nullptr;
    MessageBoxes *boxes = nullptr;
    FileDialogs *files = nullptr;
    Desktop *desktop = nullptr;
    HelpViewer *help = nullptr;
    Printing *printing = nullptr;
    Switchboard *switchboard = nullptr;
    MailClient *mail = nullptr;
    SecretStore *secrets = nullptr;
};
