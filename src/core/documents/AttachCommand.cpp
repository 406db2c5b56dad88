#include "core/documents/AttachCommand.h"

#include "core/common/Clock.h"
#include "core/data/TDM.h"
#include "core/documents/CertFileStore.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

struct Request
{
    QString medicNum;
    QString certName;
    QString ceuId;
    QStringList files;
};

// False with *why for arguments that do not make one request.
bool parse(const QStringList &arguments, Request *request, QString *why)
{
    const auto valueAfter = [&](int &i, QString *value) {
        if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QStringLiteral("--"))) {
            *why = QStringLiteral("%1 needs a value.").arg(arguments.at(i));
            return false;
        }
        *value = arguments.at(++i);
        return true;
    };
    bool filesOnly = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (filesOnly || !a.startsWith(QStringLiteral("--"))) {
            request->files << a;
        } else if (a == QLatin1String("--")) {
            filesOnly = true;
        } else if (a == QLatin1String("--attach")) {
            continue;
        } else if (a == QLatin1String("--medic")) {
            if (!valueAfter(i, &request->medicNum))
                return false;
        } else if (a == QLatin1String("--cert")) {
            if (!valueAfter(i, &request->certName))
                return false;
        } else if (a == QLatin1String("--ceu")) {
            if (!valueAfter(i, &request->ceuId))
                return false;
        } else {
            *why = QStringLiteral("Unknown option %1.").arg(a);
            return false;
        }
    }
    if (request->medicNum.isEmpty())
        *why = QStringLiteral("--medic is missing.");
    else if (request->certName.isEmpty() == request->ceuId.isEmpty())
        *why = QStringLiteral("Give either --cert or --ceu.");
    else if (request->files.isEmpty())
        *why = QStringLiteral("No files to attach.");
    return why->isEmpty();
}

} // namespace

QString AttachCommand::usage()
{
    return QStringLiteral("Usage: medic --attach --medic NUM (--cert NAME | --ceu ID) FILE...");
}

int AttachCommand::run(const QStringList &arguments, const TIniParams &ini, const QString &workingFolder,
                       QTextStream &out, QTextStream &err)
{
    Request request;
    QString why;
    if (!parse(arguments, &request, &why)) {
        err << why << Qt::endl << usage() << Qt::endl;
        return NotStarted;
    }
    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(ini.workgroupKey());
    if (!dm.open(user, password, workingFolder)) {
        const QString reason = dm.openError();
        err << QStringLiteral("Attach: not started, the database could not be opened: %1")
                   .arg(reason.isEmpty()
                            ? QStringLiteral("no database in %1").arg(QDir::toNativeSeparators(workingFolder))
                            : reason)
            << Qt::endl;
        return NotStarted;
    }
    const QSqlDatabase db = dm.ADOConnection();
    CertFileOwner owner;
    owner.medicNum = request.medicNum;
    // An unknown certification or CE record refuses every file, as an
    // unknown medic does: each gets its line and the run ends with 1.
    QString ownerProblem;
    if (!request.certName.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT CertID FROM Certs WHERE CertName = ?"));
        q.addBindValue(request.certName);
        if (!q.exec()) {
            err << QStringLiteral("Attach: not started: %1").arg(q.lastError().text()) << Qt::endl;
            return NotStarted;
        }
        if (q.next())
            owner.certId = q.value(0).toLongLong();
        else
            ownerProblem = QStringLiteral("There is no certification %1.").arg(request.certName);
    } else {
        bool ok = false;
        const qint64 id = request.ceuId.toLongLong(&ok);
        if (ok)
            owner.ceuId = id;
        else
            ownerProblem = QStringLiteral("%1 is not a CE record number.").arg(request.ceuId);
    }
    SystemClock clock;
    CertFileStore store(db, clock);
    const QString addedBy = CertFileStore::currentUser();
    int refused = 0;
    for (const QString &path : std::as_const(request.files)) {
        CertFileInfo stored;
        QString error = ownerProblem;
        if (error.isEmpty() && store.add(owner, path, addedBy, &stored, &error)) {
            out << QStringLiteral("%1\t%2\t%3\t%4")
                       .arg(stored.fileId)
                       .arg(stored.fileName)
                       .arg(stored.size)
                       .arg(stored.sha256)
                << Qt::endl;
            continue;
        }
        ++refused;
        out << QStringLiteral("refused\t%1\t%2").arg(QDir::toNativeSeparators(path), error) << Qt::endl;
    }
    return refused == 0 ? AllStored : SomeRefused;
}

int AttachCommand::run(const QStringList &arguments, const QString &workingFolder, QTextStream &out, QTextStream &err)
{
    // Only the workgroup key is read; no password is needed to attach.
    MemorySecretStore secrets;
    TIniParams ini(secrets);
    ini.load();
    return run(arguments, ini, workingFolder, out, err);
}
