#pragma once

#include <QDate>
#include <QDateTime>

// Source of "today" for every query and rule; tests fix the date.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2026, 1, 15), QTime(9, 0))) : m_at(std::move(at)) {}
    explicit FixedClock(QDate day) : m_at(day, QTime(9, 0)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }
    void set(QDate day) { m_at = QDateTime(day, QTime(9, 0)); }

private:
    QDateTime m_at;
};
