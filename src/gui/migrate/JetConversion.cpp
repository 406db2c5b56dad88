#include "gui/migrate/JetConversion.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"
#include "core/migrate/FolderImport.h"
#include "core/migrate/JetFile.h"
#include "core/settings/TIniParams.h"
#include "gui/migrate/ConvertProgressDialog.h"

#include <QDir>

JetConversion::Outcome JetConversion::offer(AppContext &context, const QString &folder, QWidget *parent)
{
    const QDir dir(folder);
    const auto login = TDM::workgroupLogin(context.ini().workgroupKey());
    MessageBoxes &boxes = context.boxes();
    // Beside a workgroup file that names a server, medic.mdb only stands in
    // for the database the rights test looks for, whatever file it is.
    WorkgroupFile workgroup;
    const QString mdw = dir.filePath(WorkgroupFile::fileName());
    if (!JetFile::isJet(mdw) && workgroup.load(mdw, nullptr) && workgroup.hasServer())
        return Outcome::NothingToDo;
    if (!JetFile::isJet(dir.filePath(TDM::databaseFileName()))) {
        bool moved = false;
        QString error;
        if (!FolderImport::moveAsideWorkgroup(folder, login, &moved, &error)) {
            boxes.error(QStringLiteral("The Windows version's medic.mdw could not be moved aside: %1.").arg(error));
            return Outcome::Failed;
        }
        if (moved)
            boxes.inform(QStringLiteral("medic.mdw was the Windows version's workgroup file. It is kept as "
                                        "medic.mdw.jet; a new medic.mdw takes its place."));
        return moved ? Outcome::Converted : Outcome::NothingToDo;
    }
    if (!boxes.confirm(Question))
        return Outcome::Declined;

    ImportReport report;
    FolderImport::Result result;
    {
        ConvertProgressDialog progress(parent);
        progress.show();
        result = FolderImport::inPlace(folder, login, &report,
                                       [&progress](const JetImport::Progress &p) { return progress.step(p); });
    }
    switch (result) {
    case FolderImport::Result::Stopped:
        return Outcome::Cancelled;
    case FolderImport::Result::Failed:
        boxes.error(QStringLiteral("medic.mdb could not be converted: %1. Nothing was changed.").arg(report.failure));
        return Outcome::Failed;
    case FolderImport::Result::Done:
        break;
    }
    const QString text
        = QStringLiteral("medic.mdb was converted. The original is kept as medic.mdb.jet.\n\n") + report.summary();
    if (report.exitCode() == 0)
        boxes.inform(text);
    else
        boxes.warn(text);
    return Outcome::Converted;
}
