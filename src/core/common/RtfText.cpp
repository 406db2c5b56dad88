#include "core/common/RtfText.h"

#include "core/common/Windows1252.h"

#include <QHash>
#include <QList>

namespace {

// Destinations whose text is never shown.
bool isSkippedDestination(const QString &word)
{
    static const QStringList words{QStringLiteral("fonttbl"),
                                   QStringLiteral("colortbl"),
                                   QStringLiteral("stylesheet"),
                                   QStringLiteral("info"),
                                   QStringLiteral("pict"),
                                   QStringLiteral("object"),
                                   QStringLiteral("header"),
                                   QStringLiteral("headerl"),
                                   QStringLiteral("headerr"),
                                   QStringLiteral("headerf"),
                                   QStringLiteral("footer"),
                                   QStringLiteral("footerl"),
                                   QStringLiteral("footerr"),
                                   QStringLiteral("footerf"),
                                   QStringLiteral("footnote"),
                                   QStringLiteral("fldinst"),
                                   QStringLiteral("listtable"),
                                   QStringLiteral("listoverridetable"),
                                   QStringLiteral("rsidtbl"),
                                   QStringLiteral("generator"),
                                   QStringLiteral("xmlnstbl"),
                                   QStringLiteral("themedata"),
                                   QStringLiteral("colorschememapping"),
                                   QStringLiteral("datastore"),
                                   QStringLiteral("latentstyles"),
                                   QStringLiteral("filetbl"),
                                   QStringLiteral("revtbl"),
                                   QStringLiteral("pgdsctbl"),
                                   QStringLiteral("mmathPr"),
                                   QStringLiteral("bkmkstart"),
                                   QStringLiteral("bkmkend")};
    return words.contains(word);
}

QString symbolOf(const QString &word)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("par"), QStringLiteral("\n")},         {QStringLiteral("line"), QStringLiteral("\n")},
        {QStringLiteral("sect"), QStringLiteral("\n")},        {QStringLiteral("page"), QStringLiteral("\n")},
        {QStringLiteral("row"), QStringLiteral("\n")},         {QStringLiteral("tab"), QStringLiteral("\t")},
        {QStringLiteral("cell"), QStringLiteral("\t")},        {QStringLiteral("emdash"), QString(QChar(0x2014))},
        {QStringLiteral("endash"), QString(QChar(0x2013))},    {QStringLiteral("bullet"), QString(QChar(0x2022))},
        {QStringLiteral("lquote"), QString(QChar(0x2018))},    {QStringLiteral("rquote"), QString(QChar(0x2019))},
        {QStringLiteral("ldblquote"), QString(QChar(0x201C))}, {QStringLiteral("rdblquote"), QString(QChar(0x201D))},
        {QStringLiteral("emspace"), QString(QChar(0x2003))},   {QStringLiteral("enspace"), QString(QChar(0x2002))}};
    return symbols.value(word);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1; // \ucN: fallback characters after each \u
};

} // namespace

namespace RtfText {

bool isRtf(const QString &text)
{
    return text.startsWith(QLatin1String("{\\rtf"));
}

QString toPlainText(const QString &rtf)
{
    QString out;
    QList<GroupState> stack{GroupState{}};
    int pendingFallback = 0; // characters still to drop after a \u
    const qsizetype n = rtf.size();

    auto put = [&](const QString &text) {
        if (pendingFallback > 0) {
            --pendingFallback;
            return;
        }
        if (!stack.last().skip)
            out += text;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            stack.append(stack.last());
            pendingFallback = 0;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (stack.size() > 1)
                stack.removeLast();
            pendingFallback = 0;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            put(QString(c));
            continue;
        }
        if (++i >= n)
            break;
        const QChar s = rtf.at(i);
        if (s.isLetter() && s.unicode() < 128) {
            qsizetype j = i;
            while (j < n && rtf.at(j).isLetter() && rtf.at(j).unicode() < 128)
                ++j;
            const QString word = rtf.mid(i, j - i);
            bool hasParam = false;
            int param = 0;
            qsizetype k = j;
            if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
                qsizetype d = rtf.at(k) == QLatin1Char('-') ? k + 1 : k;
                while (d < n && rtf.at(d).isDigit() && d - k < 10)
                    ++d;
                bool ok = false;
                param = rtf.mid(k, d - k).toInt(&ok);
                hasParam = ok;
                k = d;
            }
            if (k < n && rtf.at(k) == QLatin1Char(' '))
                ++k;
            i = k - 1;

            if (word == QLatin1String("u") && hasParam) {
                const int code = param < 0 ? param + 65536 : param;
                pendingFallback = 0;
                put(QString(QChar(char16_t(code))));
                pendingFallback = stack.last().unicodeSkip;
            } else if (word == QLatin1String("uc") && hasParam) {
                stack.last().unicodeSkip = qMax(0, param);
            } else if (isSkippedDestination(word)) {
                stack.last().skip = true;
            } else if (const QString symbol = symbolOf(word); !symbol.isEmpty()) {
                pendingFallback = 0;
                put(symbol);
            }
            continue;
        }
        switch (s.unicode()) {
        case '\'': {
            const int hi = i + 1 < n ? hexValue(rtf.at(i + 1)) : -1;
            const int lo = i + 2 < n ? hexValue(rtf.at(i + 2)) : -1;
            if (hi < 0 || lo < 0)
                break;
            i += 2;
            put(QString(Windows1252::decode(static_cast<unsigned char>(hi * 16 + lo))));
            break;
        }
        case '*':
            stack.last().skip = true;
            break;
        case '~':
            put(QString(QChar(0x00A0)));
            break;
        case '_':
            put(QString(QChar(0x2011)));
            break;
        case '\r':
        case '\n':
            put(QStringLiteral("\n"));
            break;
        case '-':
            break;
        default:
            put(QString(s));
            break;
        }
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace RtfText
