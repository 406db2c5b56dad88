#include "gui/data/DBDateEdit.h"

#include "core/common/Dates.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/FieldLink.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

DBDateEdit::DBDateEdit(MessageBoxes &boxes, QWidget *parent)
    : DBEdit(boxes, parent), m_dropDown(new QAction(this)), m_popup(new QWidget(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    setMask(EditMasks::MaskKind::Date);
    m_dropDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_dropDown->setToolTip(QStringLiteral("Show calendar"));
    addAction(m_dropDown, QLineEdit::TrailingPosition);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    connect(m_dropDown, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
}

QDate DBDateEdit::date() const
{
    return Dates::parseEnteredDate(text());
}

void DBDateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::pick(QDate picked)
{
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    beginEntry();
    if (!link().write(QDateTime(picked, QTime(0, 0))))
        return;
    refresh(true);
    setModified(true);
}

void DBDateEdit::showEvent(QShowEvent *event)
{
    DBEdit::showEvent(event);
    // The button a screen reader reaches is named after its field: "DOB calendar".
    QString name = accessibleName();
    if (name.isEmpty() && field())
        name = field()->label();
    name = name.isEmpty() ? QStringLiteral("Calendar button") : name + QStringLiteral(" calendar");
    m_dropDown->setText(name);
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() == m_dropDown || button->actions().contains(m_dropDown))
            button->setAccessibleName(name);
    }
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        showCalendar();
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}
