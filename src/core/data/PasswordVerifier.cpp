#include "core/data/PasswordVerifier.h"

#include <QRegularExpression>

#include <sodium.h>

namespace {

constexpr unsigned long long kCeilingFactor = 4;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// ASCII digits without leading zeros, so the value read here is the one
// libsodium reads; salt and hash in unpadded base64.
const QRegularExpression &shape()
{
    static const QRegularExpression re(QStringLiteral("^\\$argon2id\\$v=19\\$m=([1-9][0-9]{0,9}),t=([1-9][0-9]{0,9}),"
                                                      "p=([1-9][0-9]{0,2})\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    return re;
}

} // namespace

QString PasswordVerifier::make(const QString &password, unsigned long long opsLimit, std::size_t memLimit)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordVerifier::withinCeiling(const QString &verifier, unsigned long long opsLimit, std::size_t memLimit)
{
    // libsodium reads at most this much, and sizes its buffers by the length.
    if (verifier.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    const QRegularExpressionMatch m = shape().match(verifier);
    if (!m.hasMatch())
        return false;
    const unsigned long long memKiB = m.captured(1).toULongLong();
    const unsigned long long passes = m.captured(2).toULongLong();
    const unsigned long long lanes = m.captured(3).toULongLong();
    return lanes == 1 && passes <= kCeilingFactor * opsLimit
           && memKiB <= kCeilingFactor * (static_cast<unsigned long long>(memLimit) / 1024u);
}

PasswordVerifier::Result PasswordVerifier::verify(const QString &verifier, const QString &password,
                                                  unsigned long long opsLimit, std::size_t memLimit)
{
    if (!withinCeiling(verifier, opsLimit, memLimit) || !sodiumReady())
        return Result::Refused;
    const QByteArray stored = verifier.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
                   == 0
               ? Result::Match
               : Result::Mismatch;
}
