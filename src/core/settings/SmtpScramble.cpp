#include "core/settings/SmtpScramble.h"

#include "core/common/Windows1252.h"

#include <QCryptographicHash>

namespace {
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The hex number in the (up to) two characters at index `at`; 0 when any of
// them is not a hex digit or nothing is there.
int hexPair(const QString &s, qsizetype at)
{
    const QStringView pair = QStringView(s).mid(at, 2);
    if (pair.isEmpty())
        return 0;
    int value = 0;
    for (const QChar c : pair) {
        const int d = hexDigit(c);
        if (d < 0)
            return 0;
        value = value * 16 + d;
    }
    return value;
}
} // namespace

bool SmtpScramble::scramble(const QString &password, QString *stored)
{
    if (password.isEmpty()) {
        stored->clear();
        return true;
    }
    const qsizetype n = password.size();
    if (n > MaxLength)
        return false;
    QString s = hex2(int(n) * 7);
    for (qsizetype k = 1; k <= n; ++k) {
        const int code = Windows1252::byteOf(password.at(k - 1));
        if (code < 0 || code + k > 255)
            return false;
        s += hex2(code + int(k));
    }
    const qsizetype take = qBound(qsizetype(0), 50 - s.size(), qsizetype(32));
    const QByteArray digest = QCryptographicHash::hash(s.toLatin1(), QCryptographicHash::Md5).toHex();
    s += QString::fromLatin1(digest.left(take)).toUpper();
    *stored = s;
    return true;
}

QString SmtpScramble::unscramble(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    const int n = hexPair(stored, 0) / 7;
    QString password;
    password.reserve(n);
    for (int k = 1; k <= n; ++k) {
        const int v = hexPair(stored, 2 * k);
        password.append(Windows1252::decode(static_cast<unsigned char>((v - k) & 0xFF)));
    }
    return password;
}
