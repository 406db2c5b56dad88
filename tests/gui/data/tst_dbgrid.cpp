#include "gui/data/DBGrid.h"
#include "gui/data/DataEntry.h"

#include "EngineTest.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A window with a grid over the certification types, ordered by name.
struct CertGrid
{
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<DataSet> certs;
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBGrid *grid = nullptr;
    bool navigatorFlag = false;

    bool open(Engine engine, int rows = 10, bool confirm = true)
    {
        tdb = WidgetFixture::database(engine, rows);
        if (!tdb)
            return false;
        certs = WidgetFixture::certs(*tdb);
        if (confirm)
            QObject::connect(certs.get(), &DataSet::stateChanged, &window, [this] {
                DataEntry::confirmEditInsert(boxes, *certs, navigatorFlag, QStringLiteral("certification"));
            });
        auto *layout = new QVBoxLayout(&window);
        grid = new DBGrid(boxes);
        layout->addWidget(grid);
        grid->setDataSet(certs.get(), {{QStringLiteral("CertName"), QStringLiteral("Cert Name"), 9},
                                       {QStringLiteral("CertFull"), QStringLiteral("Cert Full Description"), 29},
                                       {QStringLiteral("RenewalCycle"), QStringLiteral("Renewal\nCycle [Y]"), 8},
                                       {QStringLiteral("Required"), QStringLiteral("Required"), 7}});
        window.resize(900, 400);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        grid->setFocus();
        return true;
    }

    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    void click(const QModelIndex &index) const
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    QString stored(const QString &column, const QString &name) const
    {
        return WidgetFixture::scalar(*tdb,
                                     QStringLiteral("SELECT %1 FROM Certs WHERE CertName = '%2'").arg(column, name))
            .toString();
    }
};

// Keys go where the user's keys go: the first opens the cell editor, the rest reach the editor.
void typeInto(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget, c.toLatin1());
    }
}

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void modelShowsValues();
    void shownTextsAreTheCellsTexts();
    void currentRowFollowsBothWays();
    void enterInBrowseStartsEditing_data();
    void enterInBrowseStartsEditing();
    void enterWhileEditingWalksAndSavesOnTheLastColumn_data();
    void enterWhileEditingWalksAndSavesOnTheLastColumn();
    void keyHookSeesKeysFirst();
    void typingIntoACellAsksFirst();
    void ctrlDeleteAsks_data();
    void ctrlDeleteAsks();
    void checkBoxToggling_data();
    void checkBoxToggling();
    void maskedCellRefusesAndEscAbandons();
    void lookupCellStoresTheKey();
    void titlesAndOptions();
    void readOnlyGrid();
    void dateColumnsFitTheirDates_data();
    void dateColumnsFitTheirDates();
};

void TestDBGrid::modelShowsValues()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 2);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('M1');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Expires) "
                      "VALUES ('M1', 1, 1, '2024-03-10 00:00:00');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Expires) VALUES ('M1', 2, 0, NULL);\n"
                      "INSERT INTO Certs (CertName, CertFull, RenewalCycle, reminder) VALUES ('R', 'r', 1, -1)"));
    DataSet held(tdb->db());
    held.setTable(QStringLiteral("MedicXCert"), QStringLiteral("CertID"));
    QVERIFY(held.open());
    DataSetModel model(held);
    model.setColumns({{QStringLiteral("Expires"), QStringLiteral("Expires"), 10},
                      {QStringLiteral("Instructor"), QStringLiteral("Instr"), 4},
                      {QStringLiteral("CertID")}});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("3/10/2024"));
    QCOMPARE(model.index(1, 0).data().toString(), QString());
    QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.index(0, 1).data(Qt::DisplayRole).isValid());
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("CertID")); // the field's label
    QCOMPARE(model.column(1).width, 4);

    // A number shown as a check box: ticked at -1, clear at 0, and a toggle stores -1.
    DataSet certs(tdb->db());
    certs.setTable(QStringLiteral("Certs"), QStringLiteral("CertID"));
    QVERIFY(certs.open());
    DataSetModel flags(certs);
    flags.setColumns({{QStringLiteral("reminder"), QStringLiteral("R"), 2, true}});
    QCOMPARE(flags.index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(flags.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(flags.setData(flags.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(certs.value(QStringLiteral("reminder")).toLongLong(), -1);
    QVERIFY(!flags.setData(flags.index(1, 0), Qt::Checked, Qt::CheckStateRole)); // not the current row
}

// The texts a grid measures its columns by are exactly what its cells show,
// however the values are grouped first: texts, nulls, dates with and without
// a time, whole and fractional numbers,
// a calculated column and the pending value of a row being edited.
void TestDBGrid::shownTextsAreTheCellsTexts()
{
    auto tdb = WidgetFixture::database(EngineTest::engine(), 2);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum, LASTNAME, DOB, Status) VALUES "
                      "('M1', 'Ng', '2024-03-10 00:00:00', 1);\n"
                      "INSERT INTO Medics (MedicNum, LASTNAME, DOB, Status) VALUES "
                      "('M2', 'Ng', '2024-03-10 13:45:10', -1);\n"
                      "INSERT INTO Medics (MedicNum, LASTNAME, DOB, Status) VALUES ('M3', NULL, NULL, NULL);\n"
                      "INSERT INTO Medics (MedicNum, LASTNAME, DOB, Status) VALUES "
                      "('M4', 'Zoë', '1999-12-31 00:00:00', 0)"));
    DataSet medics(tdb->db());
    medics.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    const double halves[] = {0.5, 0.0, 2.5, 2.5};
    medics.addCalculatedField(QStringLiteral("Half"), FieldKind::Long, [&halves](const DataSet &ds) {
        const int medic = ds.value(QStringLiteral("MedicNum")).toString().mid(1).toInt();
        return QVariant(halves[qBound(1, medic, 4) - 1]);
    });
    QVERIFY(medics.open());
    DataSetModel model(medics);
    model.setColumns({{QStringLiteral("MedicNum")},
                      {QStringLiteral("LASTNAME")},
                      {QStringLiteral("DOB")},
                      {QStringLiteral("Status")},
                      {QStringLiteral("Half")}});
    const auto cells = [&model](int column) {
        QSet<QString> texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts.insert(model.index(r, column).data().toString());
        return texts;
    };
    for (int c = 0; c < model.columnCount(); ++c) {
        const QStringList shown = model.shownTexts(c);
        QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()), cells(c));
        QCOMPARE(shown.size(), cells(c).size());
    }
    QCOMPARE(cells(4), (QSet<QString>{QStringLiteral("0.5"), QStringLiteral("0"), QStringLiteral("2.5")}));
    QVERIFY(medics.locate(QStringLiteral("MedicNum"), QStringLiteral("M3")));
    QVERIFY(medics.fieldByName(QStringLiteral("LASTNAME")).setValue(QStringLiteral("Okonkwo-Abernathy")));
    const QStringList names = model.shownTexts(1);
    QVERIFY(names.contains(QStringLiteral("Okonkwo-Abernathy")));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()), cells(1));
    QVERIFY(medics.cancel());
}

void TestDBGrid::currentRowFollowsBothWays()
{
    CertGrid g;
    QVERIFY(g.open(EngineTest::engine()));
    QCOMPARE(g.grid->currentIndex().row(), 0);
    g.certs->moveTo(5);
    QCOMPARE(g.grid->currentIndex().row(), 4);
    g.click(g.cell(7, 1));
    QCOMPARE(g.certs->recNo(), 8);
    QTest::keyClick(g.grid, Qt::Key_Up);
    QCOMPARE(g.certs->recNo(), 7);

    // A refused move puts the grid back on the data set's row.
    g.certs->setBeforeScroll([](DataSet &) { return false; });
    g.click(g.cell(2, 1));
    QCOMPARE(g.certs->recNo(), 7);
    QTRY_COMPARE(g.grid->currentIndex().row(), 6);
    g.certs->setBeforeScroll({});

    // Rows follow inserts and re-queries.
    g.navigatorFlag = true;
    QVERIFY(g.certs->insert());
    QCOMPARE(g.grid->model()->rowCount(), 11);
    QCOMPARE(g.grid->currentIndex().row(), g.certs->recNo() - 1);
    QVERIFY(g.certs->cancel());
    QCOMPARE(g.grid->model()->rowCount(), 10);
    QVERIFY(g.certs->requery());
    QCOMPARE(g.grid->currentIndex().row(), g.certs->recNo() - 1);
}

void TestDBGrid::enterInBrowseStartsEditing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("question");
    QTest::newRow("rows: edit") << 3 << "Would you like to edit this certification?";
    QTest::newRow("empty: insert") << 0 << "Would you like to insert a new certification?";
}

void TestDBGrid::enterInBrowseStartsEditing()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, rows);
    QFETCH(QString, question);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, rows));
    g.grid->setEnterConvention();
    g.boxes.answerYes();
    QTest::keyClick(g.grid, Qt::Key_Return);
    QCOMPARE(g.boxes.texts(), QStringList{question});
    QCOMPARE(g.certs->state(), rows ? DataSet::State::Edit : DataSet::State::Insert);
    QCOMPARE(g.grid->model()->rowCount(), qMax(rows, 1));
    QVERIFY(!g.grid->isEditorOpen());
}

void TestDBGrid::enterWhileEditingWalksAndSavesOnTheLastColumn_data()
{
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("editing");
    QTest::newRow("Yes saves") << MessageBoxes::Answer::Yes << "Typed" << false;
    QTest::newRow("No discards") << MessageBoxes::Answer::No << "Certification 1" << false;
    QTest::newRow("Cancel keeps editing") << MessageBoxes::Answer::Cancel << "Certification 1" << true;
}

void TestDBGrid::enterWhileEditingWalksAndSavesOnTheLastColumn()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(QString, stored);
    QFETCH(bool, editing);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 3));
    int continued = 0;
    g.grid->setEnterConvention([&] {
        ++continued;
        g.grid->setCurrentIndex(g.cell(g.certs->recNo() - 1, 0));
    });
    g.grid->setCurrentIndex(g.cell(0, 1));
    g.boxes.answerYes(); // the edit confirmation, asked by typing
    typeInto(g.grid, QStringLiteral("Typed"));
    QVERIFY(g.grid->isEditorOpen());
    QVERIFY(g.certs->isEditing());
    // Replace the cell's text entirely: the editor opened with the first key.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Typed"));

    QTest::keyClick(editor, Qt::Key_Return); // next column, the text is in the record
    QVERIFY(!g.grid->isEditorOpen());
    QCOMPARE(g.grid->currentIndex().column(), 2);
    QCOMPARE(g.certs->value(QStringLiteral("CertFull")).toString(), QStringLiteral("Typed"));
    QTest::keyClick(g.grid, Qt::Key_Return);
    QCOMPARE(g.grid->currentIndex().column(), 3);
    QCOMPARE(continued, 0);
    QCOMPARE(g.boxes.shown().size(), 1);

    g.boxes.answer(answer);
    QTest::keyClick(g.grid, Qt::Key_Return); // last column: the question, then the window's own move
    QCOMPARE(g.boxes.lastText(), QStringLiteral("Would you like to save changes?"));
    QCOMPARE(g.boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Ask);
    QCOMPARE(continued, 1);
    QCOMPARE(g.grid->currentIndex().column(), 0);
    QCOMPARE(g.certs->isEditing(), editing);
    QCOMPARE(g.stored(QStringLiteral("CertFull"), QStringLiteral("C01")), stored);
}

void TestDBGrid::keyHookSeesKeysFirst()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 3));
    g.grid->setEnterConvention();
    QList<int> keys;
    g.grid->setKeyHook([&](QKeyEvent &event) {
        keys << event.key();
        return event.key() == Qt::Key_Return;
    });
    QTest::keyClick(g.grid, Qt::Key_Return);
    QVERIFY(!g.certs->isEditing()); // consumed by the window
    QTest::keyClick(g.grid, Qt::Key_Down);
    QCOMPARE(g.certs->recNo(), 2);
    QCOMPARE(keys, QList<int>({Qt::Key_Return, Qt::Key_Down}));
}

void TestDBGrid::typingIntoACellAsksFirst()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 3));
    g.grid->setCurrentIndex(g.cell(1, 1));
    g.boxes.answerNo();
    QTest::keyClick(g.grid, Qt::Key_Z);
    QCOMPARE(g.boxes.texts(), QStringList{QStringLiteral("Would you like to edit this certification?")});
    QVERIFY(!g.grid->isEditorOpen());
    QVERIFY(!g.certs->isEditing());
    QCOMPARE(g.certs->value(QStringLiteral("CertFull")).toString(), QStringLiteral("Certification 2"));
}

void TestDBGrid::ctrlDeleteAsks_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("remaining");
    QTest::newRow("OK deletes") << true << 2;
    QTest::newRow("Cancel keeps") << false << 3;
}

void TestDBGrid::ctrlDeleteAsks()
{
    QFETCH(bool, ok);
    QFETCH(int, remaining);
    CertGrid g;
    QVERIFY(g.open(EngineTest::engine(), 3));
    g.grid->setCurrentIndex(g.cell(1, 0));
    g.boxes.answer(ok ? MessageBoxes::Answer::Ok : MessageBoxes::Answer::Cancel);
    QTest::keyClick(g.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(g.boxes.texts(), QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(g.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::OkCancel);
    QCOMPARE(g.certs->recordCount(), remaining);
    QCOMPARE(g.grid->model()->rowCount(), remaining);
    QCOMPARE(WidgetFixture::scalar(*g.tdb, "SELECT COUNT(*) FROM Certs").toInt(), remaining);
    // The current row is the one that goes.
    QCOMPARE(WidgetFixture::scalar(*g.tdb, "SELECT COUNT(*) FROM Certs WHERE CertName = 'C02'").toInt(), ok ? 0 : 1);
}

void TestDBGrid::checkBoxToggling_data()
{
    QTest::addColumn<bool>("singleClick");
    QTest::newRow("single click") << true;
    QTest::newRow("click on the current cell") << false;
}

void TestDBGrid::checkBoxToggling()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, singleClick);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 4));
    g.grid->setCheckBoxSingleClick(singleClick);
    g.navigatorFlag = true; // no confirmation for this test
    // Row 3 (C03) is not required; a first click on it from another row:
    g.click(g.cell(2, 3));
    QCOMPARE(g.certs->recNo(), 3);
    QCOMPARE(g.certs->value(QStringLiteral("Required")).toBool(), singleClick);
    if (!singleClick) {
        QVERIFY(!g.certs->isEditing());
        g.navigatorFlag = true;
        g.click(g.cell(2, 3));
        QCOMPARE(g.certs->value(QStringLiteral("Required")).toBool(), true);
    }
    QVERIFY(g.certs->isEditing());
    QTest::keyClick(g.grid, Qt::Key_Space);
    QCOMPARE(g.certs->value(QStringLiteral("Required")).toBool(), false);
    QTest::keyClick(g.grid, Qt::Key_Space);
    QVERIFY(g.certs->post());
    QCOMPARE(g.stored(QStringLiteral("Required"), QStringLiteral("C03")).toInt() != 0, true);

    // A window may keep the grid's own toggle from happening.
    QStringList asked;
    g.grid->setToggleHook([&](Field &field) {
        asked << field.name();
        return false;
    });
    g.navigatorFlag = true;
    QTest::keyClick(g.grid, Qt::Key_Space);
    QCOMPARE(asked, QStringList{QStringLiteral("Required")});
    QCOMPARE(g.certs->value(QStringLiteral("Required")).toBool(), true);
    QVERIFY(!g.certs->isEditing());
}

void TestDBGrid::maskedCellRefusesAndEscAbandons()
{
    auto tdb = WidgetFixture::database(EngineTest::engine(), 0);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Sites (Site, SiteName, SiteZip) VALUES ('S1', 'North', '08022')"));
    DataSet sites(tdb->db());
    sites.setTable(QStringLiteral("Sites"), QStringLiteral("Site"));
    QVERIFY(sites.open());
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DBGrid(boxes);
    layout->addWidget(grid);
    grid->setDataSet(&sites, {{QStringLiteral("Site")}, {QStringLiteral("SiteZip")}, {QStringLiteral("SiteName")}});
    grid->setColumnMask(QStringLiteral("SiteZip"), EditMasks::MaskKind::Zip);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    typeInto(grid, QStringLiteral("123"));
    QVERIFY(grid->isEditorOpen());
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(boxes.texts(), QStringList{EditMasks::maskMessage(EditMasks::MaskKind::Zip)});
    QVERIFY(grid->isEditorOpen());
    QCOMPARE(QApplication::focusWidget(), editor);
    // A click on another cell does not leave either (the message is not repeated at once).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
    QVERIFY(grid->isEditorOpen());
    QCOMPARE(grid->currentIndex().column(), 1);
    QVERIFY(!grid->commitPendingEdit());

    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!grid->isEditorOpen());
    QCOMPARE(sites.value(QStringLiteral("SiteZip")).toString(), QStringLiteral("08022"));
    // A fitting text goes in.
    typeInto(grid, QStringLiteral("08033-1234"));
    QVERIFY(grid->commitPendingEdit());
    QCOMPARE(sites.value(QStringLiteral("SiteZip")).toString(), QStringLiteral("08033-1234"));
    QVERIFY(sites.post());
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT SiteZip FROM Sites").toString(), QStringLiteral("08033-1234"));
}

void TestDBGrid::lookupCellStoresTheKey()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('M1');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('M1', 1)"));
    auto certs = WidgetFixture::certs(*tdb);
    DataSet held(tdb->db());
    held.setTable(QStringLiteral("MedicXCert"), QStringLiteral("CertID"));
    held.addLookupField(
        QStringLiteral("Cert"),
        {{QStringLiteral("CertID")}, certs.get(), {QStringLiteral("CertID")}, QStringLiteral("CertName")});
    QVERIFY(held.open());
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DBGrid(boxes);
    layout->addWidget(grid);
    grid->setDataSet(&held, {{QStringLiteral("Cert"), QStringLiteral("Cert"), 10}, {QStringLiteral("Issued")}});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("C01"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *combo = qobject_cast<DBLookupCombo *>(QApplication::focusWidget());
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("C01"));
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("C02"));
    QVERIFY(grid->commitPendingEdit());
    QCOMPARE(held.value(QStringLiteral("CertID")).toLongLong(), 2);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("C02"));
    QVERIFY(held.post());
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT CertID FROM MedicXCert").toInt(), 2);
}

void TestDBGrid::titlesAndOptions()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 3));
    QStringList clicked;
    connect(g.grid, &DBGrid::titleClicked, this, [&](const QString &field) { clicked << field; });
    const QPoint title(g.grid->horizontalHeader()->sectionViewportPosition(1) + 5,
                       g.grid->horizontalHeader()->height() / 2);
    QTest::mouseClick(g.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    QVERIFY(clicked.isEmpty()); // not clickable unless asked
    g.grid->setTitlesClickable(true);
    QTest::mouseClick(g.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(clicked, QStringList{QStringLiteral("CertFull")});

    g.grid->setTitleColors(Qt::yellow, Qt::blue);
    g.grid->setTitleAlignment(Qt::AlignCenter);
    QCOMPARE(g.grid->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(g.grid->model()->headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(g.grid->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(g.grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Renewal\nCycle [Y]"));
    // Widths in characters: the description is far wider than the name.
    QVERIFY(g.grid->columnWidth(1) > 2 * g.grid->columnWidth(0));

    // The record indicator marks the current row and its state.
    QVERIFY(g.grid->hasRecordIndicator());
    QCOMPARE(g.grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    QCOMPARE(g.grid->model()->headerData(1, Qt::Vertical).toString(), QString());
    g.navigatorFlag = true;
    QVERIFY(g.certs->edit());
    QCOMPARE(g.grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("I"));
    g.grid->setRecordIndicator(false);
    QVERIFY(g.grid->verticalHeader()->isHidden());
}

void TestDBGrid::readOnlyGrid()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CertGrid g;
    QVERIFY(g.open(Engine::SQLite, 3, false));
    g.grid->setReadOnly(true);
    g.grid->setCheckBoxSingleClick(true);
    g.grid->setEnterConvention();
    g.grid->setCurrentIndex(g.cell(0, 1));
    QTest::keyClick(g.grid, Qt::Key_A);
    QTest::keyClick(g.grid, Qt::Key_Return);
    g.click(g.cell(1, 3));
    QTest::keyClick(g.grid, Qt::Key_Insert);
    QTest::keyClick(g.grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(g.boxes.shown().isEmpty());
    QVERIFY(!g.grid->isEditorOpen());
    QVERIFY(!g.certs->isEditing());
    QCOMPARE(g.certs->recNo(), 2);
    QCOMPARE(g.certs->value(QStringLiteral("Required")).toBool(), true);
    QCOMPARE(g.certs->recordCount(), 3);
}

void TestDBGrid::dateColumnsFitTheirDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("fontScale");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("shown");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("US, narrow column") << us << 1.0 << 6 << "12/24/2026";
    QTest::newRow("C") << QLocale::c() << 1.0 << 10 << "24 Dec 2026";
    // The medic window's certification grids: ten characters of a smaller font.
    QTest::newRow("C, compact font") << QLocale::c() << 0.85 << 10 << "24 Dec 2026";
}

void TestDBGrid::dateColumnsFitTheirDates()
{
    QFETCH(QLocale, locale);
    QFETCH(double, fontScale);
    QFETCH(int, chars);
    QFETCH(QString, shown);
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });

    auto tdb = WidgetFixture::database(Engine::SQLite, 1);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('M1');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) "
                      "VALUES ('M1', 1, '2025-09-07 00:00:00', '2026-12-24 00:00:00');"));
    DataSet held(tdb->db());
    held.setTable(QStringLiteral("MedicXCert"), QStringLiteral("CertID"));
    QVERIFY(held.open());
    ScriptedMessageBoxes boxes;
    DBGrid grid(boxes);
    QFont font = grid.font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    grid.setFont(font);
    grid.setDataSet(&held, {{QStringLiteral("CertID"), QStringLiteral("Cert"), 3},
                            {QStringLiteral("Expires"), QStringLiteral("Expires"), chars},
                            {QStringLiteral("Issued"), QStringLiteral("Issued"), chars}});
    QCOMPARE(grid.model()->index(0, 1).data().toString(), shown);

    // A cell keeps a margin on both sides of its text and gives up a pixel to the grid line.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    for (const int column : {1, 2}) {
        const QString text = grid.model()->index(0, column).data().toString();
        const int needed = int(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(text))) + margin;
        QVERIFY2(grid.columnWidth(column) >= needed, qPrintable(text));
    }
    // Other columns keep their width in characters.
    QCOMPARE(grid.columnWidth(0), 3 * grid.fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8);
}

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
