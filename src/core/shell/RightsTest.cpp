#include "core/shell/RightsTest.h"

#include "core/data/TDM.h"

#include <QDir>
#include <QFileInfo>

bool RightsTest::passes(const QString &folder)
{
    const QString path = QDir(folder).filePath(DatabaseFile);
    const QFileInfo file(path);
    // The data module's own test, so a file it would refuse as read-only is refused here, for root too.
    return file.exists() && file.isFile() && !TDM::isReadOnlyFile(path);
}
