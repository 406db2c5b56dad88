#include "gui/records/MedicCertsPage.h"

#include "core/records/MedicData.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/records/MedicLayout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using MedicLayout::named;

namespace {

QList<DataSetModel::Column> certColumns(const QString &lookup)
{
    return {{lookup, QStringLiteral("Cert"), 6},
            {QStringLiteral("Expires"), QStringLiteral("Expires"), 10},
            // Next to the expiry it was about, so it shows without scrolling.
            {QStringLiteral("SentAt"), QStringLiteral("Reminded"), 17},
            {QStringLiteral("Issued"), QStringLiteral("Issued"), 10},
            {QStringLiteral("Instructor"), QStringLiteral("Instr"), 9, true},
            {QStringLiteral("CertNum"), QStringLiteral("Cert Number"), 19},
            {QStringLiteral("Documents"), QStringLiteral("Docs"), 5}};
}

} // namespace

MedicCertsPage::MedicCertsPage(MessageBoxes &boxes, MedicData &data, QWidget *parent) : QGroupBox(parent), m_data(data)
{
    setObjectName(QStringLiteral("GroupBoxCerts"));
    setStyleSheet(QStringLiteral("#GroupBoxCerts { background-color: rgb(117, 148, 198); }"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);

    BtnManageCerts = named(new QPushButton(QStringLiteral("&Manage Certs"), this), "BtnManageCerts",
                           QStringLiteral("Manage Certs"));
    BtnManageCerts->setFocusPolicy(Qt::ClickFocus);
    BtnReminderHistory = named(new QPushButton(QStringLiteral("Reminder History"), this), "BtnReminderHistory",
                               QStringLiteral("Reminder History"));
    BtnReminderHistory->setFocusPolicy(Qt::ClickFocus);
    RadioGroup2 = named(new DBRadioGroup(QStringLiteral("Show"), this), "RadioGroup2", QStringLiteral("Show"));
    RadioGroup2->setItems({QStringLiteral("Required only"), QStringLiteral("All")});
    RadioGroup2->setColumns(2);
    RadioGroup2->setItemIndex(0);

    auto *current = new QLabel(QStringLiteral("Current"), this);
    current->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    auto *overdue = new QLabel(QStringLiteral("Over Due"), this);
    overdue->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    DBGrid2 = named(new DBGrid(boxes, this), "DBGrid2", QStringLiteral("Current"));
    DBGrid3 = named(new DBGrid(boxes, this), "DBGrid3", QStringLiteral("Over Due"));
    MedicLayout::makeViewGrid(DBGrid2);
    MedicLayout::makeViewGrid(DBGrid3);

    // The grids' columns are sized in characters of a compact font.
    QFont compact = DBGrid2->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    for (DBGrid *grid : {DBGrid2, DBGrid3})
        grid->setFont(compact);
    // The controls sit above the grids, so both grids are wide enough for their columns.
    RadioGroup2->layout()->setContentsMargins(6, 0, 6, 0);
    auto *controls = new QHBoxLayout;
    controls->addWidget(BtnManageCerts, 0, Qt::AlignBottom);
    controls->addWidget(RadioGroup2);
    controls->addStretch(1);
    controls->addWidget(BtnReminderHistory, 0, Qt::AlignBottom);
    layout->addLayout(controls, 0, 1, 1, 2);
    layout->addWidget(current, 1, 1);
    layout->addWidget(overdue, 1, 2);
    layout->addWidget(DBGrid2, 2, 1);
    layout->addWidget(DBGrid3, 2, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);

    DBGrid2->setDataSet(m_data.ADOQueryCurrentCerts, certColumns(QStringLiteral("CertCurrent")));
    DBGrid3->setDataSet(m_data.ADOQueryODue, certColumns(QStringLiteral("CertODue")));
    for (auto [grid, colour] : {std::pair{DBGrid2, QColor(Qt::darkGreen)}, std::pair{DBGrid3, QColor(Qt::red)}}) {
        grid->setTitleColors(Qt::white, colour);
        grid->setTitleAlignment(Qt::AlignCenter);
        MedicLayout::keepTitlesVisible(grid);
        // Watched on the viewport, not through doubleClicked: an empty list (a new medic) opens the editor too.
        grid->viewport()->installEventFilter(this);
    }
    connect(BtnManageCerts, &QPushButton::clicked, this, &MedicCertsPage::certEditorRequested);
    connect(BtnReminderHistory, &QPushButton::clicked, this, &MedicCertsPage::historyRequested);
    connect(RadioGroup2, &DBRadioGroup::clicked, this, &MedicCertsPage::RadioGroup2Click);
}

void MedicCertsPage::repaintLists()
{
    DBGrid2->viewport()->update();
    DBGrid3->viewport()->update();
}

void MedicCertsPage::RadioGroup2Click(int index)
{
    m_data.setShow(index == 1 ? MedicSql::Show::All : MedicSql::Show::RequiredOnly);
}

bool MedicCertsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == DBGrid2->viewport() || watched == DBGrid3->viewport())) {
        Q_EMIT certEditorRequested();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}
