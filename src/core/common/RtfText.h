#pragma once

#include <QString>

// Notes written by the older program are RTF. This reads the text out of
// them: groups, the common control words, \'hh escapes (code page 1252) and
// \u characters; fonts, colours, pictures and other destinations are dropped.
namespace RtfText {

// The text starts with "{\rtf".
bool isRtf(const QString &text);
// Paragraphs and line breaks become "\n"; trailing breaks are dropped.
QString toPlainText(const QString &rtf);

} // namespace RtfText
