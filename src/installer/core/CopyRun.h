#pragma once

#include "installer/core/CopyPlan.h"
#include "installer/core/InstallLog.h"
#include "installer/core/InstallPlaces.h"

#include <QObject>
#include <QString>

// The copy run of the installer: copies the package into the destination by
// the copy plan, creates the launchers and saves install.log. Meant to run on
// a worker thread; everything it shows leaves through its signals, in order.
class CopyRun : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString packageFolder;
        QString destination;
        bool upgrade = false;
        bool desktopShortcut = true;
        bool menuEntry = true;
        InstallPlaces places;
    };

    static const QString LogFileName;
    // The installer itself, copied along so the install can be removed again.
    static const QString InstallerFile;

    explicit CopyRun(const Options &options, QObject *parent = nullptr);

    void run();

signals:
    void progressChanged(int position);
    void logged(const QString &line);
    void finished(bool success);

private:
    void log(const QString &line);
    void fail(const QString &line);
    void copyFile(const CopyPlan::Item &item);
    void createShortcuts();

    Options m_options;
    InstallLog m_log;
    bool m_success = true;
};
