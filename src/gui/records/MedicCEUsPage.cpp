#include "gui/records/MedicCEUsPage.h"

#include "core/records/MedicData.h"
#include "core/records/MedicRules.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/records/MedicLayout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using MedicLayout::named;

MedicCEUsPage::MedicCEUsPage(MessageBoxes &boxes, MedicData &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    ButtonManageCEU
        = named(new QPushButton(QStringLiteral("Manage CEUs"), this), "ButtonManageCEU", QStringLiteral("Manage CEUs"));
    LastStateRecertDate = named(new MedicHookedEdit<DBDateEdit>(boxes, this), "LastStateRecertDate");
    LastStateRecertDate->setAlignment(Qt::AlignRight);
    LastStateRecertDate->setMaximumWidth(110);
    DBCEUGrid = named(new DBGrid(boxes, this), "DBCEUGrid", QStringLiteral("CEUs by category"));
    DBCEUGridDetail = named(new DBGrid(boxes, this), "DBCEUGridDetail", QStringLiteral("CEU classes"));
    for (DBGrid *grid : {DBCEUGrid, DBCEUGridDetail}) {
        MedicLayout::makeViewGrid(grid);
        QFont compact = grid->font();
        compact.setPointSizeF(compact.pointSizeF() * 0.85);
        grid->setFont(compact);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    lblTotalCEUs = named(new QLabel(MedicRules::initialTotalCEUsText(), this), "lblTotalCEUs");

    auto *top = new QHBoxLayout;
    top->addWidget(ButtonManageCEU);
    top->addSpacing(12);
    top->addWidget(MedicLayout::labelFor(QStringLiteral("Last Recert Date:"), LastStateRecertDate, this));
    top->addWidget(LastStateRecertDate);
    top->addStretch(1);
    top->addWidget(lblTotalCEUs);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(DBCEUGrid, 1, 0);
    layout->addWidget(DBCEUGridDetail, 1, 1);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);

    DBCEUGrid->setDataSet(m_data.ADOQueryCategorySumary,
                          {{QStringLiteral("CatName"), QStringLiteral("Category"), 30},
                           {QStringLiteral("Total Hours"), QStringLiteral("Total Hours"), 10}});
    DBCEUGridDetail->setDataSet(m_data.ADOQueryClasses,
                                {{QStringLiteral("ClassTitle"), QStringLiteral("ClassTitle"), 9},
                                 {QStringLiteral("Hours"), QStringLiteral("Hours"), 7},
                                 {QStringLiteral("DateCompleted"), QStringLiteral("Date Completed"), 14},
                                 {QStringLiteral("Refresh"), QStringLiteral("Refresh"), 8, true},
                                 {QStringLiteral("CatName"), QStringLiteral("Category Name"), 31},
                                 {QStringLiteral("Documents"), QStringLiteral("Docs"), 5}});
    for (DBGrid *grid : {DBCEUGrid, DBCEUGridDetail}) {
        MedicLayout::keepTitlesVisible(grid);
        // Watched on the viewport, not through doubleClicked: an empty list (a new medic) opens the window too.
        grid->viewport()->installEventFilter(this);
    }
    connect(ButtonManageCEU, &QPushButton::clicked, this, &MedicCEUsPage::ceuRecordsRequested);
}

void MedicCEUsPage::updateTotal()
{
    lblTotalCEUs->setText(MedicRules::totalCEUsText(m_data.totalCEUs()));
}

bool MedicCEUsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == DBCEUGrid->viewport() || watched == DBCEUGridDetail->viewport())) {
        Q_EMIT ceuRecordsRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
