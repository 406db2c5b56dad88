#include "ScriptedMessageBoxes.h"

#include <QTest>

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList out;
    for (const auto &s : m_shown)
        out << s.text;
    return out;
}

void ScriptedMessageBoxes::show(Kind kind, const QString &text)
{
    m_shown.append({kind, text});
    if (m_whileShown)
        m_whileShown();
}

MessageBoxes::Answer ScriptedMessageBoxes::next(Kind kind, const QString &text, Answer fallback)
{
    show(kind, text);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected question: ") + text), __FILE__, __LINE__);
        return fallback;
    }
    return m_answers.dequeue();
}

bool ScriptedMessageBoxes::confirm(const QString &text)
{
    return next(Kind::Confirm, text, Answer::No) == Answer::Yes;
}

MessageBoxes::Answer ScriptedMessageBoxes::ask(const QString &text)
{
    return next(Kind::Ask, text, Answer::Cancel);
}

bool ScriptedMessageBoxes::okCancel(const QString &text)
{
    const Answer a = next(Kind::OkCancel, text, Answer::Cancel);
    return a == Answer::Ok || a == Answer::Yes;
}
