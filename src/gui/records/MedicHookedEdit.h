#pragma once

#include <QFocusEvent>

#include <functional>

// A data edit of the medic window that runs the window's rules when the user
// enters or leaves it, after the edit itself has taken its entry (a leave
// whose entry the edit refused runs nothing).
template<class Edit> class MedicHookedEdit : public Edit
{
public:
    using Hook = std::function<void()>;
    using Edit::Edit;

    void setFocusHooks(Hook entered, Hook left)
    {
        m_entered = std::move(entered);
        m_left = std::move(left);
    }

    // The window sends the user here (after a Cancel): that is not the user entering the field.
    void focusWithoutEnteringRule()
    {
        m_sparingEntry = true;
        Edit::setFocus(Qt::OtherFocusReason);
        m_sparingEntry = false;
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        Edit::focusInEvent(event);
        if (m_entered && isUsersMove(event) && !m_sparingEntry)
            m_entered();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Edit::focusOutEvent(event);
        if (m_left && isUsersMove(event) && Edit::fitsMask())
            m_left();
    }

private:
    static bool isUsersMove(const QFocusEvent *event)
    {
        return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    }

    Hook m_entered;
    Hook m_left;
    bool m_sparingEntry = false;
};
