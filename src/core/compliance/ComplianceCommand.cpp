#include "core/compliance/ComplianceCommand.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/compliance/ComplianceQuery.h"
#include "core/compliance/ComplianceReport.h"
#include "core/data/TDM.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QTextStream>

namespace {

struct Options
{
    QString out;
    int days = 90;
    bool pdf = false;
};

// The value after `name`; false when the option is given without one.
bool optionValue(const QStringList &arguments, const QString &name, QString *value)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QStringLiteral("--")))
        return false;
    *value = arguments.at(at + 1);
    return true;
}

bool parse(const QStringList &arguments, Options *options, QString *why)
{
    QString report, days;
    if (!optionValue(arguments, QStringLiteral("--report"), &report) || report != QStringLiteral("compliance")) {
        *why = QStringLiteral("the only report is \"compliance\" (--report compliance --out FILE [--days N])");
        return false;
    }
    if (!optionValue(arguments, QStringLiteral("--out"), &options->out) || options->out.isEmpty()) {
        *why = QStringLiteral("--out FILE names the file to write (.pdf or .csv)");
        return false;
    }
    if (options->out.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        options->pdf = true;
    } else if (!options->out.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        *why = QStringLiteral("the file name %1 ends neither in .pdf nor in .csv").arg(options->out);
        return false;
    }
    if (!optionValue(arguments, QStringLiteral("--days"), &days)) {
        *why = QStringLiteral("--days needs a number of days");
        return false;
    }
    if (!days.isEmpty()) {
        bool ok = false;
        options->days = days.toInt(&ok);
        if (!ok || options->days < 0 || options->days > 3660) {
            *why = QStringLiteral("--days takes a whole number of days from 0 to 3660, not %1").arg(days);
            return false;
        }
    }
    return true;
}

} // namespace

int ComplianceCommand::run(AppContext &context, const QString &workingFolder, const QStringList &arguments,
                           QTextStream &out, QTextStream &err)
{
    Options options;
    QString why;
    if (!parse(arguments, &options, &why)) {
        err << QStringLiteral("Compliance report: not written, %1").arg(why) << Qt::endl;
        return NotRun;
    }
    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(context.ini().workgroupKey());
    if (!dm.open(user, password, workingFolder)) {
        why = dm.openError();
        err << QStringLiteral("Compliance report: not written, the database could not be opened: %1")
                   .arg(why.isEmpty() ? QStringLiteral("no database in %1").arg(QDir::toNativeSeparators(workingFolder))
                                      : why)
            << Qt::endl;
        return NotRun;
    }
    QList<ComplianceRow> rows;
    if (!ComplianceQuery::run(dm.ADOConnection(), context.clock().today(), options.days, &rows, &why)) {
        err << QStringLiteral("Compliance report: not written, the database could not be read: %1").arg(why)
            << Qt::endl;
        return NotRun;
    }
    const QString file = QDir(QDir::currentPath()).absoluteFilePath(options.out);
    const bool written = options.pdf ? ComplianceReport::writePdf(file, rows, options.days, context.clock().now(), &why)
                                     : ComplianceReport::writeCsv(file, rows, &why);
    if (!written) {
        err << QStringLiteral("Compliance report: not written, %1").arg(why) << Qt::endl;
        return NotRun;
    }
    out << (rows.isEmpty() ? QStringLiteral("Compliance report: every active medic complies; %1 written.")
                                 .arg(QDir::toNativeSeparators(file))
                           : QStringLiteral("Compliance report: %1 written to %2.")
                                 .arg(rows.size() == 1 ? QStringLiteral("1 problem")
                                                       : QStringLiteral("%1 problems").arg(rows.size()),
                                      QDir::toNativeSeparators(file)))
        << Qt::endl;
    return Written;
}

int ComplianceCommand::run(const QString &workingFolder, const QStringList &arguments, QTextStream &out,
                           QTextStream &err)
{
    SystemClock clock;
    KeychainSecretStore secrets;
    TIniParams ini(secrets);
    ini.load();
    AppContext context;
    context.setClock(clock);
    context.setSecrets(secrets);
    context.setIni(ini);
    return run(context, workingFolder, arguments, out, err);
}
