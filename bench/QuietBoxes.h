#pragma once

#include "core/common/MessageBoxes.h"

#include <cstdio>

// Message boxes nobody answers: a confirmation gets `confirmed`, an OK/Cancel
// box `ok`, a Yes/No/Cancel box No; errors go to standard error under the
// benchmark's name.
class QuietBoxes final : public MessageBoxes
{
public:
    explicit QuietBoxes(const char *benchmark, bool confirmed = true, bool ok = true)
        : m_benchmark(benchmark), m_confirmed(confirmed), m_ok(ok)
    {}

    void inform(const QString &) override {}
    void warn(const QString &) override {}
    void error(const QString &text) override { std::fprintf(stderr, "%s: %s\n", m_benchmark, qPrintable(text)); }
    bool confirm(const QString &) override { return m_confirmed; }
    Answer ask(const QString &) override { return Answer::No; }
    bool okCancel(const QString &) override { return m_ok; }

private:
    const char *m_benchmark;
    bool m_confirmed;
    bool m_ok;
};
