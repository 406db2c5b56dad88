#pragma once

#include <QString>

class Field;

// The data-entry conventions every editing window shares that need only fields.
namespace DataRules {

// A field is missing when null or its text is empty (blanks count as text).
// For a missing field: appends its label to labels (", " between), sets
// missing, and keeps its name in firstMissing when that is still empty.
void checkMandatory(const Field &field, bool &missing, QString &labels, QString &firstMissing);
// "Field(s): <labels> are mandatory!", or empty for an empty list.
QString mandatoryMessage(const QString &labels);
// Sets the field to null when its text is empty (an empty text is never stored).
void nullIfEmpty(Field &field);
// Stores a non-empty text, null for an empty one.
void setOrNull(Field &field, const QString &text);

} // namespace DataRules
