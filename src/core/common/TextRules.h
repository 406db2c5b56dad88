#pragma once

#include <QString>

namespace TextRules {

// The address check of the settings window: one "@" with text on both sides, a "." after it that is not
// last, no three dots in a row after it, and only A-Z, a-z, 0-9, "-", ".", "@" and "_".
bool isValidEmail(const QString &text);

// Joins filter conditions: " AND " before the part unless the text is still empty.
void appendAnd(QString &text, const QString &part);

} // namespace TextRules
