#pragma once

#include "core/common/MessageBoxes.h"

class QWidget;

// The installer's message boxes, captioned with its application title "Vantrel Setup".
class SetupMessageBoxes final : public MessageBoxes
{
public:
    static const QString Caption;

    explicit SetupMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text) override;
    void warn(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    Answer ask(const QString &text) override;
    bool okCancel(const QString &text) override;

private:
    QWidget *m_parent;
};
