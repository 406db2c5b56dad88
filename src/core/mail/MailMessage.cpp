#include "core/mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int LineLimit = 76;
// Encoded text per word: 39 bytes of UTF-8 make 52 base64 characters, so a
// word is 64 characters and a line holding one after "Subject: " stays
// within the 76 the standard allows; in a name, 45 bytes make the 75
// characters a word may have.
constexpr int SubjectWordBytes = 39;
constexpr int PhraseWordBytes = 45;

const QByteArray Crlf = QByteArrayLiteral("\r\n");

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0)
           || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Control characters (CR and LF among them) become blanks: they can neither
// end the header line nor start a new one.
QString cleaned(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (isControl(c))
            c = QLatin1Char(' ');
    return out;
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

bool isAtext(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool isAtom(const QString &word)
{
    if (word.isEmpty() || word.contains(QStringLiteral("=?")))
        return false;
    for (const QChar c : word)
        if (c.unicode() > 0x7e || !isAtext(char(c.unicode())))
            return false;
    return true;
}

// Words of at most wordBytes bytes, never splitting a character.
QByteArray encodedWords(const QString &text, int wordBytes)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArrayList words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + wordBytes, utf8.size());
        // Back off continuation bytes so the word ends on a whole character.
        while (end < utf8.size() && end > start && (uchar(utf8.at(end)) & 0xc0) == 0x80)
            --end;
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return words.join(' ');
}

// The field on lines of at most LineLimit characters where it can be: a line
// break goes in before a blank outside quotes, so unfolding gives the text
// back. A line never holds only blanks.
QByteArray folded(const QByteArray &field)
{
    QByteArrayList pieces{QByteArray()};
    bool quoted = false;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == ' ' && !quoted && !pieces.last().trimmed().isEmpty())
            pieces << QByteArray();
        if (c == '"' && (i == 0 || field.at(i - 1) != '\\'))
            quoted = !quoted;
        pieces.last() += c;
    }
    QByteArray out;
    qsizetype column = 0;
    for (const QByteArray &piece : pieces) {
        if (column > 0 && column + piece.size() > LineLimit && !piece.trimmed().isEmpty()) {
            out += Crlf;
            column = 0;
        }
        out += piece;
        column += piece.size();
    }
    return out + Crlf;
}

QByteArray addressHeader(const char *name, const QList<MailMessage::Address> &addresses)
{
    QByteArrayList items;
    for (const MailMessage::Address &a : addresses) {
        const QByteArray address = cleaned(a.address).toUtf8();
        items << (a.name.isEmpty() ? address : MailMessage::encodePhrase(a.name) + " <" + address + '>');
    }
    return folded(QByteArray(name) + ": " + items.join(", "));
}

QString domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : address.mid(at + 1);
}

} // namespace

QString MailMessage::Address::displayForm() const
{
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>');
}

bool MailMessage::isValidAddress(const QString &address)
{
    // A dot-atom local part and a host name: what every server takes without SMTPUTF8.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && address.indexOf(QLatin1Char('@')) <= 64 && pattern.match(address).hasMatch();
}

QString MailMessage::problem() const
{
    const auto check = [](const Address &a) -> QString {
        if (isValidAddress(a.address))
            return QString();
        return QStringLiteral("\"%1\" is not a valid e-mail address").arg(cleaned(a.address));
    };
    if (from && !from->address.isEmpty())
        if (const QString why = check(*from); !why.isEmpty())
            return why;
    for (const QList<Address> *list : {&to, &cc})
        for (const Address &a : *list)
            if (const QString why = check(a); !why.isEmpty())
                return why;
    if (to.isEmpty() && cc.isEmpty())
        return QStringLiteral("the message has no recipient");
    return QString();
}

QStringList MailMessage::recipients() const
{
    QStringList out;
    for (const QList<Address> *list : {&to, &cc})
        for (const Address &a : *list)
            out << a.address;
    return out;
}

QString MailMessage::envelopeSender() const
{
    return from ? from->address : QString();
}

QByteArray MailMessage::encodePhrase(const QString &text)
{
    const QString name = cleaned(text);
    if (isPrintableAscii(name) && !name.contains(QStringLiteral("=?"))) {
        // Atoms separated by single blanks go as they are; anything else is
        // quoted, so doubled blanks and special characters survive.
        const QStringList words = name.split(QLatin1Char(' '));
        if (std::all_of(words.begin(), words.end(), isAtom))
            return name.toLatin1();
        QByteArray quoted = "\"";
        for (const char c : name.toLatin1()) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + '"';
    }
    // Atoms stay as they are; each run of other words is encoded as one text,
    // blanks and all, so no reader has to guess the blanks between encoded words.
    QByteArrayList parts;
    QStringList run;
    const auto flush = [&parts, &run] {
        if (!run.isEmpty())
            parts << encodedWords(run.join(QLatin1Char(' ')), PhraseWordBytes);
        run.clear();
    };
    for (const QString &word : name.split(QLatin1Char(' '))) {
        if (isAtom(word)) {
            flush();
            parts << word.toLatin1();
        } else {
            run << word;
        }
    }
    flush();
    return parts.join(' ');
}

QByteArray MailMessage::encodeUnstructured(const QString &text)
{
    const QString value = cleaned(text);
    if (!isPrintableAscii(value) || value.contains(QStringLiteral("=?")))
        return encodedWords(value, SubjectWordBytes);
    // A word too long for any line goes encoded, in pieces.
    for (const QString &word : value.split(QLatin1Char(' ')))
        if (word.size() > 900)
            return encodedWords(value, SubjectWordBytes);
    return value.toLatin1();
}

QByteArray MailMessage::quotedPrintable(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 8);
    const QByteArrayList lines = utf8.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        const bool hardBreak = n + 1 < lines.size() && line.endsWith('\r');
        if (hardBreak)
            line.chop(1);
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line.at(i));
            const bool last = i + 1 == line.size();
            const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const int width = literal ? 1 : 3;
            // A soft break leaves room for its "=" on the line.
            if (column + width > LineLimit - 1 && !(last && column + width <= LineLimit)) {
                out += "=\r\n";
                column = 0;
            }
            if (literal) {
                out += char(c);
            } else {
                out += '=';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            column += width;
        }
        if (n + 1 < lines.size())
            out += hardBreak ? Crlf : QByteArrayLiteral("=0A=\r\n");
    }
    return out;
}

QByteArray MailMessage::dateHeader(const QDateTime &date)
{
    const int offset = date.offsetFromUtc() / 60;
    const int hours = std::abs(offset) / 60, minutes = std::abs(offset) % 60;
    return QLocale::c().toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")).toLatin1()
           + (offset < 0 ? '-' : '+') + QByteArray::number(hours).rightJustified(2, '0')
           + QByteArray::number(minutes).rightJustified(2, '0');
}

QByteArray MailMessage::wireForm() const
{
    QByteArray out;
    out += "Date: " + dateHeader(date.isValid() ? date : QDateTime::currentDateTime()) + Crlf;
    if (from && !from->address.isEmpty())
        out += addressHeader("From", {*from});
    else if (from && !from->name.isEmpty())
        out += folded("From: " + encodePhrase(from->name) + ":;");
    if (!to.isEmpty())
        out += addressHeader("To", to);
    if (!cc.isEmpty())
        out += addressHeader("Cc", cc);
    out += folded("Subject: " + encodeUnstructured(subject));
    QString id = messageId;
    if (id.isEmpty()) {
        const QString domain = from ? domainOf(from->address) : QString();
        id = QLatin1Char('<') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
             + (domain.isEmpty() ? QStringLiteral("vantrel.invalid") : domain) + QLatin1Char('>');
    }
    out += "Message-ID: " + cleaned(id).toLatin1() + Crlf;
    out += "MIME-Version: 1.0" + Crlf;
    QString type = cleaned(contentType).trimmed();
    if (type.isEmpty() || type.contains(QLatin1Char(';')) || !isPrintableAscii(type))
        type = QStringLiteral("text/plain");
    const auto part = [](const QString &partType, const QString &text) {
        QByteArray bytes = "Content-Type: " + partType.toLatin1() + "; charset=UTF-8" + Crlf
                           + "Content-Transfer-Encoding: quoted-printable" + Crlf + Crlf
                           + quotedPrintable(text.toUtf8());
        if (!bytes.endsWith(Crlf))
            bytes += Crlf;
        return bytes;
    };
    if (plainBody.isEmpty() || type == QStringLiteral("text/plain")) {
        out += part(type, body);
        return out;
    }
    // Quoted-printable never writes "=_", so the boundary cannot turn up in a part.
    const QByteArray boundary = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    out += "Content-Type: multipart/alternative; boundary=\"" + boundary + '"' + Crlf;
    out += Crlf;
    // The line break before a boundary belongs to it, so each part keeps its own last one.
    out += "--" + boundary + Crlf + part(QStringLiteral("text/plain"), plainBody) + Crlf;
    out += "--" + boundary + Crlf + part(type, body) + Crlf;
    out += "--" + boundary + "--" + Crlf;
    return out;
}
