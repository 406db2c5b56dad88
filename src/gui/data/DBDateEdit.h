#pragma once

#include "gui/data/DBEdit.h"

#include <QDate>

class QAction;
class QCalendarWidget;

// A date field: typed text checked with the date mask ("2/4/02", "02/04/2002"),
// an empty text stores null, and a calendar drops down from the button at the
// right or with Alt+Down. Picking a day writes it at once.
class DBDateEdit : public DBEdit
{
    Q_OBJECT

public:
    explicit DBDateEdit(MessageBoxes &boxes, QWidget *parent = nullptr);

    // The date shown (invalid when empty or not a date).
    QDate date() const;
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pick(QDate date);

    QAction *m_dropDown;
    QWidget *m_popup;
    QCalendarWidget *m_calendar;
};
