#pragma once

#include "core/common/MessageBoxes.h"

class QWidget;

// Message boxes with the caption "Vantrel", parented to the main window.
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text) override;
    void warn(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    Answer ask(const QString &text) override;
    bool okCancel(const QString &text) override;
    void showCaptioned(Icon icon, const QString &caption, const QString &text) override;

private:
    QWidget *m_parent;
};
