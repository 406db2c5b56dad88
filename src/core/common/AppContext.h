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
class SmtpClient;
class SecretStore;
class DocumentCopies;

// The shared objects and the services that touch the outside world, handed to
// every window. Nothing else is global. The program installs every one of them
// at start-up and a test installs the ones its code uses. There is no way to ask
// whether one is there: asking for one that was never installed ends the program
// with its name, so a forgotten service shows at once instead of as a window
// quietly skipping a question.
class AppContext
{
public:
    TDM &dm() const { return need(m_dm, "data module (TDM)"); }
    TIniParams &ini() const { return need(m_ini, "settings (TIniParams)"); }
    Clock &clock() const { return need(m_clock, "clock"); }
    MessageBoxes &boxes() const { return need(m_boxes, "message boxes"); }
    FileDialogs &files() const { return need(m_files, "file dialogs"); }
    Desktop &desktop() const { return need(m_desktop, "desktop"); }
    HelpViewer &help() const { return need(m_help, "help viewer"); }
    Printing &printing() const { return need(m_printing, "printing"); }
    Switchboard &switchboard() const { return need(m_switchboard, "switchboard"); }
    MailClient &mail() const { return need(m_mail, "mail client"); }
    SmtpClient &smtp() const { return need(m_smtp, "SMTP client"); }
    SecretStore &secrets() const { return need(m_secrets, "secret store"); }
    DocumentCopies &copies() const { return need(m_copies, "document copies"); }

    // The object must outlive every window that reaches it through this context.
    void setDm(TDM &dm) { m_dm = &dm; }
    void setIni(TIniParams &ini) { m_ini = &ini; }
    void setClock(Clock &clock) { m_clock = &clock; }
    void setBoxes(MessageBoxes &boxes) { m_boxes = &boxes; }
    void setFiles(FileDialogs &files) { m_files = &files; }
    void setDesktop(Desktop &desktop) { m_desktop = &desktop; }
    void setHelp(HelpViewer &help) { m_help = &help; }
    void setPrinting(Printing &printing) { m_printing = &printing; }
    void setSwitchboard(Switchboard &switchboard) { m_switchboard = &switchboard; }
    void setMail(MailClient &mail) { m_mail = &mail; }
    void setSmtp(SmtpClient &smtp) { m_smtp = &smtp; }
    void setSecrets(SecretStore &secrets) { m_secrets = &secrets; }
    void setCopies(DocumentCopies &copies) { m_copies = &copies; }

private:
    template<class T> static T &need(T *service, const char *name)
    {
        if (!service)
            missing(name);
        return *service;
    }
    [[noreturn]] static void missing(const char *name);

    TDM *m_dm = nullptr;
    TIniParams *m_ini = nullptr;
    Clock *m_clock = nullptr;
    MessageBoxes *m_boxes = nullptr;
    FileDialogs *m_files = nullptr;
    Desktop *m_desktop = nullptr;
    HelpViewer *m_help = nullptr;
    Printing *m_printing = nullptr;
    Switchboard *m_switchboard = nullptr;
    MailClient *m_mail = nullptr;
    SmtpClient *m_smtp = nullptr;
    SecretStore *m_secrets = nullptr;
    DocumentCopies *m_copies = nullptr;
};
