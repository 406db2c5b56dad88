#include "core/reminders/EmailStep.h"

QString UnavailableEmailStep::run(const QList<QVariantMap> &rows, bool)
{
    if (rows.isEmpty())
        return noEmailsLine();
    return QStringLiteral("%1 emails have not been created: sending emails is not available in this version.")
        .arg(rows.size());
}
