#include "gui/data/DBCheckBox.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"

#include "EngineTest.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small editing window built the way the record windows are: form and
// datasheet pages over one data set, a navigator, a record counter, the
// edit/insert confirmation, a mandatory check, a masked field without a
// message of its own, a Close button and the keyboard conventions.
class DemoWindow : public QWidget
{
public:
    static constexpr auto namePicture = "?*{?,#}";

    DemoWindow(DataSet &certs, MessageBoxes &boxes) : m_certs(certs), m_boxes(boxes)
    {
        buildUi();
        connect(&certs, &DataSet::stateChanged, this,
                [this] { DataEntry::confirmEditInsert(m_boxes, m_certs, m_navigatorInitiated, "certification"); });
        connect(&certs, &DataSet::afterScroll, this, [this] { DataEntry::showRecordCounter(statusBar, m_certs); });
        connect(&certs, &DataSet::afterPost, this, [this] { DataEntry::showRecordCounter(statusBar, m_certs); });
        certs.setBeforePost([this](DataSet &) { return checkRecord(); });
        DataEntry::showRecordCounter(statusBar, certs);
    }

    DBEdit *eCertName = nullptr;
    DBEdit *eCertFull = nullptr;
    DBEdit *eRenewal = nullptr;
    DBCheckBox *cbRequired = nullptr;
    DBGrid *wwDBGrid1 = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *btnClose = nullptr;
    QTabWidget *pages = nullptr;
    QStatusBar *statusBar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!DataEntry::commitFocusedEntry()
            || !DataEntry::askSaveChanges(m_boxes, m_certs,
                                          "Would you like to save changes to the record you have just edited?"))
            event->ignore();
    }

private:
    void buildUi()
    {
        setWindowTitle(QStringLiteral("Certification Types"));
        auto *layout = new QVBoxLayout(this);
        pages = new QTabWidget;
        auto *form = new QWidget;
        auto *fields = new QFormLayout(form);
        eCertName = new DBEdit(m_boxes);
        eCertFull = new DBEdit(m_boxes);
        eRenewal = new DBEdit(m_boxes);
        cbRequired = new DBCheckBox(QStringLiteral("Required"));
        const QList<std::pair<DBEdit *, QString>> edits{
            {eCertName, "CertName"}, {eCertFull, "CertFull"}, {eRenewal, "RenewalCycle"}};
        for (const auto &[edit, field] : edits) {
            edit->bind(&m_certs, field);
            auto *label = new QLabel(m_certs.fieldByName(field).label());
            label->setBuddy(edit);
            fields->addRow(label, edit);
        }
        eCertName->setMask(PictureMask(QString::fromLatin1(namePicture)));
        cbRequired->bind(&m_certs, QStringLiteral("Required"));
        fields->addRow(cbRequired);
        pages->addTab(form, QStringLiteral("Form View"));
        wwDBGrid1 = new DBGrid(m_boxes);
        wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
        wwDBGrid1->setDataSet(&m_certs, {{"CertName", "Cert Name", 9},
                                         {"CertFull", "Cert Full Description", 29},
                                         {"RenewalCycle", "Renewal\nCycle [Y]", 8},
                                         {"Required", "Required", 7}});
        wwDBGrid1->setColumnMask(QStringLiteral("CertName"), PictureMask(QString::fromLatin1(namePicture)));
        wwDBGrid1->setCheckBoxSingleClick(true);
        // A refused save leaves the grid on the missing field.
        wwDBGrid1->setEnterConvention([this] {
            if (!m_certs.isEditing())
                wwDBGrid1->setCurrentIndex(wwDBGrid1->model()->index(qMax(0, m_certs.recNo() - 1), 0));
        });
        pages->addTab(wwDBGrid1, QStringLiteral("Datasheet View"));
        layout->addWidget(pages);
        wwDBNavigator1 = new DBNavigator(m_boxes);
        wwDBNavigator1->setDataSet(&m_certs);
        DataEntry::setupNavigator(wwDBNavigator1);
        for (auto b : {DBNavigator::Button::Insert, DBNavigator::Button::Edit})
            wwDBNavigator1->setBeforeAction(b, [this] {
                m_navigatorInitiated = true;
                return true;
            });
        btnClose = new QPushButton(QStringLiteral("&Close"));
        btnClose->setObjectName(QStringLiteral("btnClose"));
        connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
        new DataEntry::EnterReleasedOnClose(btnClose, m_certs, m_boxes, [this] { eCertName->setFocus(); });
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(wwDBNavigator1);
        buttons->addStretch(1);
        buttons->addWidget(btnClose);
        layout->addLayout(buttons);
        statusBar = new QStatusBar;
        layout->addWidget(statusBar);
        auto *enter = new DataEntry::EnterAsTab(m_certs, this);
        enter->install({eCertName, eCertFull, eRenewal, cbRequired});
        DataEntry::installViewKeys(this, pages);
    }

    bool checkRecord()
    {
        bool missing = false;
        QString labels;
        QWidget *first = nullptr;
        for (QWidget *w :
             {static_cast<QWidget *>(eCertName), static_cast<QWidget *>(eCertFull), static_cast<QWidget *>(eRenewal)})
            DataEntry::checkMandatory(w, missing, labels, first);
        if (!missing)
            return true;
        m_boxes.inform(DataEntry::mandatoryMessage(labels));
        if (pages->currentIndex() == 1)
            wwDBGrid1->selectField(static_cast<DBEdit *>(first)->field()->name());
        else
            first->setFocus();
        return false;
    }

    DataSet &m_certs;
    MessageBoxes &m_boxes;
    bool m_navigatorInitiated = false;
};

struct Demo
{
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<DataSet> certs;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<DemoWindow> window;

    bool open(Engine engine)
    {
        tdb = WidgetFixture::database(engine, 10);
        if (!tdb)
            return false;
        certs = std::make_unique<DataSet>(tdb->db());
        certs->setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
        if (!certs->open())
            return false;
        certs->fieldByName(QStringLiteral("CertName")).setLabel(QStringLiteral("Cert Name"));
        certs->fieldByName(QStringLiteral("CertFull")).setLabel(QStringLiteral("Cert Full Description"));
        certs->fieldByName(QStringLiteral("RenewalCycle")).setLabel(QStringLiteral("Renewal Cycle"));
        window = std::make_unique<DemoWindow>(*certs, boxes);
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }
    QString counter() const { return window->statusBar->findChild<QLabel *>(QStringLiteral("recordCounter"))->text(); }
};

void typeInto(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

using Answer = MessageBoxes::Answer;
Q_DECLARE_METATYPE(MessageBoxes::Answer)

class TestDemoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void navigatorEditAsksNothingTypingAsks();
    void insertWithEnterMandatoryAndSave();
    void datasheetEnter();
    void datasheetMandatorySelectsTheColumn();
    void maskWithoutMessageInFormAndGrid();
    void closeAsksToSave_data();
    void closeAsksToSave();
    void enterOnCloseSavesAndStartsOver();
};

void TestDemoWindow::navigatorEditAsksNothingTypingAsks()
{
    Demo d;
    QVERIFY(d.open(EngineTest::engine()));
    QCOMPARE(d.counter(), QStringLiteral("Record 1 of 10 "));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Next), Qt::LeftButton);
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Next), Qt::LeftButton);
    QCOMPARE(d.counter(), QStringLiteral("Record 3 of 10 "));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Edit), Qt::LeftButton);
    QVERIFY(d.certs->isEditing());
    QVERIFY(d.boxes.shown().isEmpty());
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Cancel), Qt::LeftButton);

    d.window->eCertFull->setFocus();
    d.boxes.answerNo();
    QTest::keyClick(d.window->eCertFull, Qt::Key_Z);
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Would you like to edit this certification?")});
    QVERIFY(!d.certs->isEditing());
    QCOMPARE(d.window->eCertFull->text(), QStringLiteral("Certification 3"));
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'C03'").toString(),
             QStringLiteral("Certification 3"));
}

void TestDemoWindow::insertWithEnterMandatoryAndSave()
{
    Demo d;
    QVERIFY(d.open(EngineTest::engine()));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Insert), Qt::LeftButton);
    QCOMPARE(d.certs->state(), DataSet::State::Insert);
    QVERIFY(d.boxes.shown().isEmpty());
    d.window->eCertName->setFocus();
    typeInto(QStringLiteral("A1"));
    QTest::keyClick(d.window->eCertName, Qt::Key_Return); // Enter as Tab
    QCOMPARE(QApplication::focusWidget(), d.window->eCertFull);
    QTest::keyClick(d.window->eCertFull, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.window->eRenewal);
    typeInto(QStringLiteral("2"));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Save), Qt::LeftButton);
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Field(s): Cert Full Description are mandatory!")});
    QCOMPARE(d.certs->state(), DataSet::State::Insert);
    QCOMPARE(QApplication::focusWidget(), d.window->eCertFull);

    typeInto(QStringLiteral("All hands"));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Save), Qt::LeftButton);
    QCOMPARE(d.certs->state(), DataSet::State::Browse);
    QCOMPARE(d.counter(), QStringLiteral("Record 1 of 11 "));
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT RenewalCycle FROM Certs WHERE CertName = 'A1'").toInt(), 2);
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'A1'").toString(),
             QStringLiteral("All hands"));
}

void TestDemoWindow::datasheetEnter()
{
    Demo d;
    QVERIFY(d.open(EngineTest::engine()));
    d.window->eCertName->setFocus();
    QTest::keyClick(d.window->eCertName, Qt::Key_F2, Qt::AltModifier);
    QCOMPARE(d.window->pages->currentIndex(), 1);
    DBGrid *grid = d.window->wwDBGrid1;
    grid->setFocus();
    d.certs->moveTo(2);
    QCOMPARE(grid->currentIndex().row(), 1);

    d.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return); // browse: edit, confirmed
    QCOMPARE(d.boxes.lastText(), QStringLiteral("Would you like to edit this certification?"));
    QVERIFY(d.certs->isEditing());
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 1);
    typeInto(QStringLiteral("X"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 3);
    d.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(d.boxes.texts().mid(1), QStringList({QStringLiteral("Would you like to save changes?")}));
    QVERIFY(!d.certs->isEditing());
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'C02'").toString(),
             QStringLiteral("X"));
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestDemoWindow::datasheetMandatorySelectsTheColumn()
{
    Demo d;
    QVERIFY(d.open(EngineTest::engine()));
    d.window->pages->setCurrentIndex(1);
    DBGrid *grid = d.window->wwDBGrid1;
    grid->setFocus();
    d.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Would you like to insert a new certification?")});
    QCOMPARE(d.certs->state(), DataSet::State::Insert);
    typeInto(QStringLiteral("B2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return); // the description stays empty
    typeInto(QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 3);
    d.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(d.boxes.texts().mid(1), QStringList({QStringLiteral("Would you like to save changes?"),
                                                  QStringLiteral("Field(s): Cert Full Description are mandatory!")}));
    QCOMPARE(d.certs->state(), DataSet::State::Insert);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentFieldName(), QStringLiteral("CertFull"));
    QCOMPARE(grid->currentIndex().row(), d.certs->recNo() - 1);
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT COUNT(*) FROM Certs").toInt(), 10);

    typeInto(QStringLiteral("Burns"));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Save), Qt::LeftButton);
    QCOMPARE(d.certs->state(), DataSet::State::Browse);
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'B2'").toString(),
             QStringLiteral("Burns"));
    QCOMPARE(d.counter(), QStringLiteral("Record 1 of 11 "));
}

void TestDemoWindow::maskWithoutMessageInFormAndGrid()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    Demo d;
    QVERIFY(d.open(Engine::SQLite));
    const QString standard = QStringLiteral("Invalid input value.  Use escape key to abandon changes");
    d.window->eCertName->setFocus();
    d.boxes.answerYes();
    QTest::keyClick(d.window->eCertName, Qt::Key_Minus);
    QTest::keyClick(d.window->eCertName, Qt::Key_Tab);
    QCOMPARE(d.boxes.texts().mid(1), QStringList{standard});
    QCOMPARE(d.boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(QApplication::focusWidget(), d.window->eCertName);
    QTest::keyClick(d.window->eCertName, Qt::Key_Escape);
    QCOMPARE(d.window->eCertName->text(), QStringLiteral("C01"));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Cancel), Qt::LeftButton);
    QVERIFY(!d.certs->isEditing());

    d.window->pages->setCurrentIndex(1);
    DBGrid *grid = d.window->wwDBGrid1;
    grid->setFocus();
    d.boxes.clear();
    d.boxes.answerYes();
    typeInto(QStringLiteral("9"));
    QVERIFY(grid->isEditorOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.boxes.texts().mid(1), QStringList{standard});
    QVERIFY(grid->isEditorOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!grid->isEditorOpen());
    QCOMPARE(d.certs->value(QStringLiteral("CertName")).toString(), QStringLiteral("C01"));
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT COUNT(*) FROM Certs WHERE CertName = 'C01'").toInt(), 1);
}

void TestDemoWindow::closeAsksToSave_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Yes saves and closes") << Answer::Yes << false << "Certification 1x";
    QTest::newRow("No discards and closes") << Answer::No << false << "Certification 1";
    QTest::newRow("Cancel keeps the window and the changes") << Answer::Cancel << true << "Certification 1";
}

void TestDemoWindow::closeAsksToSave()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(Answer, answer);
    QFETCH(bool, open);
    QFETCH(QString, stored);
    Demo d;
    QVERIFY(d.open(Engine::SQLite));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Edit), Qt::LeftButton);
    d.window->eCertFull->setFocus();
    d.window->eCertFull->end(false);
    QTest::keyClick(d.window->eCertFull, Qt::Key_X);
    d.boxes.answer(answer);
    QTest::mouseClick(d.window->btnClose, Qt::LeftButton);
    QCOMPARE(d.boxes.texts(),
             QStringList{QStringLiteral("Would you like to save changes to the record you have just edited?")});
    QCOMPARE(d.window->isVisible(), open);
    QCOMPARE(d.certs->isEditing(), open);
    QCOMPARE(d.window->eCertFull->text(), open ? QStringLiteral("Certification 1x") : stored);
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'C01'").toString(), stored);
}

void TestDemoWindow::enterOnCloseSavesAndStartsOver()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    Demo d;
    QVERIFY(d.open(Engine::SQLite));
    QTest::mouseClick(d.window->wwDBNavigator1->button(DBNavigator::Button::Insert), Qt::LeftButton);
    d.window->eCertName->setFocus();
    for (const QString &entry : {QStringLiteral("D4"), QStringLiteral("Driving"), QStringLiteral("1")}) {
        typeInto(entry);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), d.window->cbRequired);
    d.window->btnClose->setFocus();
    d.boxes.answerYes();
    QTest::keyClick(d.window->btnClose, Qt::Key_Return);
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Would you like to save changes?")});
    QVERIFY(d.window->isVisible());
    QCOMPARE(QApplication::focusWidget(), d.window->eCertName);
    QCOMPARE(d.certs->state(), DataSet::State::Browse);
    QCOMPARE(WidgetFixture::scalar(*d.tdb, "SELECT CertFull FROM Certs WHERE CertName = 'D4'").toString(),
             QStringLiteral("Driving"));
    QCOMPARE(d.counter(), QStringLiteral("Record 1 of 11 "));
}

QTEST_MAIN(TestDemoWindow)
#include "tst_demowindow.moc"
