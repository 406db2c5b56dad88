#pragma once

#include <QString>

// The keyless scrambling the original program stored its SMTP password with.
// It hides nothing; it is kept only to read passwords out of old settings
// files (and to build such files in tests). New code never writes it.
class SmtpScramble
{
public:
    // The longest password whose length times 7 still fits in two hex digits.
    static constexpr int MaxLength = 36;

    // False, leaving *stored untouched, for a password the format cannot
    // carry: longer than MaxLength, a character outside Windows-1252, or a
    // character code plus its position above 255. An empty password gives an
    // empty text.
    static bool scramble(const QString &password, QString *stored);
    // Never fails: characters that are not hexadecimal count as 0, and the
    // digest part is not checked.
    static QString unscramble(const QString &stored);
};
