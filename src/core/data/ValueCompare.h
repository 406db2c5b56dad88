#pragma once

#include <QString>
#include <QVariant>

// How a data set's values compare: the order of a sort, the key texts of
// lookups and of a row found again after a re-query, and locate's match.
namespace ValueCompare {

// Text case-insensitively, null apart from every value.
QString keyPart(const QVariant &value);
// Null first; text case-insensitively.
int compare(const QVariant &a, const QVariant &b);
// Whether the value a row holds is the one looked for: nulls only match
// nulls, texts compare case-insensitively and, with `partial`, only need to
// start with the wanted text.
bool matches(const QVariant &have, const QVariant &want, bool partial);

} // namespace ValueCompare
