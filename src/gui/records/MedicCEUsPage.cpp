#include "gui/records/MedicCEUsPage.h"

#include "core/compliance/ComplianceQuery.h"
#include "core/data/DataSet.h"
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
    lblCEProgress = named(new QLabel(this), "lblCEProgress");
    lblCEProgress->setTextFormat(Qt::RichText);
    lblCEProgress->setVisible(false);
    layout->addWidget(lblCEProgress, 2, 0, 1, 2);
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
    updateCEProgress();
}

void MedicCEUsPage::updateCEProgress()
{
    QList<MedicCEProgress> progress;
    QString error;
    const QVariant medic
        = m_data.ADOQueryMedic->isEmpty() ? QVariant() : m_data.ADOQueryMedic->value(QStringLiteral("MedicNum"));
    if (!medic.isNull())
        MedicCEProgress::forMedic(m_data.ADOQueryMedic->database(), medic.toString(), &progress, &error);
    // Short parts (and a short total) stand out.
    const auto hours = [](int done, int required) {
        const QString text = QStringLiteral("%1/%2").arg(CEHours::text(done), CEHours::text(required));
        return done < required ? QStringLiteral("<b><font color=\"#b00000\">%1</font></b>").arg(text) : text;
    };
    QStringList lines;
    for (const MedicCEProgress &p : std::as_const(progress)) {
        QStringList parts;
        for (const CEPartProgress &part : p.progress.parts)
            parts << part.name.toHtmlEscaped() + QLatin1Char(' ') + hours(part.doneTenths, part.requiredTenths);
        const QString total = QStringLiteral("%1 of %2 h")
                                  .arg(CEHours::text(p.progress.doneTenths), CEHours::text(p.progress.requiredTenths));
        QString line
            = p.certName.toHtmlEscaped() + QStringLiteral(": ")
              + (p.progress.missingTenths() > 0 ? QStringLiteral("<b><font color=\"#b00000\">%1</font></b>").arg(total)
                                                : total);
        if (!parts.isEmpty())
            line += QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(", "));
        lines << line;
    }
    lblCEProgress->setText(lines.join(QStringLiteral("<br>")));
    lblCEProgress->setAccessibleName(MedicCEProgress::lines(progress).join(QLatin1Char('\n')));
    lblCEProgress->setVisible(!lines.isEmpty());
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
