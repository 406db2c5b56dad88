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
    QString saveFile(const QString &caption, const QString &, const QString &) override { return next(caption); }
    QString chooseFolder(const QString &caption, const QString &) override { return next(caption); }

private:
    QString next(const QString &what)
    {
        asked.append(what);
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};

// Keeps every message handed over; canSend and the answers are set by the test.
class RecordingMailClient final : public MailClient
{
public:
    QList<Message> sent;
    QList<Message> displayed;
    bool sends = true;
    bool result = true;
    QString error;

    bool canSend() const override { return sends; }
    bool send(const Message &message) override
    {
        sent.append(message);
        return result;
    }
    bool display(const Message &message) override
    {
        displayed.append(message);
        return result;
    }
    QString lastError() const override { return result ? QString() : error; }
};
