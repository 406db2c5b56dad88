#pragma once

#include "core/common/Desktop.h"
#include "core/common/FileDialogs.h"
#include "core/common/HelpViewer.h"
#include "core/common/MailClient.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

class RecordingDesktop final : public Desktop
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    QList<QUrl> urls;
    QList<Started> started;
    bool result = true;      // of openUrl
    bool startResult = true; // of startProgram

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return result;
    }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        return startResult;
    }
    Run runResult = Run::Done;
    QString runError = QStringLiteral("xdg-email: no method available for opening 'mailto:'");
    Run runProgram(const QString &program, const QStringList &arguments, int, QString *error) override
    {
        started.append({program, arguments, QString()});
        if (runResult != Run::Done)
            *error = runError;
        return runResult;
    }
};

class RecordingHelpViewer final : public HelpViewer
{
public:
    QList<int> contexts;
    QStringList topics;
    void showContext(int helpContext) override { contexts.append(helpContext); }
    void showTopic(const QString &topic) override { topics.append(topic); }
};

// Returns queued paths; an empty queue answers "cancelled".
class ScriptedFileDialogs final : public FileDialogs
{
public:
    QQueue<QString> answers;
    QStringList asked;
    QString openPicture(const QString &startPath) override { return next(startPath); }
    QString saveFile(const QString &caption, const QString &, const QString &, bool askReplace = true) override
    {
        replaceAsked.append(askReplace);
        return next(caption);
    }
    // Whether each saveFile() call left the replace question to the dialog.
    QList<bool> replaceAsked;
    QString chooseFolder(const QString &caption, const QString &) override { return next(caption); }
    // One queued answer holds the chosen paths separated by line breaks.
    QStringList openFiles(const QString &caption, const QString &, const QString &) override
    {
        const QString answer = next(caption);
        return answer.isEmpty() ? QStringList() : answer.split(QLatin1Char('\n'));
    }

private:
    QString next(const QString &what)
    {
        asked.append(what);
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};

// Writes down every call in order, as "create", "format", "to a@b", "cc a;b",
// "subject ...", "body ...", "send", "display", "connect", "disconnect".
// failAt names the first call that fails, with error.
class RecordingMailClient final : public MailClient
{
public:
    QStringList calls;
    QString failAt;
    Error error{Error::Kind::Automation, QStringLiteral("refused")};

    bool connect() override { return call(QStringLiteral("connect")); }
    void disconnect() override { calls.append(QStringLiteral("disconnect")); }
    bool createItem() override { return call(QStringLiteral("create")); }
    bool setPlainTextFormat() override { return call(QStringLiteral("format")); }
    bool addRecipient(const QString &address, RecipientType type) override
    {
        return call((type == RecipientType::To ? QStringLiteral("to ") : QStringLiteral("cc ")) + address);
    }
    bool setSubject(const QString &subject) override { return call(QStringLiteral("subject ") + subject); }
    bool setBody(const QString &body) override { return call(QStringLiteral("body ") + body); }
    bool send() override { return call(QStringLiteral("send")); }
    bool display() override { return call(QStringLiteral("display")); }
    Error lastError() const override { return m_failed ? error : Error(); }

private:
    bool call(const QString &what)
    {
        calls.append(what);
        m_failed = !failAt.isEmpty() && what.startsWith(failAt);
        return !m_failed;
    }
    bool m_failed = false;
};
