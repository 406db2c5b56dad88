#include "core/migrate/FolderImport.h"

#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"
#include "core/migrate/JetFile.h"
#include "core/migrate/JetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The new files, made complete in a hidden folder inside the target folder,
// so they can be renamed into place (a rename never crosses file systems
// there) and a failure leaves only this folder, which goes with it.
class Staging
{
public:
    explicit Staging(const QString &folder) : m_dir(QDir(folder).filePath(QStringLiteral(".vantrel-import-XXXXXX"))) {}
    bool isValid() const { return m_dir.isValid(); }
    QString errorString() const { return m_dir.errorString(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Renames from -> to in order, never over an existing file; on a failure
// renames back what was done and says which.
class Moves
{
public:
    ~Moves()
    {
        if (!m_kept)
            undo();
    }
    bool move(const QString &from, const QString &to, QString *error)
    {
        if (QFile::rename(from, to)) {
            m_done.append({from, to});
            return true;
        }
        *error = QFileInfo::exists(to)
                     ? QStringLiteral("%1 already exists; nothing was changed").arg(shown(to))
                     : QStringLiteral("%1 could not be renamed to %2; nothing was changed").arg(shown(from), shown(to));
        undo();
        return false;
    }
    void keep() { m_kept = true; }

private:
    void undo()
    {
        for (qsizetype i = m_done.size() - 1; i >= 0; --i)
            QFile::rename(m_done.at(i).second, m_done.at(i).first);
        m_done.clear();
    }
    QList<std::pair<QString, QString>> m_done;
    bool m_kept = false;
};

// Makes the new database in `staging` and imports into it; the report is
// written there too.
FolderImport::Result importInto(const QString &source, const Staging &staging, const QString &shownTarget,
                                const FolderImport::Login &login, ImportReport *report,
                                const JetImport::ProgressHandler &progress)
{
    report->source = shown(source);
    report->target = shownTarget;
    JetReader reader;
    QString error;
    if (!reader.open(source, &error)) {
        report->failure = error;
        return FolderImport::Result::Failed;
    }
    report->format = reader.formatName();
    if (!TDM::createDatabase(staging.folder(), login.first, login.second, &error)) {
        report->failure = error;
        return FolderImport::Result::Failed;
    }
    JetImport::Result result;
    {
        TDM dm;
        if (!dm.open(login.first, login.second, staging.folder())) {
            report->failure = dm.openError();
            return FolderImport::Result::Failed;
        }
        // A new file that nobody else has open yet: the import's pages may all
        // stay in memory until it commits.
        QSqlQuery(dm.ADOConnection()).exec(QStringLiteral("PRAGMA cache_size = -65536"));
        JetImport import(reader, dm.ADOConnection());
        import.setProgressHandler(progress);
        result = import.run(report);
    }
    if (result == JetImport::Result::Stopped)
        return FolderImport::Result::Stopped;
    if (result == JetImport::Result::Failed)
        return FolderImport::Result::Failed;
    if (!report->write(staging.path(ImportReport::fileName()), &error)) {
        report->failure = error;
        return FolderImport::Result::Failed;
    }
    return FolderImport::Result::Done;
}

} // namespace

FolderImport::Result FolderImport::toFolder(const QString &source, const QString &folder, const Login &login,
                                            ImportReport *report, const JetImport::ProgressHandler &progress)
{
    const QDir dir(folder);
    const QStringList names{TDM::databaseFileName(), WorkgroupFile::fileName(), ImportReport::fileName()};
    for (const QString &name : names)
        if (QFileInfo::exists(dir.filePath(name))) {
            report->failure = QStringLiteral("%1 already exists; it is left unchanged").arg(shown(dir.filePath(name)));
            return Result::Failed;
        }
    Staging staging(folder);
    if (!staging.isValid()) {
        report->failure = QStringLiteral("cannot write in %1: %2").arg(shown(folder), staging.errorString());
        return Result::Failed;
    }
    const Result result
        = importInto(source, staging, shown(dir.filePath(TDM::databaseFileName())), login, report, progress);
    if (result == Result::Stopped)
        return result;
    if (result == Result::Failed) {
        // What went wrong is worth keeping; the half-made files are not.
        QString ignored;
        if (report->write(dir.filePath(ImportReport::fileName()), &ignored))
            report->savedAs = dir.filePath(ImportReport::fileName());
        return result;
    }
    Moves moves;
    QString error;
    for (const QString &name : names)
        if (!moves.move(staging.path(name), dir.filePath(name), &error)) {
            report->failure = error;
            return Result::Failed;
        }
    moves.keep();
    report->savedAs = dir.filePath(ImportReport::fileName());
    return Result::Done;
}

FolderImport::Result FolderImport::inPlace(const QString &folder, const Login &login, ImportReport *report,
                                           const JetImport::ProgressHandler &progress)
{
    const QDir dir(folder);
    const QString mdb = dir.filePath(TDM::databaseFileName());
    const QString mdw = dir.filePath(WorkgroupFile::fileName());
    const bool hasWorkgroup = QFileInfo::exists(mdw);
    for (const QString &path : {mdb + jetSuffix(), mdw + jetSuffix()})
        if (QFileInfo::exists(path)) {
            report->failure = QStringLiteral("%1 already exists; nothing was changed").arg(shown(path));
            return Result::Failed;
        }
    Staging staging(folder);
    if (!staging.isValid()) {
        report->failure = QStringLiteral("cannot write in %1: %2").arg(shown(folder), staging.errorString());
        return Result::Failed;
    }
    const Result result = importInto(mdb, staging, shown(mdb), login, report, progress);
    if (result != Result::Done)
        return result;

    QString reportPath = dir.filePath(ImportReport::fileName());
    for (int n = 2; QFileInfo::exists(reportPath); ++n)
        reportPath = dir.filePath(QStringLiteral("import-report-%1.txt").arg(n));
    Moves moves;
    QString error;
    const bool moved = moves.move(mdb, mdb + jetSuffix(), &error)
                       && (!hasWorkgroup || moves.move(mdw, mdw + jetSuffix(), &error))
                       && moves.move(staging.path(TDM::databaseFileName()), mdb, &error)
                       && moves.move(staging.path(WorkgroupFile::fileName()), mdw, &error)
                       && moves.move(staging.path(ImportReport::fileName()), reportPath, &error);
    if (!moved) {
        report->failure = error;
        return Result::Failed;
    }
    moves.keep();
    report->savedAs = reportPath;
    return Result::Done;
}

bool FolderImport::moveAsideWorkgroup(const QString &folder, const Login &login, bool *moved, QString *error)
{
    *moved = false;
    const QDir dir(folder);
    const QString mdw = dir.filePath(WorkgroupFile::fileName());
    if (!JetFile::isJet(mdw) || JetFile::isJet(dir.filePath(TDM::databaseFileName())))
        return true;
    Moves moves;
    if (!moves.move(mdw, mdw + jetSuffix(), error))
        return false;
    WorkgroupFile workgroup;
    QString why;
    if (!workgroup.setAccount(login.first, login.second, &why) || !workgroup.save(mdw, &why)) {
        QFile::remove(mdw);
        *error = QStringLiteral("the workgroup file %1 could not be written: %2").arg(shown(mdw), why);
        return false;
    }
    moves.keep();
    *moved = true;
    return true;
}
