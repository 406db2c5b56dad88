#include "EngineTest.h"
#include "RecordsWindowFixture.h"
#include "core/records/CertsData.h"
#include "core/records/SitesData.h"
#include "gui/data/DBEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

using Button = DBNavigator::Button;
Q_DECLARE_METATYPE(DBNavigator::Button)

// What the certification types and sites windows share, run over both. Each
// row names its window; what only one window does is tested in its own file.

namespace {

// What a test needs to know to drive one of the windows.
struct Profile
{
    const char *table;
    const char *idColumn;
    const char *grid;
    int seeded; // rows that seed() stores
    void (*seed)(RecordsWindowFixture &);
    RecordWindow *(*open)(RecordsWindowFixture &);
    std::unique_ptr<RecordWindow> (*addNew)(RecordsWindowFixture &, const QString &key);
    QVariant (*currentId)(const RecordWindow &);
};

const Profile &profile(const QString &window)
{
    static const Profile certs{
        "Certs",
        "CertID",
        "wwDBGrid1",
        3,
        [](RecordsWindowFixture &fx) {
            fx.addType("ACLS");
            fx.addType("CPR");
            fx.addType("HAZ", 1, false);
        },
        [](RecordsWindowFixture &fx) -> RecordWindow * { return fx.openCerts() ? fx.certs.get() : nullptr; },
        [](RecordsWindowFixture &fx, const QString &key) -> std::unique_ptr<RecordWindow> {
            auto dialog = std::make_unique<TfrmCerts>(fx.context);
            dialog->addNewCert(key);
            return dialog;
        },
        [](const RecordWindow &w) {
            return static_cast<const TfrmCerts &>(w).currentCertId();
        }};
    static const Profile sites{
        "Sites", "SiteID", "wwDBGrid2", 2,
        // B first: the window lists the sites in SiteID order.
        [](RecordsWindowFixture &fx) {
            fx.addFullSite("B");
            fx.addFullSite("A");
        },
        [](RecordsWindowFixture &fx) -> RecordWindow * { return fx.openSites() ? fx.sites.get() : nullptr; },
        [](RecordsWindowFixture &fx, const QString &key) -> std::unique_ptr<RecordWindow> {
            auto dialog = std::make_unique<TfrmSites>(fx.context);
            dialog->addNewSite(key);
            return dialog;
        },
        [](const RecordWindow &w) {
            return static_cast<const TfrmSites &>(w).currentSiteId();
        }};
    return window == QLatin1String("certs") ? certs : sites;
}

// The window's rows, as its navigator moves over them.
DataSet *rowsOf(const QWidget *window)
{
    return RecordsWindowFixture::in<DBNavigator>(window, "wwDBNavigator1")->dataSet();
}

void pressIn(QWidget *window, Button button)
{
    RecordsWindowFixture::in<DBNavigator>(window, "wwDBNavigator1")->button(button)->click();
}

// Types each text into the control of the same place in `edits`.
void typeAll(QWidget *window, const QStringList &edits, const QStringList &texts)
{
    QCOMPARE(edits.size(), texts.size());
    for (qsizetype i = 0; i < edits.size(); ++i)
        RecordsWindowFixture::typeInto(RecordsWindowFixture::in(window, qPrintable(edits[i])), texts[i]);
}

QString counterOf(const QWidget *window)
{
    return RecordsWindowFixture::in<QStatusBar>(window, "StatusBar1")->findChild<QLabel *>("recordCounter")->text();
}

// The sites' mandatory entries with their texts; `code` goes into the Site field unless it is empty.
std::pair<QStringList, QStringList> siteEntries(const QString &code, const QString &name = "North Station")
{
    QStringList edits{"wwDBEditSiteName", "wwDBEditSupervisorFirst", "wwDBEditSupervisorLast", "wwDBEditSiteAddress",
                      "wwDBEditSiteCity", "wwDBEditSiteState",       "wwDBEditSiteZip"};
    QStringList texts{name, "Ann", "Boss", "12 Birch Rd", "Camden", "NJ", "08102"};
    if (!code.isEmpty()) {
        edits.prepend("wwDBEditSite");
        texts.prepend(code);
    }
    return {edits, texts};
}

const QString certsMissingFull = QStringLiteral("Field(s): Cert Full Description are mandatory!");
const QString sitesMissingAllButCode
    = QStringLiteral("Field(s): Name, Super. First, Super. Last, Address, City, State, Zip are mandatory!");

} // namespace

class TestRecordWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void opensOnFormView_data();
    void opensOnFormView();
    void mandatoryOrderAndFocus_data();
    void mandatoryOrderAndFocus();
    void addNewOkNeedsTheMandatoryFields_data();
    void addNewOkNeedsTheMandatoryFields();
    void addNewCancel_data();
    void addNewCancel();
    void quotesStoredVerbatim_data();
    void quotesStoredVerbatim();
    void refusedByTheDatabase_data();
    void refusedByTheDatabase();
    void insertFocusesTheFirstField_data();
    void insertFocusesTheFirstField();
};

void TestRecordWindows::opensOnFormView_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");            // a height of 0: whatever the form needs
    QTest::addColumn<QString>("first");         // the first row's key, as the first field shows it
    QTest::addColumn<QStringList>("fields");    // the form's controls in tab order
    QTest::addColumn<QStringList>("labels");    // their names for screen readers
    QTest::addColumn<QStringList>("clickOnly"); // controls that take the focus by a click only
    QTest::addColumn<QStringList>("titles");

    // In name order.
    QTest::newRow("certs") << "certs"
                           << "Certs" << QSize(503, 397) << "ACLS"
                           << QStringList{"wwDBEditCertName", "wwDBEditCertFull", "wwDBEditRenewalCycle",
                                          "wwDBLookupCombo2", "wwDBEditReminder", "wwCheckBoxRequired"}
                           << QStringList{"Cert Name",  "Cert Full Name", "Renewal Cycle [Y]",
                                          "Equivalent", "Reminder [D]",   "Required"}
                           << QStringList{}
                           << QStringList{"Cert Name",  "Cert Full Description", "Renewal\nCycle [Y]", "Required",
                                          "Equivalent", "Reminder\n[D]"};
    // In SiteID order.
    QTest::newRow("sites") << "sites"
                           << "Sites" << QSize(TfrmSites::FormWidth, 0) << "B"
                           << QStringList{"wwDBEditSite",
                                          "wwDBEditSiteName",
                                          "wwDBEditSupervisorFirst",
                                          "wwDBEditSupervisorMiddle",
                                          "wwDBEditSupervisorLast",
                                          "wwDBEditSiteAddress",
                                          "wwDBEditSiteCity",
                                          "wwDBEditSiteState",
                                          "wwDBEditSiteZip",
                                          "wwDBEditPhone",
                                          "wwDBEditEmail"}
                           << QStringList{"Site", "Name",  "Super. First", "Super. Middle", "Super. Last", "Address",
                                          "City", "State", "Zip",          "Phone",         "Email"}
                           << QStringList{"sendEmail"}
                           << QStringList{"Site", "Name",  "Super. First", "Super.Middle", "Super. Last", "Address",
                                          "City", "State", "Phone",        "Zip",          "Email"};
}

void TestRecordWindows::opensOnFormView()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QString, first);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, clickOnly);
    QFETCH(QStringList, titles);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    RecordWindow *w = p.open(fx);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->width(), size.width());
    if (size.height() > 0)
        QCOMPARE(w->height(), size.height());
    auto *pages = fx.in<QTabWidget>(w, "PageControl1");
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->tabText(0), QString("Form View"));
    QCOMPARE(pages->tabText(1), QString("Datasheet View"));
    QCOMPARE(pages->currentIndex(), 0);
    QWidget *firstField = fx.in(w, qPrintable(fields.first()));
    QCOMPARE(fx.in<DBEdit>(w, qPrintable(fields.first()))->text(), first);
    QCOMPARE(fx.focused(), firstField);
    QCOMPARE(counterOf(w), QString("Record 1 of %1 ").arg(p.seeded));
    QVERIFY(fx.in<QPushButton>(w, "Button2")->isHidden());
    QCOMPARE(fx.in<QPushButton>(w, "Button1")->text(), QString("&Close"));

    // Tab walks the fields in their order; every control says what it is.
    QStringList tabOrder;
    QWidget *c = firstField;
    do {
        if (fields.contains(c->objectName()))
            tabOrder << c->accessibleName();
        c = c->nextInFocusChain();
    } while (c != firstField && tabOrder.size() < fields.size());
    QCOMPARE(tabOrder, labels);
    for (const char *name : {p.grid, "Button1", "wwDBNavigator1"})
        QVERIFY2(!fx.in(w, name)->accessibleName().isEmpty(), name);
    for (const QString &name : clickOnly)
        QCOMPARE(fx.in(w, qPrintable(name))->focusPolicy(), Qt::ClickFocus);

    // Alt+F2 and Alt+F1 switch the pages.
    QTest::keyClick(fx.focused(), Qt::Key_F2, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 1);
    auto *grid = fx.in<DBGrid>(w, p.grid);
    QCOMPARE(fx.focused(), static_cast<QWidget *>(grid));
    QStringList shown;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        shown << grid->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, titles);
    QCOMPARE(grid->model()->rowCount(), p.seeded);
    QTest::keyClick(fx.focused(), Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestRecordWindows::mandatoryOrderAndFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("datasheet");
    QTest::addColumn<Button>("start");
    QTest::addColumn<QVariantMap>("preset"); // set after the start
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QVariant>("blank"); // what the cleared fields are given
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");     // the field whose control or column takes the focus
    QTest::addColumn<QString>("unchanged"); // a count that is 1 while nothing is stored

    const QVariantMap newType{{"CertName", "NEW"}, {"CertFull", "New type"}};
    const QString threeTypes = "SELECT COUNT(*) = 3 FROM Certs";
    const QString siteB = "SELECT COUNT(*) FROM Sites WHERE Site = 'B' AND SiteState = 'NJ'";
    for (bool datasheet : {false, true}) {
        const char *page = datasheet ? "datasheet" : "form";
        // A new type, stored as null.
        QTest::addRow("certs, %s: full name and reminder", page)
            << "certs" << datasheet << Button::Insert << newType << QStringList{"CertFull", "reminder"} << QVariant()
            << "Field(s): Cert Full Description, Reminder [D] are mandatory!"
            << "CertFull" << threeTypes;
        QTest::addRow("certs, %s: all four", page)
            << "certs" << datasheet << Button::Insert << newType
            << QStringList{"CertName", "CertFull", "RenewalCycle", "reminder"} << QVariant()
            << "Field(s): Cert Name, Cert Full Description, Renewal Cycle [Y], Reminder [D] are mandatory!"
            << "CertName" << threeTypes;
        QTest::addRow("certs, %s: renewal cycle", page)
            << "certs" << datasheet << Button::Insert << newType << QStringList{"RenewalCycle"} << QVariant()
            << "Field(s): Renewal Cycle [Y] are mandatory!"
            << "RenewalCycle" << threeTypes;
        // An edited site, given empty texts.
        QTest::addRow("sites, %s: state and zip", page)
            << "sites" << datasheet << Button::Edit << QVariantMap() << QStringList{"SiteState", "SiteZip"}
            << QVariant(QString("")) << "Field(s): State, Zip are mandatory!"
            << "SiteState" << siteB;
        QTest::addRow("sites, %s: city, then state and zip", page)
            << "sites" << datasheet << Button::Edit << QVariantMap() << QStringList{"SiteZip", "SiteState", "SiteCity"}
            << QVariant(QString("")) << "Field(s): City, State, Zip are mandatory!"
            << "SiteCity" << siteB;
        QTest::addRow("sites, %s: everything", page)
            << "sites" << datasheet << Button::Edit << QVariantMap()
            << QStringList{"Site",        "SiteName", "SupervisorFirst", "SupervisorLast",
                           "SiteAddress", "SiteCity", "SiteState",       "SiteZip"}
            << QVariant(QString(""))
            << "Field(s): Site, Name, Super. First, Super. Last, Address, City, State, Zip are mandatory!"
            << "Site" << siteB;
    }
}

void TestRecordWindows::mandatoryOrderAndFocus()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, window);
    QFETCH(bool, datasheet);
    QFETCH(Button, start);
    QFETCH(QVariantMap, preset);
    QFETCH(QStringList, cleared);
    QFETCH(QVariant, blank);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, unchanged);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    RecordWindow *w = p.open(fx);
    QVERIFY(w);
    fx.in<QTabWidget>(w, "PageControl1")->setCurrentIndex(datasheet ? 1 : 0);
    pressIn(w, start);
    DataSet *rows = rowsOf(w);
    const DataSet::State editing = rows->state();
    QVERIFY(rows->isEditing());
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        rows->fieldByName(it.key()).setValue(it.value());
    for (const QString &field : cleared) {
        if (blank.isNull())
            rows->fieldByName(field).clear();
        else
            rows->fieldByName(field).setValue(blank);
    }
    pressIn(w, Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList{message});
    QCOMPARE(rows->state(), editing);
    QCOMPARE(fx.count(unchanged), 1);
    if (datasheet) {
        auto *grid = fx.in<DBGrid>(w, p.grid);
        QCOMPARE(fx.focused(), static_cast<QWidget *>(grid));
        QCOMPARE(grid->currentFieldName(), focus);
    } else {
        auto *edit = qobject_cast<DBEdit *>(fx.focused());
        QVERIFY(edit && edit->field());
        QCOMPARE(edit->field()->name(), focus);
    }
}

void TestRecordWindows::addNewOkNeedsTheMandatoryFields_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("keyEdit");
    QTest::addColumn<QVariantMap>("shown"); // control -> text before anything is typed
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message"); // of "&Ok" before anything is typed
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("enters");         // Enter presses from the last typed field to "&Ok"; 0: "&Ok" is clicked
    QTest::addColumn<QVariantMap>("stored"); // column -> value of the new row

    const auto [siteEdits, siteTexts] = siteEntries(QString());
    for (bool byEnter : {true, false}) {
        const char *how = byEnter ? "Enter" : "click";
        // The defaults are filled in before anything is typed.
        QTest::addRow("certs, %s", how) << "certs"
                                        << "NEWT" << 503 << "wwDBEditCertName"
                                        << QVariantMap{{"wwDBEditCertName", "NEWT"}, {"wwDBEditRenewalCycle", "2"}}
                                        << "wwDBEditCertFull" << certsMissingFull << QStringList{"wwDBEditCertFull"}
                                        << QStringList{"New type"} << (byEnter ? 5 : 0)
                                        << QVariantMap{{"CertName", "NEWT"},
                                                       {"CertFull", "New type"},
                                                       {"RenewalCycle", CertsData::DefaultRenewalCycle},
                                                       {"reminder", CertsData::DefaultReminder},
                                                       {"Required", true}};
        QTest::addRow("sites, %s", how)
            << "sites"
            << "NEW" << TfrmSites::FormWidth << "wwDBEditSite" << QVariantMap{{"wwDBEditSite", "NEW"}}
            << "wwDBEditSiteName" << sitesMissingAllButCode << siteEdits << siteTexts << (byEnter ? 3 : 0)
            << QVariantMap{{"Site", "NEW"}, {"SiteName", "North Station"}, {"SiteZip", "08102"}, {"phone", QVariant()}};
    }
}

void TestRecordWindows::addNewOkNeedsTheMandatoryFields()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, window);
    QFETCH(QString, key);
    QFETCH(int, width);
    QFETCH(QString, keyEdit);
    QFETCH(QVariantMap, shown);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, texts);
    QFETCH(int, enters);
    QFETCH(QVariantMap, stored);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    std::unique_ptr<RecordWindow> dialog = p.addNew(fx, key);
    QVERIFY(dialog->isAddNew());
    bool checked = false;
    fx.modal.onNextModal([&](QWidget *w) {
        QCOMPARE(w, static_cast<QWidget *>(dialog.get()));
        QVERIFY(w->isWindow());
        QCOMPARE(w->width(), width);
        auto *pages = fx.in<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), QString("Form View"));
        QVERIFY(!fx.in(w, "wwDBNavigator1")->isVisible());
        QVERIFY(fx.in(w, "Button2")->isVisible());
        auto *ok = fx.in<QPushButton>(w, "Button1");
        QCOMPARE(ok->text(), QString("&Ok"));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(fx.in<DBEdit>(w, qPrintable(it.key()))->text(), it.value().toString());
        QVERIFY(!fx.in(w, qPrintable(keyEdit))->isEnabled());
        QCOMPARE(fx.focused(), fx.in(w, qPrintable(focus)));

        ok->click();
        QCOMPARE(fx.boxes.texts(), QStringList{message});
        QVERIFY(w->isVisible());
        QCOMPARE(fx.focused(), fx.in(w, qPrintable(focus)));
        QCOMPARE(fx.count(QString("SELECT COUNT(*) FROM %1").arg(p.table)), p.seeded);

        typeAll(w, edits, texts);
        // Enter walks the fields to "&Ok", and Enter there presses it.
        for (int i = 0; i < enters; ++i)
            QTest::keyClick(fx.focused(), Qt::Key_Return);
        if (enters > 0)
            QCOMPARE(fx.focused(), static_cast<QWidget *>(ok));
        checked = true;
        if (enters > 0)
            QTest::keyClick(ok, Qt::Key_Return);
        else
            ok->click();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(checked);
    QCOMPARE(fx.boxes.shown().size(), 1);
    const QVariant id = p.currentId(*dialog);
    QVERIFY(!id.isNull());
    QCOMPARE(fx.count(QString("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.idColumn), {id}), 1);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariant value
            = fx.db.value(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(it.key(), p.table, p.idColumn), {id});
        if (it.value().isNull())
            QVERIFY2(value.isNull(), qPrintable(it.key()));
        else if (it.value().typeId() == QMetaType::Bool)
            QCOMPARE(value.toBool(), it.value().toBool());
        else
            QCOMPARE(value.toString(), it.value().toString());
    }
}

void TestRecordWindows::addNewCancel_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message"); // of "&Ok" before anything is typed
    QTest::addColumn<bool>("escape");
    for (bool escape : {false, true}) {
        const char *how = escape ? "Esc" : "Cancel button";
        QTest::addRow("certs, %s", how) << "certs"
                                        << "NEWT" << certsMissingFull << escape;
        QTest::addRow("sites, %s", how) << "sites"
                                        << "NEW" << sitesMissingAllButCode << escape;
    }
}

void TestRecordWindows::addNewCancel()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, window);
    QFETCH(QString, key);
    QFETCH(QString, message);
    QFETCH(bool, escape);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    std::unique_ptr<RecordWindow> dialog = p.addNew(fx, key);
    fx.modal.onNextModal([&](QWidget *w) {
        fx.in<QPushButton>(w, "Button1")->click();
        const auto cancel = [&] {
            if (escape)
                QTest::keyClick(fx.focused(), Qt::Key_Escape);
            else
                fx.in<QPushButton>(w, "Button2")->click();
        };
        fx.boxes.answerNo();
        cancel();
        QVERIFY(w->isVisible());
        fx.boxes.answerYes();
        cancel();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(fx.boxes.texts(),
             QStringList({message, "Would you like to discard changes?", "Would you like to discard changes?"}));
    QCOMPARE(fx.count(QString("SELECT COUNT(*) FROM %1").arg(p.table)), p.seeded);
    QCOMPARE(rowsOf(dialog.get())->state(), DataSet::State::Browse);
}

void TestRecordWindows::quotesStoredVerbatim_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("edits"); // typed into a new row; the first is the key
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("columns"); // where the first texts are stored, in their order

    QTest::newRow("certs") << "certs" << QStringList{"wwDBEditCertName", "wwDBEditCertFull"}
                           << QStringList{"O'Neil \"Q\"", "It's the \"full\" one; --"}
                           << QStringList{"CertName", "CertFull"};
    const auto [edits, texts] = siteEntries("O'K \"1\"", "Bob's \"Base\"");
    QTest::newRow("sites") << "sites" << edits << texts << QStringList{"Site", "SiteName"};
}

void TestRecordWindows::quotesStoredVerbatim()
{
    QFETCH(QString, window);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, columns);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    RecordWindow *w = p.open(fx);
    QVERIFY(w);
    pressIn(w, Button::Insert);
    typeAll(w, edits, texts);
    pressIn(w, Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QString where;
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        where += (i ? QString(" AND ") : QString()) + columns[i] + " = ?";
        values << texts[i];
    }
    QCOMPARE(fx.count(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(p.table, where), values), 1);
    QCOMPARE(fx.in<DBEdit>(w, qPrintable(edits.first()))->text(), texts.first());
}

void TestRecordWindows::refusedByTheDatabase_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<Button>("start");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("unchanged"); // a count that is 1 while nothing is stored

    QTest::newRow("certs: a new type")
        << "certs"
        << "CREATE TRIGGER refuse_types BEFORE INSERT ON Certs BEGIN SELECT RAISE(ABORT, 'no more types'); END"
        << Button::Insert << QStringList{"wwDBEditCertName", "wwDBEditCertFull"}
        << QStringList{"BLS", "Basic Life Support"} << "no more types"
        << "SELECT COUNT(*) = 3 FROM Certs";
    QTest::newRow("sites: a changed site")
        << "sites"
        << "CREATE TRIGGER refuse_sites BEFORE UPDATE ON Sites BEGIN SELECT RAISE(ABORT, 'site is locked'); END"
        << Button::Edit << QStringList{"wwDBEditSiteName"} << QStringList{"Renamed"} << "site is locked"
        << "SELECT COUNT(*) FROM Sites WHERE Site = 'B' AND SiteName = 'B base'";
}

void TestRecordWindows::refusedByTheDatabase()
{
    if (EngineTest::isPostgres())
        QSKIP("The refusing triggers are written for SQLite");
    QFETCH(QString, window);
    QFETCH(QString, trigger);
    QFETCH(Button, start);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, texts);
    QFETCH(QString, refusal);
    QFETCH(QString, unchanged);
    const Profile &p = profile(window);
    RecordsWindowFixture fx(EngineTest::engine());
    p.seed(fx);
    fx.db.run(trigger);
    RecordWindow *w = p.open(fx);
    QVERIFY(w);
    pressIn(w, start);
    const DataSet::State editing = rowsOf(w)->state();
    typeAll(w, edits, texts);
    pressIn(w, Button::Save);
    QCOMPARE(fx.boxes.shown().size(), 1);
    QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(fx.boxes.lastText().contains(refusal), qPrintable(fx.boxes.lastText()));
    // Nothing stored, the typed values kept and the row still being edited.
    QCOMPARE(rowsOf(w)->state(), editing);
    for (qsizetype i = 0; i < edits.size(); ++i)
        QCOMPARE(fx.in<DBEdit>(w, qPrintable(edits[i]))->text(), texts[i]);
    QCOMPARE(fx.count(unchanged), 1);
}

void TestRecordWindows::insertFocusesTheFirstField_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("first");
    for (const auto &[window, first, second] : {std::tuple{"certs", "wwDBEditCertName", "wwDBEditCertFull"},
                                                std::tuple{"sites", "wwDBEditSite", "wwDBEditSiteName"}}) {
        for (const char *from : {second, "page tabs", "Button1"}) {
            QTest::addRow("%s, button, from %s", window, from) << window << false << from << first;
            QTest::addRow("%s, Ins, from %s", window, from) << window << true << from << first;
        }
    }
}

// A click on Insert or the Ins key, wherever the focus was: the new record's first field takes it.
void TestRecordWindows::insertFocusesTheFirstField()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, window);
    QFETCH(bool, byKey);
    QFETCH(QString, from);
    QFETCH(QString, first);
    RecordsWindowFixture fx(EngineTest::engine());
    const Profile &p = profile(window);
    p.seed(fx);
    RecordWindow *w = p.open(fx);
    QVERIFY(w);
    QWidget *start = nullptr;
    if (from == "page tabs")
        start = fx.in<QTabWidget>(w, "PageControl1")->tabBar();
    else
        start = fx.in(w, qPrintable(from));
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.focused(), start);
    if (byKey)
        QTest::keyClick(start, Qt::Key_Insert);
    else
        QTest::mouseClick(fx.in<DBNavigator>(w, "wwDBNavigator1")->button(Button::Insert), Qt::LeftButton);
    QCOMPARE(rowsOf(w)->state(), DataSet::State::Insert);
    QTRY_COMPARE(fx.focused(), fx.in(w, qPrintable(first)));
    QTest::qWait(50);
    QCOMPARE(fx.focused(), fx.in(w, qPrintable(first)));
}

QTEST_MAIN(TestRecordWindows)
#include "tst_recordwindows.moc"
