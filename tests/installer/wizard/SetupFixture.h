#pragma once

#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/FileDialogs.h"
#include "installer/core/InstallPlaces.h"
#include "installer/wizard/SetupFrm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Remembers where each folder dialog starts and answers from a queue.
class FolderDialogs final : public FileDialogs
{
public:
    QStringList startedAt;
    QStringList answers;
    QString openPicture(const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, bool = true) override { return {}; }
    QString chooseFolder(const QString &, const QString &startPath) override
    {
        startedAt.append(startPath);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// A package folder, a temporary HOME with a desktop folder, and the wizard on them.
class SetupFixture
{
public:
    SetupFixture()
    {
        home = dir.filePath(QStringLiteral("home"));
        package = dir.filePath(QStringLiteral("package"));
        QDir().mkpath(home + QStringLiteral("/Desktop"));
        QDir().mkpath(package);
        qputenv("HOME", home.toLocal8Bit());
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home);
        places = InstallPlaces::forUser(false, env);
        for (const QString &name : packageFiles())
            write(package + u'/' + name, "new " + name.toUtf8());
        write(package + QStringLiteral("/license.txt"), "The licence terms.\n");
    }

    static QStringList packageFiles()
    {
        return {QStringLiteral("medic"),     QStringLiteral("medic.qch"), QStringLiteral("nologo.bmp"),
                QStringLiteral("medic.mdw"), QStringLiteral("medic.mdb"), QStringLiteral("medics.ini")};
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    SetupFrm &open()
    {
        frm = std::make_unique<SetupFrm>(boxes, files, desktop, package, places);
        frm->show();
        frm->activateWindow();
        // The focus rules are seen only in the active window.
        if (!QTest::qWaitForWindowActive(frm.get()))
            qWarning("The wizard window did not become active");
        return *frm;
    }

    template<class T> T *child(const char *name) const { return frm->findChild<T *>(QLatin1String(name)); }
    QPushButton *forward() const { return child<QPushButton>("btnGoForward"); }
    QPushButton *back() const { return child<QPushButton>("btnGoBack"); }
    QStringList log() const
    {
        QStringList lines;
        auto *list = child<QListWidget>("lbLog");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    // From the first page to the Copying page, with `destination` as the folder.
    void goToCopying(const QString &destination)
    {
        QTest::mouseClick(forward(), Qt::LeftButton);
        child<QCheckBox>("cbAccept")->setChecked(true);
        QTest::mouseClick(forward(), Qt::LeftButton);
        child<QLineEdit>("DestFolder")->setText(destination);
        QTest::mouseClick(forward(), Qt::LeftButton);
        QCOMPARE(frm->page(), SetupFrm::Shortcuts);
        QTest::mouseClick(forward(), Qt::LeftButton);
        QCOMPARE(frm->page(), SetupFrm::Copying);
    }

    // Presses Install or Upgrade and waits for the run to end.
    void copy()
    {
        QTest::mouseClick(forward(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->isCopying(), 20000);
    }

    QTemporaryDir dir;
    QString home;
    QString package;
    InstallPlaces places;
    ScriptedMessageBoxes boxes;
    FolderDialogs files;
    RecordingDesktop desktop;
    std::unique_ptr<SetupFrm> frm;
};
