#include "core/common/Dates.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBGrid.h"

#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// One certification row of one medic, its expiry date in an edit and in a grid cell.
struct ExpiryForm
{
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<DataSet> held;
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBDateEdit *expires = nullptr;
    QLineEdit *next = nullptr;
    DBGrid *grid = nullptr;

    bool open()
    {
        tdb = WidgetFixture::database(Engine::SQLite, 1);
        if (!tdb
            || !tdb->exec(
                "INSERT INTO Medics (MedicNum) VALUES ('M1');\n"
                "INSERT INTO MedicXCert (MedicNum, CertID, Expires) VALUES ('M1', 1, '2024-12-30 00:00:00');"))
            return false;
        held = std::make_unique<DataSet>(tdb->db());
        held->setTable(QStringLiteral("MedicXCert"), QStringLiteral("CertID"));
        if (!held->open())
            return false;
        auto *layout = new QVBoxLayout(&window);
        expires = new DBDateEdit(boxes);
        next = new QLineEdit;
        grid = new DBGrid(boxes);
        layout->addWidget(expires);
        layout->addWidget(next);
        layout->addWidget(grid);
        expires->bind(held.get(), QStringLiteral("Expires"));
        grid->setDataSet(held.get(), {{QStringLiteral("CertID"), QStringLiteral("Cert"), 4},
                                      {QStringLiteral("Expires"), QStringLiteral("Expires"), 12}});
        window.resize(500, 300);
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    QDate stored() const { return WidgetFixture::scalar(*tdb, "SELECT Expires FROM MedicXCert").toDateTime().date(); }
};

} // namespace

class TestLocaleDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { QLocale::setDefault(m_previous); }
    void typedDateIsReadAsShown_data();
    void typedDateIsReadAsShown();
    void refusedDateShowsTheLocalesExamples_data();
    void refusedDateShowsTheLocalesExamples();
    void clickIntoTheCurrentCellSelectsItsText();

private:
    QLocale m_previous;
};

void TestLocaleDates::init()
{
    m_previous = QLocale();
}

void TestLocaleDates::typedDateIsReadAsShown_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("en_US") << "en_US"
                           << "1/5/91" << QDate(1991, 1, 5) << "1/5/1991";
    QTest::newRow("en_US four-digit year") << "en_US"
                                           << "12/24/1990" << QDate(1990, 12, 24) << "12/24/1990";
    QTest::newRow("en_GB day first") << "en_GB"
                                     << "05/01/1991" << QDate(1991, 1, 5) << "05/01/1991";
    QTest::newRow("en_GB short") << "en_GB"
                                 << "24/12/90" << QDate(1990, 12, 24) << "24/12/1990";
    QTest::newRow("de_DE points") << "de_DE"
                                  << "24.12.1990" << QDate(1990, 12, 24) << "24.12.1990";
    QTest::newRow("de_DE slashes") << "de_DE"
                                   << "24/12/1990" << QDate(1990, 12, 24) << "24.12.1990";
    QTest::newRow("C month name") << "C"
                                  << "5 Jan 1991" << QDate(1991, 1, 5) << "5 Jan 1991";
    QTest::newRow("C numbers") << "C"
                               << "5/1/1991" << QDate(1991, 1, 5) << "5 Jan 1991";
}

// The same text typed into the edit and into a grid cell stores the same day, which then shows as typed.
void TestLocaleDates::typedDateIsReadAsShown()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    ExpiryForm form;
    QVERIFY(form.open());

    QTest::mouseClick(form.expires, Qt::LeftButton);
    form.expires->selectAll();
    QTest::keyClick(form.expires, Qt::Key_Delete);
    QTest::keyClicks(form.expires, typed);
    QTest::keyClick(form.expires, Qt::Key_Tab);
    QCOMPARE(form.boxes.texts(), QStringList());
    QCOMPARE(QApplication::focusWidget(), form.next);
    QVERIFY(form.held->post());
    QCOMPARE(form.stored(), stored);
    QCOMPARE(form.expires->text(), shown);

    // Back to another day, then the grid cell.
    QVERIFY(form.tdb->exec("UPDATE MedicXCert SET Expires = '2024-12-30 00:00:00'"));
    QVERIFY(form.held->requery());
    const QModelIndex cell = form.grid->model()->index(0, 1);
    form.grid->setFocus();
    form.grid->setCurrentIndex(cell);
    for (const QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form.grid->isEditorOpen()); // the delegate closes it from the event loop
    QCOMPARE(form.boxes.texts(), QStringList());
    QVERIFY(form.held->post());
    QCOMPARE(form.stored(), stored);
    QCOMPARE(cell.data().toString(), shown);
}

void TestLocaleDates::refusedDateShowsTheLocalesExamples_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("examples");
    QTest::newRow("en_US, day first") << "en_US"
                                      << "24/12/1990"
                                      << "\"02/04/2002\" or \"2/4/02\"";
    QTest::newRow("en_GB, month first") << "en_GB"
                                        << "12/24/1990"
                                        << "\"04/02/2002\" or \"4/2/02\"";
    QTest::newRow("de_DE, dashes") << "de_DE"
                                   << "24-12-1990"
                                   << "\"04.02.2002\" or \"4.2.02\"";
    QTest::newRow("C, unknown month") << "C"
                                      << "5 Jnu 1991"
                                      << "\"4 Feb 2002\" or \"4/2/02\"";
}

void TestLocaleDates::refusedDateShowsTheLocalesExamples()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, examples);
    QLocale::setDefault(QLocale(locale));
    ExpiryForm form;
    QVERIFY(form.open());
    const QString message = QStringLiteral("Date format is not valid! Enter dates in the following format ") + examples;

    QTest::mouseClick(form.expires, Qt::LeftButton);
    form.expires->selectAll();
    QTest::keyClicks(form.expires, typed);
    QTest::keyClick(form.expires, Qt::Key_Tab);
    QCOMPARE(form.boxes.texts(), QStringList{message});
    QCOMPARE(QApplication::focusWidget(), form.expires);
    QTest::keyClick(form.expires, Qt::Key_Escape);

    form.boxes.clear();
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.grid->model()->index(0, 1));
    for (const QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.boxes.texts(), QStringList{message});
}

// Typing after a click into the current cell replaces its text.
void TestLocaleDates::clickIntoTheCurrentCellSelectsItsText()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ExpiryForm form;
    QVERIFY(form.open());
    const QModelIndex cell = form.grid->model()->index(0, 1);
    form.grid->setFocus();
    form.grid->setCurrentIndex(cell);
    const QPoint inside = form.grid->visualRect(cell).center();
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, inside);
    QTRY_VERIFY(form.grid->isEditorOpen());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), QStringLiteral("12/30/2024"));
    QTest::keyClicks(editor, QStringLiteral("1/1/2025"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!form.grid->isEditorOpen());
    QVERIFY(form.held->post());
    QCOMPARE(form.stored(), QDate(2025, 1, 1));
}

QTEST_MAIN(TestLocaleDates)
#include "tst_localedates.moc"
