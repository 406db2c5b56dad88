#include "core/common/TextRules.h"

namespace TextRules {

namespace {

bool isAllowedEmailChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.'
           || u == u'@' || u == u'_';
}

} // namespace

bool isValidEmail(const QString &text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at == text.size() - 1)
        return false;
    const QString domain = text.mid(at + 1);
    if (domain.contains(u'@'))
        return false;
    if (!domain.contains(u'.') || domain.endsWith(u'.'))
        return false;
    if (domain.contains(QStringLiteral("...")))
        return false;
    for (const QChar c : text) {
        if (!isAllowedEmailChar(c))
            return false;
    }
    return true;
}

void appendAnd(QString &text, const QString &part)
{
    if (!text.isEmpty())
        text += QStringLiteral(" AND ");
    text += part;
}

} // namespace TextRules
