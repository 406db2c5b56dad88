// vantrel-sample: writes a demonstration database (medic.mdb with medic.mdw)
// or the empty seed database the installer ships, or creates the schema on a
// PostgreSQL server.

#include "../common/ServerOptions.h"
#include "SampleData.h"
#include "StagingFolder.h"

#include "core/data/SchemaBuilder.h"
#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"
#include "core/settings/TIniParams.h"
#include "vantrel_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t interruptedBy = 0;

extern "C" void onInterrupt(int signal)
{
    interruptedBy = signal;
}

// A stop asked for by the user ends the run at the next step, which then
// cleans up as any failure does. A second one kills at once: the staging
// folder left then is removed by the next run.
void catchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool interrupted()
{
    return interruptedBy != 0;
}

int failWith(const QString &text)
{
    QTextStream(stderr) << "vantrel-sample: " << text << Qt::endl;
    return 1;
}

void report(const SampleData::Counts &c)
{
    QTextStream(stdout) << c.medics << " medics, " << c.sites << " sites, " << c.certTypes << " certification types, "
                        << c.certifications << " certifications, " << c.ceuRecords << " CEU records" << Qt::endl;
}

enum class ServerJob { Create, Upgrade, Rekey };

void printNotices(const QStringList &notices)
{
    for (const QString &notice : notices)
        QTextStream(stdout) << notice << Qt::endl;
}

// An existing schema made the administrator's: the tables taken from the
// program's login where it still owns them, the schema upgraded, and every
// role that works on it given the rights on the tables the upgrade added.
bool adoptSchema(const QSqlDatabase &db, QStringList *programRoles, QString *error)
{
    QStringList formerOwners;
    if (!ServerAccount::takeTables(db, &formerOwners, error))
        return false;
    for (const QString &owner : std::as_const(formerOwners))
        QTextStream(stdout) << "The tables now belong to the administrator instead of " << owner << Qt::endl;
    QStringList notices;
    const QStringList failures = SchemaBuilder::upgrade(db, &notices);
    printNotices(notices);
    if (!failures.isEmpty()) {
        *error = failures.join(QStringLiteral("; "));
        return false;
    }
    if (!ServerAccount::programRoles(db, programRoles, error))
        return false;
    for (const QString &role : std::as_const(*programRoles))
        if (!ServerAccount::grantProgramRights(db, role, error))
            return false;
    return true;
}

int runServer(const QString &conninfo, ServerJob job, const QString &key, const QString &folder, bool empty,
              const QDate &today, int medics)
{
    QMap<QString, QString> settings;
    QString error;
    if (!ServerOptions::parse(conninfo, &settings, &error))
        return failWith(error);
    const auto login = TDM::workgroupLogin(key);
    const QString connection = QStringLiteral("vantrel_sample_server");
    int rc = 0;
    bool writeKey = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        ServerOptions::configure(db, settings);
        QStringList others;
        if (!db.open()) {
            rc = failWith(QStringLiteral("cannot connect to the server: %1").arg(db.lastError().text().trimmed()));
        } else if (job == ServerJob::Upgrade) {
            if (!adoptSchema(db, &others, &error))
                rc = failWith(QStringLiteral("the schema could not be upgraded: %1").arg(error));
            else
                QTextStream(stdout) << "The schema in " << settings.value(QStringLiteral("dbname"))
                                    << " is up to date; the program's login may read and write its rows" << Qt::endl;
        } else if (job == ServerJob::Rekey) {
            if (!adoptSchema(db, &others, &error))
                rc = failWith(QStringLiteral("the schema could not be taken over: %1").arg(error));
            else if (!ServerAccount::ensureRole(db, login.first, login.second, &error)
                     || !ServerAccount::grantProgramRights(db, login.first, &error))
                rc = failWith(QStringLiteral("the new login role could not be made: %1").arg(error));
            else {
                others.removeAll(login.first);
                if (!ServerAccount::revokeRights(db, others, &error))
                    rc = failWith(error);
                for (const QString &old : std::as_const(others))
                    QTextStream(stdout) << "The role " << old << " has no rights here any more; drop it (DROP ROLE) "
                                        << "once no other database uses it" << Qt::endl;
                writeKey = rc == 0;
            }
        } else if (!ServerAccount::ensureRole(db, login.first, login.second, &error)) {
            rc = failWith(QStringLiteral("the login role could not be created: %1").arg(error));
        } else if (!TDM::createServerSchema(db, login.first, &error)) {
            rc = failWith(QStringLiteral("the schema could not be created: %1").arg(error));
        } else {
            SampleData::Counts counts;
            if (!empty && !SampleData::fill(db, today, medics, &counts, &error, interrupted))
                rc = failWith(QStringLiteral("the sample data could not be written: %1").arg(error));
            else {
                QTextStream(stdout) << "Created the schema in " << settings.value(QStringLiteral("dbname")) << " on "
                                    << settings.value(QStringLiteral("host")) << " for the role " << login.first
                                    << Qt::endl;
                if (!empty)
                    report(counts);
                writeKey = true;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (writeKey) {
        QString path;
        if (!ServerOptions::writeWorkgroup(folder, settings, key, &path, &error))
            return failWith(QStringLiteral("the login's key could not be written: %1. Nobody can log in with it; "
                                           "run again with --rekey")
                                .arg(error));
        // The key itself is never shown: it stays in the file.
        QTextStream(stdout) << "Wrote the login's key to the [Server] section of " << QDir::toNativeSeparators(path)
                            << "; copy that file to every workstation" << Qt::endl;
    }
    return rc;
}

int runFile(const QString &folder, const std::pair<QString, QString> &login, bool empty, const QDate &today, int medics)
{
    if (!QDir().mkpath(folder))
        return failWith(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    StagingFolder::removeStale(folder);
    const QStringList names{TDM::databaseFileName(), QStringLiteral("medic.mdw")};
    for (const QString &name : names)
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            return failWith(QStringLiteral("%1 already exists; it is left unchanged.")
                                .arg(QDir::toNativeSeparators(QDir(folder).filePath(name))));

    // Both files are made, filled and complete before either appears in the
    // folder; a failure or a stop removes the staging folder with them.
    StagingFolder staging(folder);
    if (!staging.isValid())
        return failWith(
            QStringLiteral("cannot write in %1: %2").arg(QDir::toNativeSeparators(folder), staging.errorString()));
    QString error;
    if (!TDM::createDatabase(staging.path(), login.first, login.second, &error))
        return failWith(error);
    SampleData::Counts counts;
    if (!empty && !interrupted()) {
        TDM dm;
        if (!dm.open(login.first, login.second, staging.path()))
            error = dm.openError();
        else if (!SampleData::fill(dm.ADOConnection(), today, medics, &counts, &error, interrupted))
            error = QStringLiteral("the sample data could not be written: %1").arg(error);
        dm.close();
    }
    if (interrupted())
        return failWith(QStringLiteral("interrupted; nothing was written"));
    if (!error.isEmpty())
        return failWith(error);
    if (!staging.publish(names, &error))
        return failWith(error);
    if (!empty)
        report(counts);
    QTextStream(stdout) << "Wrote " << QDir::toNativeSeparators(QDir(folder).filePath(TDM::databaseFileName()))
                        << " and medic.mdw" << (empty ? " (empty)" : "") << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-sample"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a fictional demonstration database medic.mdb with its workgroup file medic.mdw, or "
                       "with --empty the seed database; with --server creates the schema on PostgreSQL."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder to write into (default: current)."),
                                 QStringLiteral("dir"), QDir::currentPath());
    const QCommandLineOption medics(QStringLiteral("medics"), QStringLiteral("Number of medics (default 40)."),
                                    QStringLiteral("n"), QStringLiteral("40"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("Date the expiry dates are spread around (default: today)."),
                                   QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption empty(QStringLiteral("empty"), QStringLiteral("Schema only, no rows."));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Create the schema on PostgreSQL as its administrator: \"host=... "
                                                   "port=... dbname=... user=admin [sslmode=...]\"; the login's "
                                                   "key goes into the [Server] section of medic.mdw in --out."),
                                    QStringLiteral("conninfo"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("Workgroup key the login is built from (default: the shipped one for a "
                                                "file; with --server a new random one, never the shipped one)."),
                                 QStringLiteral("key"));
    const QCommandLineOption upgrade(QStringLiteral("upgrade"),
                                     QStringLiteral("With --server: upgrade the existing schema as its administrator, "
                                                    "taking the tables from the program's login where it owns them."));
    const QCommandLineOption rekey(QStringLiteral("rekey"),
                                   QStringLiteral("With --server: as --upgrade, then a new login (from --key or a new "
                                                  "random key) replaces every other role's rights."));
    parser.addOptions({out, medics, today, empty, server, key, upgrade, rekey});
    parser.process(app);

    bool ok = false;
    const int medicCount = parser.value(medics).toInt(&ok);
    if (!ok || medicCount < 0 || medicCount > 1000000)
        return failWith(QStringLiteral("--medics needs a number from 0 to 1000000"));
    QDate day = QDate::currentDate();
    if (parser.isSet(today)) {
        day = QDate::fromString(parser.value(today), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return failWith(QStringLiteral("--today needs a date written yyyy-MM-dd"));
    }
    const QString folder = QDir(parser.value(out)).absolutePath();
    if (!parser.isSet(server) && (parser.isSet(upgrade) || parser.isSet(rekey)))
        return failWith(QStringLiteral("--upgrade and --rekey need --server"));
    if (parser.isSet(upgrade) && parser.isSet(rekey))
        return failWith(QStringLiteral("--rekey upgrades too; give one of them"));
    catchInterrupts();
    int rc;
    if (parser.isSet(server)) {
        QString serverKey, error;
        if (!ServerOptions::loginKey(parser.isSet(key), parser.value(key), &serverKey, &error))
            return failWith(error);
        const ServerJob job = parser.isSet(upgrade) ? ServerJob::Upgrade
                              : parser.isSet(rekey) ? ServerJob::Rekey
                                                    : ServerJob::Create;
        rc = runServer(parser.value(server), job, serverKey, folder, parser.isSet(empty), day, medicCount);
    } else {
        const QString fileKey = parser.isSet(key) ? parser.value(key) : TIniParams::defaultWorkgroupKey();
        if (fileKey.isEmpty())
            return failWith(QStringLiteral("--key must not be empty"));
        rc = runFile(folder, TDM::workgroupLogin(fileKey), parser.isSet(empty), day, medicCount);
    }
    // Cleaned up; the caller still learns the run was stopped by the signal.
    if (rc != 0 && interrupted()) {
        std::signal(interruptedBy, SIG_DFL);
        std::raise(interruptedBy);
    }
    return rc;
}
