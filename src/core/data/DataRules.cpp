#include "core/data/DataRules.h"

#include "core/data/Field.h"

namespace DataRules {

void checkMandatory(const Field &field, bool &missing, QString &labels, QString &firstMissing)
{
    if (!field.isNull() && !field.asString().isEmpty())
        return;
    if (!labels.isEmpty())
        labels += QStringLiteral(", ");
    labels += field.label();
    missing = true;
    if (firstMissing.isEmpty())
        firstMissing = field.name();
}

QString mandatoryMessage(const QString &labels)
{
    if (labels.isEmpty())
        return QString();
    return QStringLiteral("Field(s): ") + labels + QStringLiteral(" are mandatory!");
}

void nullIfEmpty(Field &field)
{
    if (!field.isNull() && field.asString().isEmpty())
        field.clear();
}

void setOrNull(Field &field, const QString &text)
{
    if (text.isEmpty())
        field.clear();
    else
        field.setValue(text);
}

} // namespace DataRules
