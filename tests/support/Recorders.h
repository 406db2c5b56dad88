#pragma once

#include "core/common/Desktop.h"
#include "core/common/FileDialogs.h"
#include "core/common/HelpViewer.h"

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
    bool result = true;

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return result;
    }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        return result;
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
