#include "installer/core/CopyRun.h"

#include "installer/core/Shortcuts.h"

#include "core/common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

// Copies to a temporary name beside the target and renames it over the target
// only when complete, so a failure leaves the earlier file as it was.
bool copyReplacing(const QString &source, const QString &target)
{
    const QString temp = target + QStringLiteral(".setup-new");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile::remove(temp);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool ok = true;
    QByteArray chunk;
    while (ok && !in.atEnd()) {
        chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    ok = ok && QFile::setPermissions(temp, in.permissions());
    ok = ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok)
        QFile::remove(temp);
    return ok;
}

bool exists(const QString &path)
{
    // A dangling link is an existing entry too; copying over it replaces the link.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

const QString CopyRun::LogFileName = QStringLiteral("install.log");
const QString CopyRun::InstallerFile = QStringLiteral("install");

CopyRun::CopyRun(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    m_options.destination = QDir::cleanPath(m_options.destination);
}

void CopyRun::log(const QString &line)
{
    m_log.append(line);
    emit logged(line);
}

void CopyRun::fail(const QString &line)
{
    log(line);
    m_success = false;
}

void CopyRun::copyFile(const CopyPlan::Item &item)
{
    const QString source = QDir(m_options.packageFolder).filePath(item.file);
    const QString target = m_options.destination + u'/' + item.file;
    if (!QFileInfo::exists(source)) {
        fail(QStringLiteral("Source file ") + item.file
             + QStringLiteral(" does not exist! Install package is corrupted."));
        return;
    }
    // A link planted by another user is no file of ours: the copy replaces
    // the link itself, never the file it points to.
    const bool planted = PrivateFile::isForeignLink(target);
    if (item.rule == CopyPlan::Rule::Replace || planted || !exists(target)) {
        if (copyReplacing(source, target))
            log(item.file + QStringLiteral(" => ") + target);
        else
            fail(QStringLiteral("Error during copying ") + item.file + QStringLiteral(" => ") + target);
    }
    const QFileInfo info(target);
    if (!info.exists()) {
        fail(QStringLiteral("Error during checking file attributes of ") + target);
        return;
    }
    // Files from read-only media arrive read-only; the other bits stay.
    const QFile::Permissions permissions = info.permissions();
    if (!permissions.testFlag(QFile::WriteOwner))
        QFile::setPermissions(target, permissions | QFile::WriteOwner | QFile::WriteUser);
}

void CopyRun::createShortcuts()
{
    Shortcuts shortcuts(m_options.places, m_options.destination);
    // A shortcut that fails leaves the run successful.
    if (m_options.desktopShortcut)
        log(shortcuts.createDesktop() ? QStringLiteral("Desktop shortcut has been created succefully.")
                                      : QStringLiteral("Error during creation of desktop shortcut."));
    if (m_options.menuEntry)
        log(shortcuts.createMenuEntry() ? QStringLiteral("Start menu item has been created succefully.")
                                        : QStringLiteral("Error during creation of start menu item."));
}

void CopyRun::run()
{
    const QList<CopyPlan::Step> steps = CopyPlan::steps(m_options.upgrade);
    emit progressChanged(CopyPlan::Positions[0]);
    for (int i = 0; i < CopyPlan::StepCount; ++i) {
        for (const CopyPlan::Item &item : steps[i])
            copyFile(item);
        emit progressChanged(CopyPlan::Positions[i + 1]);
    }
    // A package without the installer (a hand-made one) installs all the same; it only cannot be removed by it.
    if (QFileInfo::exists(QDir(m_options.packageFolder).filePath(InstallerFile)))
        copyFile({InstallerFile, CopyPlan::Rule::Replace});
    createShortcuts();
    if (m_success) {
        log(QStringLiteral("Click Finish to end installation process"));
    } else {
        log(QStringLiteral("Installation process failed."));
        log(QStringLiteral("Click Close to exit installation program."));
    }
    emit progressChanged(CopyPlan::Positions[CopyPlan::StepCount]);
    const QString logPath = m_options.destination + u'/' + LogFileName;
    QString reason;
    // The files are in place whatever happens to the log; the line on the
    // page says why there is no new one.
    if (!m_log.save(logPath, &reason))
        emit logged(QStringLiteral("Error during writing ") + logPath + QStringLiteral(": ") + reason);
    emit finished(m_success);
}
