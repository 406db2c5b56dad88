#include "gui/reminders/TfrmReminders.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/reminders/GenerationRun.h"
#include "core/reminders/ReminderQuery.h"
#include "core/settings/TIniParams.h"
#include "gui/common/MdiPlacement.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/data/DataEntry.h"
#include "gui/reminders/SmtpWaitProgress.h"
#include "gui/reminders/TfrmEmails.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

TfrmReminders::TfrmReminders(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context),
      m_query(std::make_unique<ReminderQuery>(context.dm().ADOConnection(), context.clock())),
      m_output(context.dm().ADOConnection()), m_emails(context, context.dm().ADOConnection(), *this)
{
    buildUi();
    connect(m_query.get(), &ReminderQuery::filterChanged, this,
            [this](ReminderSql::Filter filter) { RadioGroup1->setItemIndex(int(filter)); });
}

TfrmReminders::~TfrmReminders() = default;

void TfrmReminders::buildUi()
{
    setObjectName(QStringLiteral("TfrmReminders"));
    setWindowTitle(QStringLiteral("Reminders"));
    resize(491, 482);

    wwDBGrid1 = new DBGrid(m_context.boxes(), this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setAccessibleName(QStringLiteral("Reminders"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setFocusPolicy(Qt::ClickFocus);
    wwDBGrid1->setRecordIndicator(false);
    // One line a row: a text too long for its cell ends in an ellipsis.
    wwDBGrid1->setTextWrap(false);
    wwDBGrid1->setTitlesClickable(true);
    QList<DataSetModel::Column> columns{{QStringLiteral("MedicNum"), QStringLiteral("Medic #"), 7},
                                        {QStringLiteral("LASTNAME"), QStringLiteral("Last Name"), 10},
                                        {QStringLiteral("CertName"), QStringLiteral("Cert"), 5},
                                        {QStringLiteral("Instructor"), QStringLiteral("Instr"), 3, true},
                                        {QStringLiteral("Expires"), QStringLiteral("Expires"), 12},
                                        {QStringLiteral("Issued"), QStringLiteral("Issued"), 12},
                                        {QStringLiteral("Days"), QStringLiteral("Days left"), 6},
                                        {QStringLiteral("OverDue"), QStringLiteral("OD"), 2, true},
                                        {QStringLiteral("betw0130"), QStringLiteral("30"), 2, true},
                                        {QStringLiteral("betw3160"), QStringLiteral("60"), 2, true},
                                        {QStringLiteral("betw6190"), QStringLiteral("90"), 2, true}};
    // The value keeps its fraction for the category flags; a person reads days.
    columns[6].display = [](const QVariant &days) {
        return days.isNull() ? QString() : ReminderSql::daysText(days.toDouble());
    };
    wwDBGrid1->setDataSet(&m_query->qReminder(), columns);
    // Titles of two words may take two lines, so that all eleven columns fit the window.
    wwDBGrid1->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::Alignment::fromInt(Qt::TextWordWrap));
    QHeaderView *titles = wwDBGrid1->horizontalHeader();
    titles->setTextElideMode(Qt::ElideNone);
    titles->setMinimumHeight(titles->sizeHint().height() + titles->fontMetrics().lineSpacing());
    connect(wwDBGrid1->model(), &QAbstractItemModel::modelReset, this, &TfrmReminders::fitColumns);
    wwDBGrid1->installEventFilter(this);

    RadioGroup1 = new DBRadioGroup(QString(), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setAccessibleName(QStringLiteral("Show"));
    RadioGroup1->setItems(ReminderSql::filterItems());
    RadioGroup1->setColumns(5);
    RadioGroup1->setItemIndex(int(m_query->filter()));

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnGenDocs = new QPushButton(QStringLiteral("Generate Letters"), this);
    btnGenDocs->setObjectName(QStringLiteral("btnGenDocs"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGenDocs);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    const QMargins margins = layout->contentsMargins();
    // The grid takes the window's whole width: its columns need every pixel of it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wwDBGrid1, 1);
    auto *below = new QVBoxLayout;
    below->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    below->addWidget(RadioGroup1);
    below->addLayout(buttons);
    layout->addLayout(below);

    connect(RadioGroup1, &DBRadioGroup::clicked, this, &TfrmReminders::RadioGroup1Click);
    connect(wwDBGrid1, &DBGrid::titleClicked, this, &TfrmReminders::titleClick);
    connect(wwDBGrid1, &DBGrid::doubleClicked, this, &TfrmReminders::gridDoubleClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnGenDocs, &QPushButton::clicked, this, &TfrmReminders::btnGenDocsClick);
}

void TfrmReminders::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_query->qReminder().isActive() && !m_query->open())
        showError();
    placeInWorkArea();
}

bool TfrmReminders::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1 && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

// Widths in characters of this font leave the last columns behind a scroll bar. Each column
// gets what its title's longest word and its texts need; when that is more than the grid
// holds, the text columns give way, down to their width in average characters.
void TfrmReminders::fitColumns()
{
    const DataSetModel *model = wwDBGrid1->dataModel();
    QHeaderView *titles = wwDBGrid1->horizontalHeader();
    const QStyle *style = wwDBGrid1->style();
    // Fractions of a pixel count: a cell cuts a text that is wider than the cell by any of them.
    const QFontMetricsF titleFont(titles->font());
    const auto advance = [](const QFontMetricsF &metrics, const QString &text) {
        return int(std::ceil(metrics.horizontalAdvance(text)));
    };
    // The room kept on both sides of a cell's text, and the grid line the cell gives up.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, wwDBGrid1) + 1)
                           + (wwDBGrid1->showGrid() ? 1 : 0);
    const int titleMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const int checkBox = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, wwDBGrid1) + cellMargin;

    const int columns = model->columnCount();
    QList<int> need(columns);
    QList<int> give(columns, 0); // how much a text column may give way
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        int title = 0;
        for (const QString &word : model->headerData(c, Qt::Horizontal).toString().split(QLatin1Char(' ')))
            title = std::max(title, advance(titleFont, word));
        int width = title + titleMargin;
        if (model->isCheckColumn(c)) {
            width = std::max(width, checkBox);
        } else if (model->isDateColumn(c)) {
            width = std::max(width, wwDBGrid1->dateWidth(c));
        } else {
            const int least = width;
            if (model->rowCount() > 0)
                width = std::max(width, int(std::ceil(wwDBGrid1->widestText(c))) + cellMargin);
            const Field *field = model->field(c);
            if (field && field->kind() == FieldKind::Text) {
                const int designed = model->column(c).width * wwDBGrid1->fontMetrics().averageCharWidth() + cellMargin;
                give[c] = width - std::clamp(designed, least, width);
            }
        }
        need[c] = width;
        total += width;
    }

    // The vertical scroll bar's room is kept: a longer list must not push the last columns out.
    const int room
        = wwDBGrid1->contentsRect().width() - style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, wwDBGrid1);
    const int giving = std::accumulate(give.cbegin(), give.cend(), 0);
    const int excess = std::clamp(total - room, 0, giving);
    titles->setMinimumSectionSize(*std::min_element(need.cbegin(), need.cend()));
    for (int c = 0; c < columns; ++c) {
        const int cut = giving > 0 ? (give[c] * excess + giving - 1) / giving : 0;
        wwDBGrid1->setColumnWidth(c, need[c] - cut);
    }
}

void TfrmReminders::placeInWorkArea()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (m_placed || !frame)
        return;
    m_placed = true;
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->resize(frame->sizeHint().expandedTo(QSize(491, 482)));
    MdiPlacement::centreInClientArea(*frame);
    DataEntry::keepInClientArea(frame);
    // Changes made in other windows show when this one comes to the front.
    connect(frame, &QMdiSubWindow::aboutToActivate, this, &TfrmReminders::refresh);
}

void TfrmReminders::refresh()
{
    if (m_query->qReminder().isActive() && !m_query->refresh())
        showError();
}

void TfrmReminders::showError()
{
    m_context.boxes().error(m_query->lastError().description);
}

void TfrmReminders::RadioGroup1Click(int index)
{
    if (index >= 0 && !m_query->setFilter(ReminderSql::Filter(index)))
        showError();
}

void TfrmReminders::titleClick(const QString &fieldName)
{
    if (!m_query->sortBy(fieldName))
        showError();
}

void TfrmReminders::gridDoubleClick()
{
    const int column = wwDBGrid1->currentIndex().column();
    if (column < 0)
        return;
    m_context.boxes().inform(wwDBGrid1->dataModel()->headerData(column, Qt::Horizontal).toString());
}

void TfrmReminders::btnGenDocsClick()
{
    GenerationRun run(m_context, *m_query, m_output, *this, m_emails);
    run.run();
}

std::optional<GenerationUi::Choice> TfrmReminders::chooseOutput(int numberOfLetters, int numberOfEmails)
{
    TfrmReminders_GenLetters dialog(m_context.boxes(), window());
    dialog.setNumberOfLetters(numberOfLetters);
    dialog.setNumberOfEmails(numberOfEmails);
    dialog.setMailTransport(m_context.ini().useOutlook(), EmailStep::canSendAutomatically(m_context.ini()));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice{dialog.autoPrintLetters(), dialog.autoSendEmails(), dialog.skipReminded()};
}

void TfrmReminders::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmReminders::sendingBySmtp(bool begins)
{
    // The run's waits for the server keep the windows alive and can be cancelled.
    if (begins)
        m_smtpWaits = std::make_unique<SmtpWaitProgress>(m_context.smtp(), this);
    else
        m_smtpWaits.reset();
}

void TfrmReminders::repaintWindow()
{
    repaint();
}

void TfrmReminders::bringMainToFront()
{
    QWidget *main = window();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && frame->mdiArea())
        main = frame->mdiArea()->window();
    main->raise();
    main->activateWindow();
    QApplication::beep();
}

void TfrmReminders::reviewEmails(const QList<Pending> &messages, const ReminderLog *log)
{
    if (TfrmEmails *earlier = TfrmEmails::current())
        earlier->closeWindow();
    auto *emails = new TfrmEmails(m_context);
    emails->setAttribute(Qt::WA_DeleteOnClose);
    if (log)
        emails->setLog(*log);
    for (const Pending &pending : messages)
        emails->addMsg(pending.medicNum, pending.message);
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    if (!area) {
        emails->show();
        return;
    }
    QMdiSubWindow *sub = area->addSubWindow(emails, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(sub->sizeHint().expandedTo(QSize(620, 490)));
    MdiPlacement::centreInClientArea(*sub);
    sub->show();
    area->setActiveSubWindow(sub);
}
