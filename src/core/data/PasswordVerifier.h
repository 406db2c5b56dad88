#pragma once

#include <QString>

#include <cstddef>

// Argon2id verifier strings, "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>".
// Such a string names its own cost, and whoever can write the file or the row
// it sits in could name one that spins for hours or allocates gigabytes; a
// verifier is only checked when its cost stays within a ceiling of four times
// the cost the caller makes its own verifiers with.
class PasswordVerifier
{
public:
    enum class Result { Match, Mismatch, Refused };

    // Empty when the verifier could not be made (out of memory).
    static QString make(const QString &password, unsigned long long opsLimit, std::size_t memLimit);

    // Refused: no Argon2id string of this program's kind, or one above the
    // ceiling; libsodium is not called then.
    static Result verify(const QString &verifier, const QString &password, unsigned long long opsLimit,
                         std::size_t memLimit);

    static bool withinCeiling(const QString &verifier, unsigned long long opsLimit, std::size_t memLimit);
};
