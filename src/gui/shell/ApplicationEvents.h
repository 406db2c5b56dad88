#pragma once

#include <QObject>

// Sees every key press of the application once, before any window handles
// it, and leaves it unhandled.
class ApplicationEvents : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;

Q_SIGNALS:
    void shortCut(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
