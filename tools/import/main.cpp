// vantrel-import: brings the Windows version's medic.mdb (a Microsoft Jet
// database) over into a new Vantrel database: medic.mdb with medic.mdw in a
// folder, or the schema on a PostgreSQL server.

#include "../common/ServerOptions.h"

#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"
#include "core/data/WriteTransaction.h"
#include "core/migrate/FolderImport.h"
#include "core/migrate/JetImport.h"
#include "core/migrate/JetReader.h"
#include "core/settings/TIniParams.h"
#include "vantrel_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include <csignal>

namespace {

// Exit codes: every row came over; some were set aside; the file could not
// be read (or nothing could be written).
constexpr int kUnread = 2;

volatile std::sig_atomic_t interruptedBy = 0;

extern "C" void onInterrupt(int signal)
{
    interruptedBy = signal;
}

// A stop asked for by the user ends the import at the next row, undone.
void catchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool goOn(const JetImport::Progress &)
{
    return interruptedBy == 0;
}

int failWith(const QString &text)
{
    QTextStream(stderr) << "vantrel-import: " << text << Qt::endl;
    return kUnread;
}

int finish(const ImportReport &report)
{
    QTextStream out(stdout);
    for (const QString &line : report.details())
        out << line << '\n';
    if (!report.savedAs.isEmpty())
        out << "\nThe report is in " << QDir::toNativeSeparators(report.savedAs) << '\n';
    out.flush();
    if (!report.failure.isEmpty())
        QTextStream(stderr) << "vantrel-import: " << report.failure << Qt::endl;
    return report.exitCode();
}

int runFile(const QString &source, const QString &folder, const FolderImport::Login &login)
{
    if (!QDir().mkpath(folder))
        return failWith(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    ImportReport report;
    const FolderImport::Result result = FolderImport::toFolder(source, folder, login, &report, goOn);
    if (result == FolderImport::Result::Stopped)
        return failWith(QStringLiteral("interrupted; nothing was written"));
    const int rc = finish(report);
    if (result == FolderImport::Result::Done)
        QTextStream(stdout) << "Wrote " << QDir::toNativeSeparators(QDir(folder).filePath(TDM::databaseFileName()))
                            << " and medic.mdw" << Qt::endl;
    return rc;
}

int runServer(const QString &source, const QString &conninfo, const QString &folder, const QString &key)
{
    QMap<QString, QString> settings;
    QString error;
    if (!ServerOptions::parse(conninfo, &settings, &error))
        return failWith(error);
    const auto login = TDM::workgroupLogin(key);
    const QString reportPath = QDir(folder).filePath(ImportReport::fileName());
    for (const QString &path : {reportPath, QDir(folder).filePath(WorkgroupFile::fileName())})
        if (QFileInfo::exists(path))
            return failWith(
                QStringLiteral("%1 already exists; it is left unchanged").arg(QDir::toNativeSeparators(path)));
    JetReader reader;
    if (!reader.open(source, &error))
        return failWith(error);

    ImportReport report;
    report.source = QDir::toNativeSeparators(source);
    report.target = QStringLiteral("%1 on %2").arg(settings.value("dbname"), settings.value("host"));
    report.format = reader.formatName();
    const QString connection = QStringLiteral("vantrel_import_server");
    JetImport::Result result = JetImport::Result::Failed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        ServerOptions::configure(db, settings);
        if (!db.open()) {
            report.failure = QStringLiteral("cannot connect to the server: %1").arg(db.lastError().text().trimmed());
        } else {
            // The role, the schema and the rows: all of them or none.
            WriteTransaction all(db);
            if (!all.isActive())
                report.failure = all.error().description;
            else if (!ServerAccount::ensureRole(db, login.first, login.second, &error))
                report.failure = QStringLiteral("the login role could not be created: %1").arg(error);
            else if (!TDM::createServerSchema(db, login.first, &error))
                report.failure = QStringLiteral("the schema could not be created: %1").arg(error);
            else {
                JetImport import(reader, db);
                import.setProgressHandler(goOn);
                result = import.run(&report);
                // The tables set aside rows went into are the program's too.
                if (result == JetImport::Result::Done && !ServerAccount::grantProgramRights(db, login.first, &error)) {
                    result = JetImport::Result::Failed;
                    report.failure = error;
                }
                if (result == JetImport::Result::Done && !all.commit()) {
                    result = JetImport::Result::Failed;
                    report.failure = all.error().description;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (result == JetImport::Result::Stopped)
        return failWith(QStringLiteral("interrupted; nothing was written"));
    if (!QDir().mkpath(folder) || !report.write(reportPath, &error))
        QTextStream(stderr) << "vantrel-import: " << error << Qt::endl;
    else
        report.savedAs = reportPath;
    const int rc = finish(report);
    if (result != JetImport::Result::Done)
        return rc;
    QTextStream(stdout) << "Filled " << report.target << " for the role " << login.first << Qt::endl;
    QString mdw;
    if (!ServerOptions::writeWorkgroup(folder, settings, key, &mdw, &error))
        return failWith(QStringLiteral("the login's key could not be written: %1. Nobody can log in with it; make a "
                                       "new one with vantrel-sample --rekey")
                            .arg(error));
    // The key itself is never shown: it stays in the file.
    QTextStream(stdout) << "Wrote the login's key to the [Server] section of " << QDir::toNativeSeparators(mdw)
                        << "; copy that file to every workstation" << Qt::endl;
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-import"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brings the records of the Windows version's medic.mdb (a Microsoft Jet database) over into a new "
        "medic.mdb with its medic.mdw, or with --server into a new schema on PostgreSQL. Rows the new database "
        "would refuse go into <Table>_orphans; import-report.txt names each. Exit code 0: every row came over; "
        "1: some were set aside; 2: the file could not be read, or nothing could be written."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The Windows version's medic.mdb."),
                                  QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Folder for the new medic.mdb, medic.mdw and import-report.txt "
                                                "(default: current); existing files there are never replaced."),
                                 QStringLiteral("dir"), QDir::currentPath());
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Fill a new schema on PostgreSQL instead: \"host=... port=... "
                       "dbname=... user=admin [sslmode=...]\", as the administrator who owns the tables; the "
                       "login's key goes into the [Server] section of medic.mdw in --out."),
        QStringLiteral("conninfo"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("Workgroup key the login is built from (default: the shipped one for a "
                                                "file; with --server a new random one, never the shipped one)."),
                                 QStringLiteral("key"));
    parser.addOptions({from, out, server, key});
    parser.process(app);

    if (!parser.isSet(from))
        return failWith(QStringLiteral("--from names the Windows version's medic.mdb"));
    QString serverKey, keyError;
    if (parser.isSet(server) && !ServerOptions::loginKey(parser.isSet(key), parser.value(key), &serverKey, &keyError))
        return failWith(keyError);
    const QString fileKey = parser.isSet(key) ? parser.value(key) : TIniParams::defaultWorkgroupKey();
    if (fileKey.isEmpty())
        return failWith(QStringLiteral("--key must not be empty"));
    const QString source = QFileInfo(parser.value(from)).absoluteFilePath();
    const QString folder = QDir(parser.value(out)).absolutePath();
    const auto login = TDM::workgroupLogin(fileKey);
    catchInterrupts();
    const int rc = parser.isSet(server) ? runServer(source, parser.value(server), folder, serverKey)
                                        : runFile(source, folder, login);
    // Cleaned up; the caller still learns the run was stopped by the signal.
    if (interruptedBy != 0) {
        std::signal(interruptedBy, SIG_DFL);
        std::raise(interruptedBy);
    }
    return rc;
}
