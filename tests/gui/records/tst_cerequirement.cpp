#include "EngineTest.h"
#include "RecordsWindowFixture.h"
#include "core/compliance/CERequirementStore.h"
#include "core/records/CertsData.h"
#include "gui/records/TfrmCERequirement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

QStringList parts(const QWidget *dialog)
{
    auto *grid = RecordsWindowFixture::in<QTableWidget>(dialog, "gridParts");
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->item(row, 0)->text() + QLatin1Char('=') + grid->item(row, 1)->text();
    return out;
}

QComboBox *partOf(const QWidget *dialog, int categoryRow)
{
    auto *grid = RecordsWindowFixture::in<QTableWidget>(dialog, "gridCategories");
    return qobject_cast<QComboBox *>(grid->cellWidget(categoryRow, 1));
}

void choosePreset(QWidget *dialog, int index)
{
    auto *presets = RecordsWindowFixture::in<QComboBox>(dialog, "cbPreset");
    presets->setCurrentIndex(index + 1);
    Q_EMIT presets->activated(index + 1);
}

} // namespace

// The "CE Requirement" window from the certification types window, and the CE
// lines the medic window's CEUs page shows from what it saved.
class TestCERequirement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }

    void presetFillsTheForm_data();
    void presetFillsTheForm();
    void savedFromTheCertsWindowAndReadBack();
    void refusedFormSavesNothing_data();
    void refusedFormSavesNothing();
    void ceuPageShowsTheLines();
};

void TestCERequirement::presetFillsTheForm_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("EMR") << 0 << "16" << QStringList{"National=8", "Local=4", "Individual=4"};
    QTest::newRow("EMT") << 1 << "40" << QStringList{"National=20", "Local=10", "Individual=10"};
    QTest::newRow("AEMT") << 2 << "50" << QStringList{"National=25", "Local=12.5", "Individual=12.5"};
    QTest::newRow("Paramedic") << 3 << "60" << QStringList{"National=30", "Local=15", "Individual=15"};
}

void TestCERequirement::presetFillsTheForm()
{
    QFETCH(int, preset);
    QFETCH(QString, total);
    QFETCH(QStringList, parts);
    RecordsWindowFixture fx(EngineTest::engine());
    const int type = fx.addType("EMT-P");
    fx.db.addCategory("County");
    fx.db.addCategory("NREMT");
    fx.db.addCategory("Online");
    TfrmCERequirement dialog(fx.context, type, "EMT-P", 2);
    dialog.show();
    QCOMPARE(fx.in<QLineEdit>(&dialog, "eTotalHours")->text(), QString());
    QVERIFY(!fx.in<QPushButton>(&dialog, "ButtonRemove")->isEnabled());

    // A category the office mapped to a part of the preset's name keeps it; one in another part loses it.
    choosePreset(&dialog, 3);
    partOf(&dialog, 1)->setCurrentIndex(1); // NREMT → National
    partOf(&dialog, 2)->setCurrentIndex(3); // Online → Individual
    fx.in<QTableWidget>(&dialog, "gridParts")->item(2, 0)->setText("Distributive");
    choosePreset(&dialog, preset);
    QCOMPARE(fx.in<QLineEdit>(&dialog, "eTotalHours")->text(), total);
    QCOMPARE(::parts(&dialog), parts);
    QCOMPARE(partOf(&dialog, 0)->currentText(), QString("(total only)"));
    QCOMPARE(partOf(&dialog, 1)->currentText(), QString("National"));
    QCOMPARE(partOf(&dialog, 2)->currentText(), QString("(total only)"));
    // Only filled in: nothing is stored until saved.
    QCOMPARE(fx.db.value("SELECT count(*) FROM CERequirements").toInt(), 0);
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestCERequirement::savedFromTheCertsWindowAndReadBack()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const int type = fx.addType("EMT-P", 3);
    const int county = fx.db.addCategory("County"), national = fx.db.addCategory("NREMT"),
              online = fx.db.addCategory("Online");
    QVERIFY(fx.openCerts());
    QVERIFY(fx.certs->data().ADOQueryCerts->locate("CertName", "EMT-P"));
    auto *button = fx.in<QPushButton>(fx.certs.get(), "ButtonCERequirement");

    fx.modal.onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmCERequirement"));
        QCOMPARE(fx.in<QLabel>(dialog, "lblCert")->text(), QString("EMT-P: hours per renewal cycle of 3 years"));
        choosePreset(dialog, 3);
        partOf(dialog, 0)->setCurrentIndex(2); // County → Local
        partOf(dialog, 1)->setCurrentIndex(1); // NREMT → National
        partOf(dialog, 2)->setCurrentIndex(3); // Online → Individual
        fx.in<QTableWidget>(dialog, "gridCategories")->item(2, 2)->setText("7.5");
        fx.in<QPushButton>(dialog, "ButtonSave")->click();
    });
    button->click();
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));

    CERequirement stored;
    bool found = false;
    QString error;
    QVERIFY2(CERequirementStore::load(fx.db.db(), type, &stored, &found, &error), qPrintable(error));
    QVERIFY(found);
    CERequirement expected;
    expected.certId = type;
    expected.totalTenths = 600;
    expected.parts = {{"National", 300, {national}}, {"Local", 150, {county}}, {"Individual", 150, {online}}};
    expected.caps = {{online, 75}};
    QCOMPARE(stored, expected);

    // Opened again, the form shows what was saved; "No Requirement" takes it away.
    fx.modal.onNextModal([&](QWidget *dialog) {
        QCOMPARE(fx.in<QLineEdit>(dialog, "eTotalHours")->text(), QString("60"));
        QCOMPARE(parts(dialog), (QStringList{"National=30", "Local=15", "Individual=15"}));
        QCOMPARE(partOf(dialog, 0)->currentText(), QString("Local"));
        QCOMPARE(partOf(dialog, 1)->currentText(), QString("National"));
        QCOMPARE(partOf(dialog, 2)->currentText(), QString("Individual"));
        QCOMPARE(fx.in<QTableWidget>(dialog, "gridCategories")->item(2, 2)->text(), QString("7.5"));
        QCOMPARE(fx.in<QTableWidget>(dialog, "gridCategories")->item(0, 2)->text(), QString());
        fx.in<QPushButton>(dialog, "ButtonRemove")->click();
    });
    button->click();
    QVERIFY(CERequirementStore::load(fx.db.db(), type, &stored, &found, &error));
    QVERIFY(!found);
    QCOMPARE(fx.db.value("SELECT count(*) FROM CERequirementParts").toInt(), 0);
}

void TestCERequirement::refusedFormSavesNothing_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("partHours");
    QTest::addColumn<QString>("cap");
    QTest::addColumn<QString>("message");
    QTest::newRow("no total") << ""
                              << "30"
                              << ""
                              << "Total hours must be a number of hours above 0, with at most one decimal.";
    QTest::newRow("two decimals") << "60.25"
                                  << "30"
                                  << ""
                                  << "Total hours must be a number of hours above 0, with at most one decimal.";
    QTest::newRow("parts above the total") << "20"
                                           << "30"
                                           << ""
                                           << "The parts add up to 60 h, more than the total of 20 h.";
    QTest::newRow("part without hours") << "60"
                                        << ""
                                        << ""
                                        << "Part 1 needs a name (up to 50 characters) and its hours.";
    QTest::newRow("cap not a number") << "60"
                                      << "30"
                                      << "lots"
                                      << "The cap of NREMT must be a number of hours.";
}

void TestCERequirement::refusedFormSavesNothing()
{
    QFETCH(QString, total);
    QFETCH(QString, partHours);
    QFETCH(QString, cap);
    QFETCH(QString, message);
    RecordsWindowFixture fx(EngineTest::engine());
    const int type = fx.addType("EMT-P");
    fx.db.addCategory("NREMT");
    TfrmCERequirement dialog(fx.context, type, "EMT-P", 2);
    dialog.show();
    choosePreset(&dialog, 3);
    fx.in<QLineEdit>(&dialog, "eTotalHours")->setText(total);
    fx.in<QTableWidget>(&dialog, "gridParts")->item(0, 1)->setText(partHours);
    fx.in<QTableWidget>(&dialog, "gridCategories")->item(0, 2)->setText(cap);
    fx.in<QPushButton>(&dialog, "ButtonSave")->click();
    QCOMPARE(fx.boxes.texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(fx.db.value("SELECT count(*) FROM CERequirements").toInt(), 0);
}

void TestCERequirement::ceuPageShowsTheLines()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const QDate today = MedicWindowFixture::today;
    const int paramedic = fx.addType("EMT-P"), cpr = fx.addType("CPR");
    const int national = fx.db.addCategory("NREMT"), local = fx.db.addCategory("County");
    const int cls = fx.db.addClass("Airway", national);
    CERequirement requirement;
    requirement.certId = paramedic;
    requirement.totalTenths = 600;
    requirement.parts = {{"National", 300, {national}}, {"Local", 150, {local}}};
    QString error;
    QVERIFY2(CERequirementStore::save(fx.db.db(), requirement, &error), qPrintable(error));
    const int site = fx.addFullSite("A");
    for (const char *medic : {"M1", "M2"}) {
        fx.db.addMedic(medic, "Ann", QStringLiteral("Adams %1").arg(medic));
        fx.db.link(medic, site, true);
        fx.db.holds(medic, cpr, today.addDays(100));
    }
    // M1: EMT-P in a month, 32 h National (over its 30) and 10 Local; a record from before the cycle left out.
    fx.db.holds("M1", paramedic, today.addDays(30));
    fx.db.addCeu("M1", cls, national, 32, today.addDays(-100));
    fx.db.addCeu("M1", cls, local, 10, today.addDays(-200));
    fx.db.addCeu("M1", cls, local, 40, today.addDays(30).addYears(-2).addDays(-1));
    QVERIFY(fx.open());
    QVERIFY(fx.medic()->locate("MedicNum", "M1"));
    auto *line = fx.find<QLabel>("lblCEProgress");
    QCOMPARE(line->accessibleName(), QString("EMT-P: 42 of 60 h \u2014 National 32/30, Local 10/15"));
    // Short parts and a short total stand out; a met one does not.
    QVERIFY(line->text().contains("<font color=\"#b00000\">10/15</font>"));
    QVERIFY(line->text().contains("<font color=\"#b00000\">42 of 60 h</font>"));
    QVERIFY(line->text().contains("National 32/30"));
    QVERIFY(!line->text().contains("<font color=\"#b00000\">32/30"));
    QVERIFY(!line->isHidden());

    // A medic holding nothing with a requirement has no line.
    QVERIFY(fx.medic()->locate("MedicNum", "M2"));
    QVERIFY(line->isHidden());
    QVERIFY(fx.boxes.shown().isEmpty());
}

QTEST_MAIN(TestCERequirement)
#include "tst_cerequirement.moc"
