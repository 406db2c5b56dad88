#include "installer/core/CopyPlan.h"

namespace {
const QString kProgram = QStringLiteral("medic");
const QString kHelp = QStringLiteral("medic.qch");
const QString kLogo = QStringLiteral("nologo.bmp");
const QString kWorkgroup = QStringLiteral("medic.mdw");
const QString kDatabase = QStringLiteral("medic.mdb");
const QString kSettings = QStringLiteral("medics.ini");
const QString kLicense = QStringLiteral("license.txt");
} // namespace

QList<CopyPlan::Step> CopyPlan::steps(bool upgrade)
{
    // An upgrade keeps the user's logo, workgroup file, database and settings.
    const Rule kept = upgrade ? Rule::IfAbsent : Rule::Replace;
    QList<Step> out;
    out.append({{kProgram, Rule::Replace}, {kHelp, Rule::Replace}});
    out.append({{kLogo, kept}, {kWorkgroup, kept}});
    out.append(upgrade ? Step() : Step{{kDatabase, Rule::IfAbsent}});
    out.append({{kSettings, Rule::IfAbsent}});
    return out;
}

QStringList CopyPlan::packageFiles()
{
    return {kProgram, kHelp, kLogo, kWorkgroup, kDatabase, kSettings, kLicense};
}
