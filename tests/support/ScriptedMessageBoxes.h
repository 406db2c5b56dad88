#pragma once

#include "core/common/MessageBoxes.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// Answers questions from a queue and records every text shown. A question with
// no scripted answer fails the running test (and answers No / Cancel).
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    enum class Kind { Inform, Warn, Error, Confirm, Ask, OkCancel };
    struct Shown
    {
        Kind kind;
        QString text;
        // Empty: the program's own caption.
        QString caption = {};
    };

    void answer(Answer a) { m_answers.enqueue(a); }
    void answerYes() { answer(Answer::Yes); }
    void answerNo() { answer(Answer::No); }
    void answerCancel() { answer(Answer::Cancel); }
    void answerOk() { answer(Answer::Ok); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
    }

    // Run while each box is up: a window that takes the focus away as a real box does.
    void setWhileShown(std::function<void()> run) { m_whileShown = std::move(run); }

    void inform(const QString &text) override { show(Kind::Inform, text); }
    void warn(const QString &text) override { show(Kind::Warn, text); }
    void error(const QString &text) override { show(Kind::Error, text); }
    bool confirm(const QString &text) override;
    Answer ask(const QString &text) override;
    bool okCancel(const QString &text) override;
    void showCaptioned(Icon icon, const QString &caption, const QString &text) override
    {
        m_shown.append({icon == Icon::Error     ? Kind::Error
                        : icon == Icon::Warning ? Kind::Warn
                                                : Kind::Inform,
                        text, caption});
    }

private:
    void show(Kind kind, const QString &text);
    Answer next(Kind kind, const QString &text, Answer fallback);

    QQueue<Answer> m_answers;
    QList<Shown> m_shown;
    std::function<void()> m_whileShown;
};
