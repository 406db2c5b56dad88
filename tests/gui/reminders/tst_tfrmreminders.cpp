#include "../../core/reminders/ReminderFixture.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/data/Dialect.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/ReminderQuery.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/reminders/TEmailFrame.h"
#include "gui/reminders/TfrmEmails.h"
#include "gui/reminders/TfrmReminderWarning.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"
#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPreview.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {
const QDate today(2026, 3, 10);

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

// Answers the next generation dialog from inside its modal loop.
void answerDialog(int lettersItem, int emailsItem, bool ok)
{
    QTimer::singleShot(0, [=]() {
        TfrmReminders_GenLetters *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmReminders_GenLetters *>(top); d && d->isVisible())
                dialog = d;
        if (!dialog) {
            answerDialog(lettersItem, emailsItem, ok);
            return;
        }
        if (lettersItem >= 0)
            dialog->rgLetters->button(lettersItem)->click();
        if (emailsItem >= 0)
            dialog->rgEmails->button(emailsItem)->click();
        (ok ? dialog->btnOk : dialog->btnCancel)->click();
    });
}

// Clicks OK on the next `count` warning dialogs, noting each instruction.
void answerWarnings(QStringList *forms, int count)
{
    QTimer::singleShot(10, [=]() {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<TfrmReminderWarning *>(top); w && w->isVisible()) {
                *forms << w->Label1->text();
                w->btnOk->click();
                if (count > 1)
                    answerWarnings(forms, count - 1);
                return;
            }
        answerWarnings(forms, count);
    });
}

QList<TfrmEmails *> emailWindows(QMdiArea &area)
{
    QList<TfrmEmails *> out;
    for (QMdiSubWindow *sub : area.subWindowList())
        if (auto *w = qobject_cast<TfrmEmails *>(sub->widget()))
            out << w;
    return out;
}
} // namespace

class TestTfrmReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndNames();
    void gridFitsTheWindowOnOneLine_data();
    void gridFitsTheWindowOnOneLine();
    void daysShownAsAPersonReadsThem_data();
    void daysShownAsAPersonReadsThem();
    void firstOpenFitsTheColumnsAsARequery();
    void radioFilters();
    void titleSortKeptAcrossReopen();
    void doubleClickShowsTitle();
    void refreshOnActivation();
    void generateLetters();
    void cancelledRunRestoresFilter();
    void previewStaysOpenWhileTheRunEnds();
    void databaseErrorsKeepTheWindowOpen();
    void aLaterRunReplacesTheEmailWindow();
    void emailsSentFromTheWindowAreLogged();
    void mailProgramRunShowsTheWarnings();

private:
    void completeSettings();
    TfrmReminders *openWindow();
    int columnOf(const QString &title) const;

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<TDM> m_dm;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{today};
    ScriptedMessageBoxes m_boxes;
    CapturingPrinting m_printing;
    NoSwitchboard m_switchboard;
    RecordingMailClient m_mail;
    AppContext m_context;
    std::unique_ptr<QMdiArea> m_area;
    TfrmReminders *m_window = nullptr;
};

void TestTfrmReminders::init()
{
    ReminderQuery::resetChosenSort();
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    m_dm = m_fx->openTdm();
    const int cpr = m_fx->addCert("CPR"), acls = m_fx->addCert("ACLS");
    const int site = m_fx->addSite("N", "north@example.org");
    m_fx->addMedic("A1", "Ann", QVariant(), "Adams");
    m_fx->link("A1", site, true);
    m_fx->holds("A1", cpr, QDateTime(today.addDays(-2), QTime(0, 0)));
    m_fx->addMedic("B1", "Bob", QVariant(), "Brown", "bob@example.org");
    m_fx->link("B1", site, true);
    m_fx->holds("B1", acls, QDateTime(today.addDays(45), QTime(0, 0)));
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_boxes.clear();
    m_printing.clear();
    m_context = AppContext();
    m_context.setDm(*m_dm);
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setPrinting(m_printing);
    m_context.setSwitchboard(m_switchboard);
    m_mail = RecordingMailClient();
    m_context.setMail(m_mail);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 700);
    m_area->show();
}

void TestTfrmReminders::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_area.reset();
    m_dm.reset();
    m_fx.reset();
}

TfrmReminders *TestTfrmReminders::openWindow()
{
    m_window = new TfrmReminders(m_context);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *frame = m_area->addSubWindow(m_window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    m_area->setActiveSubWindow(frame);
    return m_window;
}

int TestTfrmReminders::columnOf(const QString &title) const
{
    QAbstractItemModel *model = m_window->wwDBGrid1->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

void TestTfrmReminders::layoutAndNames()
{
    TfrmReminders *w = openWindow();
    QCOMPARE(w->windowTitle(), QString("Reminders"));
    QCOMPARE(w->wwDBGrid1->objectName(), QString("wwDBGrid1"));
    QCOMPARE(w->RadioGroup1->items(), (QStringList{"all", "over", "1-30", "31-60", "61-90"}));
    QCOMPARE(w->RadioGroup1->columns(), 5);
    QCOMPARE(w->RadioGroup1->itemIndex(), 0);
    QCOMPARE(w->btnClose->text(), QString("&Close"));
    QCOMPARE(w->btnGenDocs->text(), QString("Generate Letters"));
    QVERIFY(w->wwDBGrid1->isReadOnly());
    QCOMPARE(w->wwDBGrid1->focusPolicy() & Qt::TabFocus, 0);
    QStringList titles;
    for (int c = 0; c < w->wwDBGrid1->model()->columnCount(); ++c)
        titles << w->wwDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Medic #", "Last Name", "Cert", "Instr", "Expires", "Issued", "Days left", "OD", "30",
                                  "60", "90"}));
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 2);
    for (QWidget *control : {static_cast<QWidget *>(w->wwDBGrid1), static_cast<QWidget *>(w->RadioGroup1)})
        QVERIFY(!control->accessibleName().isEmpty());
    // No title-bar buttons; the frame stays inside the work area.
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
    frame->move(-50, -50);
    QVERIFY(frame->x() >= 0 && frame->y() >= 0);
    const QPointer<TfrmReminders> gone(w);
    QTest::mouseClick(w->btnClose, Qt::LeftButton);
    QTRY_VERIFY(gone.isNull());
}

void TestTfrmReminders::gridFitsTheWindowOnOneLine_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("cert");
    QTest::addColumn<bool>("textsWhole");
    QTest::addColumn<bool>("fitsWidth");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A medic number of four digits, a ten-letter name, two-digit months and days.
    QTest::newRow("usual texts") << us << "4821"
                                 << "Richardson"
                                 << "EMT-P" << true << true;
    // Longer texts than the window holds: the number, name and certification give way.
    QTest::newRow("long texts") << us << "1234567"
                                << "Richardson-Whitcombe"
                                << "Advanced Cardiovascular Life Support" << false << true;
    // Dates of another locale stay whole even where the columns no longer fit the window.
    QTest::newRow("longer dates") << QLocale::c() << "4821"
                                  << "Richardson"
                                  << "EMT-P" << false << false;
}

void TestTfrmReminders::gridFitsTheWindowOnOneLine()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, number);
    QFETCH(QString, lastName);
    QFETCH(QString, cert);
    QFETCH(bool, textsWhole);
    QFETCH(bool, fitsWidth);
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    m_fx->addMedic(number, "Rita", QVariant(), lastName);
    m_fx->holds(number, m_fx->addCert(cert), QDateTime(QDate(2025, 12, 28), QTime(0, 0)), true);
    m_fx->holds(number, m_fx->addCert("PHTLS"), QDateTime(today.addDays(-300), QTime(0, 0)));
    const int bls = m_fx->addCert("BLS");
    for (int i = 0; i < 30; ++i) { // more rows than the window shows: the vertical scroll bar takes its room
        const QString other = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        m_fx->addMedic(other, "Max", QVariant(), "Moore");
        m_fx->holds(other, bls, QDateTime(today.addDays(i * 3), QTime(0, 0)));
    }
    TfrmReminders *w = openWindow();
    QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->size(), QSize(491, 482));
    DBGrid *grid = w->wwDBGrid1;
    QVERIFY(QTest::qWaitForWindowExposed(grid));

    QVERIFY(grid->verticalScrollBar()->isVisible());
    QHeaderView *header = grid->horizontalHeader();
    if (fitsWidth) {
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(header->length() <= grid->viewport()->width());
    }

    // What the style needs around a text, and what the text itself needs, as the cell paints it.
    const QAbstractItemModel *model = grid->model();
    const QStyle *style = grid->style();
    const QFontMetricsF cellFont(grid->font());
    const QFontMetricsF titleFont(header->font());
    // A cell keeps a margin on both sides of its text and gives up a pixel to the grid line.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    const int titleMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int checkBox = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid) + cellMargin;
    const QStringList textColumns = {"Medic #", "Last Name", "Cert"};
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int width = grid->columnWidth(c);
        // A title may wrap at its blank, on a header two lines high.
        const QRectF titleBox
            = titleFont.boundingRect(QRectF(0, 0, width - titleMargin, 1000), Qt::TextWordWrap, title);
        QVERIFY2(titleBox.width() <= width - titleMargin, qPrintable(title));
        QVERIFY2(titleBox.height() <= header->height() - titleMargin, qPrintable(title));
        const bool mayGiveWay = !textsWhole && textColumns.contains(title);
        bool cut = false;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex cell = model->index(r, c);
            const QString text = cell.data().toString();
            const int needed = cell.data(Qt::CheckStateRole).isValid()
                                   ? checkBox
                                   : int(std::ceil(cellFont.horizontalAdvance(text))) + cellMargin;
            cut = cut || width < needed;
            QVERIFY2(width >= needed || mayGiveWay, qPrintable(title + ": " + text));
        }
        if (cut) { // a column that cuts a text still has its width in average characters
            const int chars = QList<int>{7, 10, 5}.at(textColumns.indexOf(title));
            QVERIFY2(width >= chars * grid->fontMetrics().averageCharWidth() + cellMargin, qPrintable(title));
        }
    }
    QVERIFY(!grid->wordWrap());
    for (int r = 0; r < model->rowCount(); ++r)
        QVERIFY(grid->rowHeight(r) < 2 * cellFont.lineSpacing());
}

void TestTfrmReminders::daysShownAsAPersonReadsThem_data()
{
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("flag"); // the title of the one ticked category, "" for none
    const QTime second(0, 0, 1), noon(12, 0), lastMinute(23, 59);
    QTest::newRow("today 00:00") << QDateTime(today, QTime(0, 0)) << "0"
                                 << "OD";
    QTest::newRow("today 00:00:01") << QDateTime(today, second) << "0"
                                    << "";
    QTest::newRow("today 12:00") << QDateTime(today, noon) << "0.5"
                                 << "";
    QTest::newRow("today 23:59") << QDateTime(today, lastMinute) << "1"
                                 << "";
    QTest::newRow("tomorrow 00:00") << QDateTime(today.addDays(1), QTime(0, 0)) << "1"
                                    << "30";
    QTest::newRow("tomorrow 00:00:01") << QDateTime(today.addDays(1), second) << "1"
                                       << "30";
    QTest::newRow("tomorrow 12:00") << QDateTime(today.addDays(1), noon) << "1.5"
                                    << "30";
    QTest::newRow("tomorrow 23:59") << QDateTime(today.addDays(1), lastMinute) << "2"
                                    << "30";
    QTest::newRow("yesterday 23:59") << QDateTime(today.addDays(-1), lastMinute) << "0"
                                     << "OD";
    QTest::newRow("in 60 days and a second") << QDateTime(today.addDays(60), second) << "60"
                                             << "";
}

// The cell shows days as a person reads them; the value and the flags keep the fraction.
void TestTfrmReminders::daysShownAsAPersonReadsThem()
{
    QFETCH(QDateTime, expires);
    QFETCH(QString, shown);
    QFETCH(QString, flag);
    m_fx->addMedic("T1", "Tess", QVariant(), "Todd");
    m_fx->holds("T1", m_fx->addCert("PALS"), expires);
    TfrmReminders *w = openWindow();
    const QAbstractItemModel *model = w->wwDBGrid1->model();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, columnOf("Medic #")).data().toString() == "T1")
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex days = model->index(row, columnOf("Days left"));
    QCOMPARE(days.data().toString(), shown);
    QCOMPARE(days.data(Qt::AccessibleTextRole).toString(), shown);
    QCOMPARE(days.data(Qt::EditRole).toDouble(), ReminderSql::daysLeft(expires, today));
    for (const char *band : {"OD", "30", "60", "90"}) {
        const QVariant state = model->index(row, columnOf(band)).data(Qt::CheckStateRole);
        QCOMPARE(state.value<Qt::CheckState>(), flag == QLatin1String(band) ? Qt::Checked : Qt::Unchecked);
    }
}

// Days with a time of day once showed long fractions that widened their column
// on the first open and pushed the category columns out of view.
void TestTfrmReminders::firstOpenFitsTheColumnsAsARequery()
{
    const int pals = m_fx->addCert("PALS");
    m_fx->addMedic("T1", "Tess", QVariant(), "Todd");
    m_fx->holds("T1", pals, QDateTime(today.addDays(-1), QTime(23, 59)));
    m_fx->addMedic("T2", "Tom", QVariant(), "Tate");
    m_fx->holds("T2", pals, QDateTime(today.addDays(60), QTime(0, 0, 1)));
    TfrmReminders *w = openWindow();
    DBGrid *grid = w->wwDBGrid1;
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    QCoreApplication::processEvents();
    const auto widths = [grid] {
        QList<int> out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->columnWidth(c);
        return out;
    };
    const QList<int> first = widths();
    QHeaderView *header = grid->horizontalHeader();
    const int last = grid->model()->columnCount() - 1;
    QVERIFY(header->sectionPosition(last) + header->sectionSize(last) <= grid->viewport()->width());

    QVERIFY(w->query().refresh());
    QCoreApplication::processEvents();
    QCOMPARE(widths(), first);
    w->RadioGroup1->button(0)->click();
    QCoreApplication::processEvents();
    QCOMPARE(widths(), first);
}

void TestTfrmReminders::radioFilters()
{
    TfrmReminders *w = openWindow();
    w->RadioGroup1->button(1)->click();
    QCOMPARE(w->query().filter(), ReminderSql::Filter::Over);
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 1);
    QCOMPARE(w->wwDBGrid1->model()->index(0, 0).data().toString(), QString("A1"));
    w->RadioGroup1->button(3)->click();
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 1);
    QCOMPARE(w->wwDBGrid1->model()->index(0, 0).data().toString(), QString("B1"));
    w->RadioGroup1->button(2)->click();
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 0);
}

void TestTfrmReminders::titleSortKeptAcrossReopen()
{
    TfrmReminders *w = openWindow();
    // By certification name first: ACLS (B1) before CPR (A1).
    QCOMPARE(w->wwDBGrid1->model()->index(0, 0).data().toString(), QString("B1"));
    QHeaderView *header = w->wwDBGrid1->horizontalHeader();
    const int medic = columnOf("Medic #");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(medic) + 5, header->height() / 2));
    QCOMPARE(w->query().text().line(4), QString("order by MedicXCert.MedicNum"));
    QCOMPARE(w->wwDBGrid1->model()->index(0, 0).data().toString(), QString("A1"));
    const int days = columnOf("Days left");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(days) + 5, header->height() / 2));
    QCOMPARE(w->query().text().line(4), QString("order by MedicXCert.MedicNum"));
    w->close();
    TfrmReminders *again = openWindow();
    QCOMPARE(again->query().text().line(4), QString("order by MedicXCert.MedicNum"));
    QCOMPARE(again->wwDBGrid1->model()->index(0, 0).data().toString(), QString("A1"));
}

void TestTfrmReminders::doubleClickShowsTitle()
{
    TfrmReminders *w = openWindow();
    const QModelIndex cell = w->wwDBGrid1->model()->index(0, columnOf("Days left"));
    w->wwDBGrid1->setCurrentIndex(cell);
    const QRect rect = w->wwDBGrid1->visualRect(cell);
    QTest::mouseClick(w->wwDBGrid1->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->wwDBGrid1->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_boxes.texts(), QStringList{"Days left"});
}

void TestTfrmReminders::refreshOnActivation()
{
    TfrmReminders *w = openWindow();
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 2);
    auto *other = m_area->addSubWindow(new QWidget);
    other->show();
    m_area->setActiveSubWindow(other);
    m_fx->addMedic("C1", "Cy", QVariant(), "Cole");
    m_fx->holds("C1", m_fx->addCert("PALS"), QDateTime(today.addDays(3), QTime(0, 0)));
    m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 3);
}

void TestTfrmReminders::completeSettings()
{
    m_ini->setFirstName("Pat");
    m_ini->setLastName("Clerk");
    m_ini->setEmail("pat@example.org");
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpUser("pclerk");
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        m_ini->setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
}

void TestTfrmReminders::generateLetters()
{
    completeSettings();
    TfrmReminders *w = openWindow();
    w->RadioGroup1->button(4)->click();
    // A1 has no e-mail address: two letters; B1 has both: one e-mail.
    answerDialog(1, 1, true);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    QCOMPARE(m_boxes.texts(),
             QStringList{"Letters have been created successfully.\n\r\n\rEmails have been created successfully."});
    // The e-mail is left in the e-mail window, in the work area, for the user to send.
    const QList<TfrmEmails *> emails = emailWindows(*m_area);
    QCOMPARE(emails.size(), 1);
    QCOMPARE(emails.first()->PageControl1->count(), 1);
    QCOMPARE(emails.first()->PageControl1->tabText(0), QString("B1"));
    QCOMPARE(emails.first()->frameAt(0)->lTo->text(), QString("Bob Brown <bob@example.org>"));
    QCOMPARE(emails.first()->frameAt(0)->lCc->text(), QString("Sue  Visor <north@example.org>"));
    auto *frame = qobject_cast<QMdiSubWindow *>(emails.first()->parentWidget());
    QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(frame->isVisible());
    QCOMPARE(m_printing.previewed.size(), 1);
    QCOMPARE(m_printing.previewed.first().pageCount(), 2);
    QCOMPARE(w->RadioGroup1->itemIndex(), 4);
    QCOMPARE(w->query().filter(), ReminderSql::Filter::Days61to90);
}

void TestTfrmReminders::cancelledRunRestoresFilter()
{
    TfrmReminders *w = openWindow();
    w->RadioGroup1->button(1)->click();
    m_boxes.answerNo();
    m_boxes.answerYes();
    answerDialog(-1, -1, false);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(w->RadioGroup1->itemIndex(), 1);
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 1);
    QCOMPARE(m_dm->ADOConnection().isOpen(), true);
    QCOMPARE(m_fx->count("SELECT COUNT(*) FROM output_source"), 2);
}

void TestTfrmReminders::previewStaysOpenWhileTheRunEnds()
{
    completeSettings();
    ScriptedFileDialogs files;
    QtPrinting printing(m_area.get(), files, m_boxes);
    m_context.setPrinting(printing);
    TfrmReminders *w = openWindow();
    answerDialog(1, 1, true);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    // The summary came while the preview is still up, and the preview is not modal.
    QCOMPARE(m_boxes.texts().size(), 1);
    QVERIFY(m_boxes.lastText().startsWith("Letters have been created successfully."));
    const QPointer<ReportPreview> preview = printing.lastPreview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->size(), QSize(831, 625));
    QCOMPARE(preview->windowTitle(), QString("Reminders"));
    QCOMPARE(preview->document().pageCount(), 2);
    QVERIFY(w->btnGenDocs->isEnabled());
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!preview);
}

void TestTfrmReminders::databaseErrorsKeepTheWindowOpen()
{
    TfrmReminders *w = openWindow();
    const QPointer<TfrmReminders> alive(w);
    m_fx->run("ALTER TABLE MedicXCert RENAME TO MedicXCertAway");
    w->RadioGroup1->button(1)->click();
    QHeaderView *header = w->wwDBGrid1->horizontalHeader();
    const int issued = columnOf("Issued");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(issued) + 5, header->height() / 2));
    QCOMPARE(m_boxes.texts().size(), 2);
    for (const ScriptedMessageBoxes::Shown &box : m_boxes.shown()) {
        QCOMPARE(box.kind, ScriptedMessageBoxes::Kind::Error);
        QVERIFY2(box.text.contains("MedicXCert"), qPrintable(box.text));
    }
    QVERIFY(alive);
    QVERIFY(w->isVisible());
    // Once the database is whole again the same window lists the rows.
    m_fx->run("ALTER TABLE MedicXCertAway RENAME TO MedicXCert");
    w->RadioGroup1->button(0)->click();
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(w->wwDBGrid1->model()->rowCount(), 2);
    // The order chosen while the table was away holds: A1's certification was issued first.
    QCOMPARE(w->wwDBGrid1->model()->index(0, 0).data().toString(), QString("A1"));
}

void TestTfrmReminders::aLaterRunReplacesTheEmailWindow()
{
    completeSettings();
    TfrmReminders *w = openWindow();
    answerDialog(1, 1, true);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    const QPointer<TfrmEmails> first(TfrmEmails::current());
    QVERIFY(first);
    m_fx->addMedic("C1", "Cy", QVariant(), "Cole", "cy@example.org");
    m_fx->link("C1", m_fx->count("SELECT SiteID FROM Sites"), true);
    m_fx->holds("C1", m_fx->addCert("PALS"), QDateTime(today.addDays(3), QTime(0, 0)));
    answerDialog(1, 1, true);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    QTRY_VERIFY(first.isNull());
    const QList<TfrmEmails *> emails = emailWindows(*m_area);
    QCOMPARE(emails.size(), 1);
    QCOMPARE(emails.first(), TfrmEmails::current());
    QCOMPARE(emails.first()->PageControl1->count(), 2);
    QCOMPARE(emails.first()->PageControl1->tabText(0), QString("B1"));
    QCOMPARE(emails.first()->PageControl1->tabText(1), QString("C1"));
}

void TestTfrmReminders::emailsSentFromTheWindowAreLogged()
{
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    SmtpTestServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpClient smtp;
    m_context.setSmtp(smtp);
    completeSettings();
    m_ini->setSmtpPort(server.port());
    const int pals = m_fx->addCert("PALS");
    const int site = m_fx->count("SELECT SiteID FROM Sites");
    m_fx->addMedic("A5", "Al", QVariant(), "Ames", "refuse@example.org");
    m_fx->link("A5", site, true);
    m_fx->holds("A5", pals, QDateTime(today.addDays(10), QTime(0, 0)));
    m_fx->addMedic("C1", "Cy", QVariant(), "Cole", "cy@example.org");
    m_fx->link("C1", site, true);
    m_fx->holds("C1", pals, QDateTime(today.addDays(3), QTime(0, 0)));
    m_fx->holds("C1", m_fx->count("SELECT CertID FROM Certs WHERE CertName = 'ACLS'"),
                QDateTime(today.addDays(-1), QTime(0, 0)));

    TfrmReminders *w = openWindow();
    answerDialog(1, 1, true);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    const QPointer<TfrmEmails> emails(TfrmEmails::current());
    QVERIFY(emails);
    QCOMPARE(emails->PageControl1->count(), 3);
    QCOMPARE(emails->PageControl1->tabText(0), QString("A5"));
    // Only what went out is logged, and the run previewed its letters.
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog"), 0);

    // Sent later than the run, from the last page back: C1, B1, then A5 is refused.
    const QDateTime sentAt(today, QTime(14, 30));
    m_clock.set(sentAt);
    m_boxes.clear();
    m_boxes.answerYes();
    emails->btnSendAll->click();
    QCOMPARE(server.messages().size(), 2);
    QCOMPARE(m_boxes.shown().size(), 2);
    QCOMPARE(m_boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY(emails);
    QCOMPARE(emails->PageControl1->count(), 1);

    QSqlQuery q(m_fx->db());
    QVERIFY(q.exec("SELECT MedicNum, CertName, Band, Channel, Recipients, SentAt, UserName FROM ReminderLog "
                   "ORDER BY MedicNum, CertName"));
    QStringList rows;
    while (q.next()) {
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString()}
                    .join('|');
        QCOMPARE(m_fx->dialect().fromDb(q.value(5), FieldKind::DateTime).toDateTime(), sentAt);
        QCOMPARE(q.value(6).toString(), QString("Pat Clerk"));
    }
    QCOMPARE(rows, (QStringList{"B1|ACLS|31-60|e-mail sent by SMTP|bob@example.org; north@example.org",
                                "C1|ACLS|overdue|e-mail sent by SMTP|cy@example.org; north@example.org",
                                "C1|PALS|1-30|e-mail sent by SMTP|cy@example.org; north@example.org"}));
    QCOMPARE(m_fx->count("SELECT count(DISTINCT RunID) FROM ReminderLog"), 1);

    // The refused page again, alone: still nothing for it.
    m_boxes.clear();
    m_boxes.answerYes();
    emails->btnSend->click();
    QCOMPARE(server.messages().size(), 2);
    QCOMPARE(m_boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(emails->PageControl1->count(), 1);
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog WHERE MedicNum = 'A5'"), 0);
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog"), 3);
    emails->closeWindow();
}

void TestTfrmReminders::mailProgramRunShowsTheWarnings()
{
    completeSettings();
    m_ini->setUseOutlook(true);
    TfrmReminders *w = openWindow();
    QStringList forms;
    answerDialog(1, 1, true);
    answerWarnings(&forms, 1);
    QTest::mouseClick(w->btnGenDocs, Qt::LeftButton);
    QCOMPARE(forms, QStringList{"Check each message and press its \"Send\" button."});
    QCOMPARE(m_boxes.texts(),
             QStringList{"Letters have been created successfully.\n\r\n\rEmails have been created successfully."});
    QVERIFY(m_mail.calls.contains("to bob@example.org"));
    QVERIFY(m_mail.calls.contains("cc north@example.org"));
    QCOMPARE(m_mail.calls.mid(m_mail.calls.size() - 2), (QStringList{"display", "disconnect"}));
    QVERIFY(emailWindows(*m_area).isEmpty());
}

QTEST_MAIN(TestTfrmReminders)
#include "tst_tfrmreminders.moc"
