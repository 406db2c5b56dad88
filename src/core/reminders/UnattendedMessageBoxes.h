#pragma once

#include "core/common/MessageBoxes.h"

#include <QStringList>

// Message boxes for a run without a screen: what would be shown is kept for
// the run's report, and every question is answered with the safe "no".
class UnattendedMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &text) override { m_texts << text; }
    void warn(const QString &text) override { m_texts << text; }
    void error(const QString &text) override { m_texts << text; }
    bool confirm(const QString &text) override
    {
        m_texts << text;
        return false;
    }
    Answer ask(const QString &text) override
    {
        m_texts << text;
        return Answer::Cancel;
    }
    bool okCancel(const QString &text) override
    {
        m_texts << text;
        return false;
    }

    QStringList texts() const { return m_texts; }

private:
    QStringList m_texts;
};
