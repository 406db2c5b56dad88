#include "core/data/TDM.h"

#include "core/common/PrivateFile.h"
#include "core/data/BoundSql.h"
#include "core/data/ChangeLog.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/ServerAccount.h"
#include "core/data/WorkgroupFile.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>

namespace {

QAtomicInt connectionCounter;

constexpr int kBusyTimeoutMs = 10000;

QString loginRefused(const QString &why)
{
    return QStringLiteral("Cannot open the database: login refused (%1).").arg(why);
}

QSqlDatabase addSqlite(const QString &connection, const QString &path, bool mayCreate)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // A URI with mode=rw, so a missing file is an error instead of a new empty
    // database; the path is encoded, so '?' or '#' in a folder name stay names.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                       + (mayCreate ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return db;
}

// The settings every SQLite connection needs: enforced relationships, and
// the rollback journal (the file may sit on a shared folder, where WAL's
// shared memory does not work).
bool setupSqlite(const QSqlDatabase &db, QString *error, QSqlError *sqlError = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) || !q.exec(QStringLiteral("PRAGMA foreign_keys"))
        || !q.next() || q.value(0).toInt() != 1) {
        if (error)
            *error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("foreign keys are not available");
        if (sqlError)
            *sqlError = q.lastError();
        return false;
    }
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        if (error)
            *error
                = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the journal mode could not be set");
        if (sqlError)
            *sqlError = q.lastError();
        return false;
    }
    return true;
}

// SQLite's primary result codes (the driver reports extended ones).
enum class SqliteFailure { Busy, Damaged, NotADatabase, Other };

SqliteFailure classify(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return SqliteFailure::Other;
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return SqliteFailure::Busy;
    case 11: // SQLITE_CORRUPT
        return SqliteFailure::Damaged;
    case 26: // SQLITE_NOTADB
        return SqliteFailure::NotADatabase;
    default:
        return SqliteFailure::Other;
    }
}

QString inUse(const QString &where)
{
    return QStringLiteral("%1 is in use by another copy of Vantrel; try again.").arg(where);
}

QString damaged(const QString &where, const QString &why)
{
    return QStringLiteral("The database file %1 is damaged (%2). It was not opened and nothing in it was changed; "
                          "restore it from a backup.")
        .arg(where, why);
}

// The first rows whose texts are longer than their column allows, each
// named by table, key and column.
QStringList ruleBreaches(const QSqlDatabase &db, const QString &where)
{
    constexpr int kShown = 10;
    QStringList lines;
    int more = 0;
    for (const TableDef &table : Schema::tables()) {
        for (const ColumnDef &column : table.columns) {
            if (column.kind != FieldKind::Text || column.size <= 0)
                continue;
            const QString key = table.primaryKey.isEmpty() ? QStringLiteral("rowid")
                                                           : table.primaryKey.join(QStringLiteral(" || '/' || "));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT %1, length(%2) FROM %3 WHERE length(%2) > %4")
                            .arg(key, column.name, table.name)
                            .arg(column.size)))
                continue;
            while (q.next()) {
                if (lines.size() >= kShown) {
                    ++more;
                    continue;
                }
                lines << QStringLiteral("%1 row %2: %3 holds %4 characters, more than the %5 it allows.")
                             .arg(table.name, q.value(0).toString(), column.name, q.value(1).toString())
                             .arg(column.size);
            }
        }
    }
    if (lines.isEmpty())
        lines << QStringLiteral("a row breaks a rule of its table.");
    QStringList out{QStringLiteral("Values in %1 break the rules of their columns; they are shown as stored, and "
                                   "a change to them must follow the rule:")
                        .arg(where)};
    out << lines;
    if (more > 0)
        out << QStringLiteral("... and %1 more.").arg(more);
    return {out.join(QStringLiteral("\r\n"))};
}

} // namespace

TDM::TDM(QObject *parent)
    : QObject(parent), m_connectionName(QStringLiteral("vantrel_tdm_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

TDM::~TDM()
{
    close();
}

std::pair<QString, QString> TDM::workgroupLogin(const QString &key)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    return {hex.mid(0, 10), hex.mid(12, 10)};
}

bool TDM::fail(const QString &text)
{
    m_openError = text;
    return false;
}

bool TDM::open(const QString &userName, const QString &password, const QString &folder)
{
    close();
    m_openError.clear();
    m_ruleNotices.clear();
    m_lastError = DbError();

    const QString workgroupPath = QDir(folder).filePath(WorkgroupFile::fileName());
    WorkgroupFile workgroup;
    QString why;
    if (!workgroup.load(workgroupPath, &why))
        return fail(
            loginRefused(QStringLiteral("workgroup file %1: %2").arg(QDir::toNativeSeparators(workgroupPath), why)));
    bool ok;
    if (workgroup.hasServer())
        ok = openServer(workgroup, userName, password);
    else if (!workgroup.checkLogin(userName, password))
        ok = fail(loginRefused(QStringLiteral("unknown account or wrong password")));
    else
        ok = openSqlite(folder);
    if (!ok)
        close();
    return ok;
}

bool TDM::isReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & write);
}

bool TDM::openSqlite(const QString &folder)
{
    const QString path = QDir(folder).filePath(databaseFileName());
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(shown));
    if (!info.isFile())
        return fail(QStringLiteral("The database %1 is not a file.").arg(shown));
    // In a folder others may write, a planted link would hand the records
    // saved here to whoever owns the file it points to.
    QString linkWhy;
    if (!PrivateFile::isOwnLinkOrFile(path, &linkWhy))
        return fail(QStringLiteral("The database file %1 was not opened: %2.").arg(shown, linkWhy));
    if (isReadOnlyFile(path))
        return fail(QStringLiteral("The database file %1 is read-only.").arg(shown));

    QSqlDatabase db = addSqlite(m_connectionName, path, false);
    m_dialect = &Dialect::forDatabase(db);
    if (!db.open())
        return fail(QStringLiteral("The database file %1 could not be opened: %2").arg(shown, db.lastError().text()));
    // Read before anything is set, so a file that is no database stays untouched.
    if (!checkSqliteDatabase(shown))
        return false;
    QString why;
    QSqlError error;
    if (!setupSqlite(db, &why, &error)) {
        if (classify(error) == SqliteFailure::Busy)
            return fail(inUse(shown));
        return fail(QStringLiteral("The database file %1 could not be prepared: %2").arg(shown, why));
    }
    return true;
}

bool TDM::checkSqliteFile(const QString &where)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery q(db);
    const auto failed = [&](const QSqlError &error) {
        switch (classify(error)) {
        case SqliteFailure::Busy:
            return fail(inUse(where));
        case SqliteFailure::Damaged:
            return fail(damaged(where, error.databaseText()));
        case SqliteFailure::NotADatabase:
        case SqliteFailure::Other:
            break;
        }
        return fail(QStringLiteral("%1 is not a Vantrel database: %2").arg(where, error.text()));
    };
    // Reads every page: a cut or overwritten file shows here, before anything
    // is written to it. A structural fault refuses the file; a value another
    // tool wrote past a column's rule does not stop the office, it is named.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(100)")))
        return failed(q.lastError());
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString().simplified();
    if (q.lastError().isValid())
        return failed(q.lastError());
    if (findings == QStringList{QStringLiteral("ok")})
        return true;
    static const QRegularExpression ruleFinding(
        QStringLiteral("^(CHECK constraint failed in \\w+|NULL value in \\w+\\.\\w+)$"));
    QStringList structural;
    for (const QString &finding : std::as_const(findings))
        if (!ruleFinding.match(finding).hasMatch())
            structural << finding;
    if (!structural.isEmpty())
        return fail(damaged(where, structural.join(QStringLiteral("; "))));
    m_ruleNotices = ruleBreaches(db, where);
    return true;
}

bool TDM::openServer(const WorkgroupFile &workgroup, const QString &userName, const QString &password)
{
    WorkgroupFile::Server server;
    QString why;
    if (!workgroup.server(&server, &why))
        return fail(QStringLiteral("Cannot open the database: %1.").arg(why));
    const QString shown = QStringLiteral("%1 on %2:%3").arg(server.database, server.host).arg(server.port);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_dialect = &Dialect::forDatabase(db);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    const auto login
        = server.workgroupKey.isEmpty() ? std::pair{userName, password} : workgroupLogin(server.workgroupKey);
    db.setUserName(login.first);
    db.setPassword(login.second);
    db.setConnectOptions(QStringLiteral("connect_timeout=30;sslmode=%1").arg(server.sslmode));
    if (!db.open()) {
        const QString text = db.lastError().text();
        if (text.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("role"), Qt::CaseInsensitive))
            return fail(loginRefused(QStringLiteral("server %1: %2").arg(shown, text.trimmed())));
        return fail(QStringLiteral("Cannot connect to the database %1: %2").arg(shown, text.trimmed()));
    }
    // Timestamps carry no zone; the session's zone must be the program's so
    // dates bound from here are stored as the wall-clock values they are.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT set_config('TimeZone', :tz, false)"));
    q.bindValue(QStringLiteral(":tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (!q.exec())
        return fail(QStringLiteral("The database %1 could not be prepared: %2").arg(shown, q.lastError().text()));
    return checkIsOurDatabase(shown);
}

bool TDM::checkSqliteDatabase(const QString &where)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // One read transaction: every check sees the same file, and a copy that
    // starts writing meanwhile cannot make a later read wait.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN")))
        return fail(QStringLiteral("The database file %1 could not be read: %2").arg(where, begin.lastError().text()));
    const auto endRead = qScopeGuard([&] { QSqlQuery(db).exec(QStringLiteral("ROLLBACK")); });
    return checkSqliteFile(where) && checkIsOurDatabase(where);
}

bool TDM::checkIsOurDatabase(const QString &where)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QStringList tables;
    QString why;
    if (!m_dialect->tableNames(db, &tables, &why))
        return fail(QStringLiteral("%1 is not a Vantrel database: %2").arg(where, why));
    if (!tables.contains(QStringLiteral("Medics"), Qt::CaseInsensitive))
        return fail(QStringLiteral("%1 is not a Vantrel database: it has no table Medics.").arg(where));
    if (!SchemaBuilder::checkUsable(db, &why))
        return fail(QStringLiteral("%1 %2.").arg(where, why));
    return true;
}

bool TDM::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TDM::close()
{
    ChangeLog::forget(m_connectionName);
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TDM::ADOConnection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QStringList TDM::upgrade(QStringList *notices)
{
    if (notices)
        notices->clear();
    if (!isOpen())
        return {QStringLiteral("The database is not open.")};
    const QStringList failures = SchemaBuilder::upgrade(ADOConnection(), notices);
    if (notices)
        *notices = m_ruleNotices + *notices;
    return failures;
}

bool TDM::isPasswordSet() const
{
    QSqlQuery q(ADOConnection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id FROM Utils LIMIT 1"))) {
        // A Utils that is there but cannot be read (no rights, locked) must not
        // let the program start unprotected; only a missing table means no password.
        QStringList tables;
        if (!dialect().tableNames(ADOConnection(), &tables, nullptr))
            return true;
        return tables.contains(QStringLiteral("Utils"), Qt::CaseInsensitive);
    }
    if (!q.next())
        return false;
    return !q.value(0).toString().isEmpty();
}

bool TDM::execute(const QString &sql, const QVariantMap &params, DbError *error)
{
    const QSqlDatabase db = ADOConnection();
    QSqlQuery q(db);
    const bool ok = BoundSql::exec(q, sql, params);
    if (!ok) {
        m_lastError = DbError::fromSqlError(q.lastError(), db);
        if (error)
            *error = m_lastError;
    }
    return ok;
}

bool TDM::createDatabase(const QString &folder, const QString &userName, const QString &password, QString *error)
{
    const QDir dir(folder);
    const QString dbPath = dir.filePath(databaseFileName());
    const QString mdwPath = dir.filePath(WorkgroupFile::fileName());
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    for (const QString &path : {dbPath, mdwPath})
        if (QFileInfo::exists(path))
            return failWith(
                QStringLiteral("%1 already exists; it is left unchanged.").arg(QDir::toNativeSeparators(path)));
    if (!dir.exists())
        return failWith(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));

    // Built under a temporary name and renamed at the end, so a failure never
    // leaves a half-made medic.mdb behind. A plain new file, not a
    // QTemporaryFile: owner and group get what the umask gives them, so the
    // other users of a shared folder open it through its group; others get
    // nothing, the file holds dates of birth and SSN digits.
    QString tempPath;
    QString why;
    for (int attempt = 0; attempt < 8 && tempPath.isEmpty(); ++attempt) {
        const QString candidate
            = dbPath + QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup))
            tempPath = candidate;
        else
            why = file.errorString();
    }
    if (tempPath.isEmpty())
        return failWith(QStringLiteral("Cannot create a file in %1: %2").arg(QDir::toNativeSeparators(folder), why));
    const auto dropTemp = qScopeGuard([&tempPath] {
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    });

    const QString connection = QStringLiteral("vantrel_create_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    bool ok;
    {
        QSqlDatabase db = addSqlite(connection, tempPath, true);
        ok = db.open();
        if (!ok)
            why = db.lastError().text();
        ok = ok && setupSqlite(db, &why) && SchemaBuilder::create(db, &why);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return failWith(QStringLiteral("The database could not be created: %1").arg(why));

    WorkgroupFile workgroup;
    if (!workgroup.setAccount(userName, password, &why) || !workgroup.save(mdwPath, &why))
        return failWith(QStringLiteral("The workgroup file %1 could not be written: %2")
                            .arg(QDir::toNativeSeparators(mdwPath), why));
    if (!QFile::rename(tempPath, dbPath)) {
        QFile::remove(mdwPath);
        return failWith(
            QStringLiteral("The database file %1 could not be written.").arg(QDir::toNativeSeparators(dbPath)));
    }
    tempPath.clear();
    return true;
}

bool TDM::createServerSchema(const QSqlDatabase &db, const QString &programRole, QString *error)
{
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (ServerAccount::isShippedRole(programRole))
        return failWith(QStringLiteral("the login %1 is built from the workgroup key every package ships, so anyone "
                                       "with the package could log in; use a key of your own")
                            .arg(programRole));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT current_user")) || !q.next())
        return failWith(q.lastError().text());
    if (!programRole.isEmpty() && q.value(0).toString() == programRole)
        return failWith(QStringLiteral("the schema is made by the server's administrator, not by the program's "
                                       "login %1, which may only read and write rows")
                            .arg(programRole));
    if (!SchemaBuilder::create(db, error))
        return false;
    return programRole.isEmpty() || ServerAccount::grantProgramRights(db, programRole, error);
}
