#include "core/records/MedicRules.h"

#include <QTest>

using MedicRules::SaveCheck;
using MedicRules::SaveInput;

namespace {

const QStringList labels{"Medic Number", "First Name", "Last Name", "Adress", "City", "State", "Zip"};

SaveInput filled(const QDate &today)
{
    SaveInput in;
    const QStringList texts{"M1", "Ann", "Adams", "1 Elm St", "Trenton", "NJ", "08601"};
    for (int i = 0; i < labels.size(); ++i)
        in.mandatory.append({labels.at(i), texts.at(i)});
    in.today = today;
    in.siteCount = 1;
    return in;
}

} // namespace

class TestMedicRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dobRange_data();
    void dobRange();
    void saveChecks_data();
    void saveChecks();
    void allEntriesEmptyNamesTheSevenLabelsInOrder();
    void saveErrors();
    void totalFormat_data();
    void totalFormat();
    void mailto_data();
    void mailto();
};

void TestMedicRules::dobRange_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("dob");
    QTest::addColumn<bool>("accepted");
    const QDate today(2026, 1, 15);
    QTest::newRow("today") << today << today << false;
    QTest::newRow("yesterday") << today << today.addDays(-1) << true;
    QTest::newRow("tomorrow") << today << today.addDays(1) << false;
    QTest::newRow("100 years ago to the day") << today << QDate(1926, 1, 15) << true;
    QTest::newRow("one day more") << today << QDate(1926, 1, 14) << false;
    // 1900 has no 29 February: the limit is the 28th.
    QTest::newRow("leap day, limit 28 Feb") << QDate(2000, 2, 29) << QDate(1900, 2, 28) << true;
    QTest::newRow("leap day, one day before") << QDate(2000, 2, 29) << QDate(1900, 2, 27) << false;
    QTest::newRow("invalid") << today << QDate() << false;
}

void TestMedicRules::dobRange()
{
    QFETCH(QDate, today);
    QFETCH(QDate, dob);
    QFETCH(bool, accepted);
    QCOMPARE(MedicRules::isDobInRange(dob, today), accepted);
}

void TestMedicRules::saveChecks_data()
{
    QTest::addColumn<QString>("emptied"); // label of the entry left empty, "" for none
    QTest::addColumn<QDate>("dob");       // as stored
    QTest::addColumn<bool>("postBySave");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<int>("sites");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("suppressedAfter");

    const int none = int(SaveCheck::Focus::None), mandatory = int(SaveCheck::Focus::Mandatory),
              dob = int(SaveCheck::Focus::Dob), sites = int(SaveCheck::Focus::Sites);
    const QString badDob = "Date of birth should be within last 100 years.";
    const QString noSite = "You should assign at least one site to this medic.";

    QTest::newRow("all well") << "" << QDate(1980, 3, 4) << true << false << 1 << QStringList() << none << false;
    QTest::newRow("blanks are text") << "" << QDate() << false << false << 1 << QStringList() << none << false;
    QTest::newRow("city missing") << "City" << QDate() << false << false << 1
                                  << QStringList{"Field(s): City are mandatory!"} << mandatory << false;
    QTest::newRow("dob today") << "" << QDate(2026, 1, 15) << false << false << 1 << QStringList{badDob} << dob
                               << false;
    QTest::newRow("missing and bad dob") << "Zip" << QDate(2026, 1, 15) << false << false << 1
                                         << QStringList{"Field(s): Zip are mandatory!", badDob} << mandatory << false;
    QTest::newRow("no site on Save") << "" << QDate() << true << false << 0 << QStringList{noSite} << sites << true;
    QTest::newRow("bad dob, sites check suppressed")
        << "" << QDate(1900, 1, 1) << true << true << 0 << QStringList{badDob} << dob << true;
    QTest::newRow("no site, bad dob first")
        << "" << QDate(1900, 1, 1) << true << false << 0 << QStringList{badDob, noSite} << dob << false;
    QTest::newRow("no site, not by Save") << "" << QDate() << false << false << 0 << QStringList() << none << false;
    QTest::newRow("no site, suppressed") << "" << QDate() << true << true << 0 << QStringList() << none << true;
}

void TestMedicRules::saveChecks()
{
    QFETCH(QString, emptied);
    QFETCH(QDate, dob);
    QFETCH(bool, postBySave);
    QFETCH(bool, suppressed);
    QFETCH(int, sites);
    QFETCH(QStringList, lines);
    QFETCH(int, focus);
    QFETCH(bool, suppressedAfter);

    SaveInput in = filled(QDate(2026, 1, 15));
    if (QTest::currentDataTag() == QByteArray("blanks are text"))
        in.mandatory[4].text = "  ";
    for (auto &e : in.mandatory)
        if (e.label == emptied)
            e.text.clear();
    in.dob = dob;
    in.postBySave = postBySave;
    in.sitesCheckSuppressed = suppressed;
    in.siteCount = sites;

    const SaveCheck check = MedicRules::checkBeforeSave(in);
    QCOMPARE(check.message, lines.join("\r\n"));
    QCOMPARE(check.refused(), !lines.isEmpty());
    QCOMPARE(int(check.focus), focus);
    QCOMPARE(check.sitesCheckSuppressed, suppressedAfter);
    if (focus == int(SaveCheck::Focus::Mandatory))
        QCOMPARE(in.mandatory.at(check.mandatoryIndex).label, emptied);
}

void TestMedicRules::allEntriesEmptyNamesTheSevenLabelsInOrder()
{
    SaveInput in = filled(QDate(2026, 1, 15));
    for (auto &e : in.mandatory)
        e.text.clear();
    in.postBySave = true;
    in.siteCount = 0;
    const SaveCheck check = MedicRules::checkBeforeSave(in);
    QCOMPARE(check.message, QString("Field(s): Medic Number, First Name, Last Name, Adress, City, State, Zip are "
                                    "mandatory!\r\nYou should assign at least one site to this medic."));
    QCOMPARE(check.focus, SaveCheck::Focus::Mandatory);
    QCOMPARE(check.mandatoryIndex, 0);
    QVERIFY(!check.sitesCheckSuppressed);
}

void TestMedicRules::saveErrors()
{
    QVERIFY(MedicRules::isDuplicateMedicNumber(DbError::make("dup", "SQLite", "3022")));
    QVERIFY(MedicRules::isDuplicateMedicNumber(DbError::make("dup", "SQLite", "3399")));
    QVERIFY(!MedicRules::isDuplicateMedicNumber(DbError::make("check", "SQLite", "275")));
    QCOMPARE(MedicRules::duplicateNumberMessage(false),
             QString("Medic number has already been used. Your change has been discarded."));
    QCOMPARE(MedicRules::duplicateNumberMessage(true),
             QString("Medic number has already been used. Discard changes or change Medic Number"));
    DbError e = DbError::make("CHECK constraint failed: ZIP", "SQLite", "275");
    e.nativeNumber = "275";
    QCOMPARE(MedicRules::databaseErrorReport(e),
             QString("Description: CHECK constraint failed: ZIP Source: SQLite Number: 275 SqlState: 275"));
}

void TestMedicRules::totalFormat_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("six") << 6.0 << "6.0";
    QTest::newRow("twelve") << 12.0 << "12.0";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("four digits") << 9999.0 << "9999.0";
    QTest::newRow("five digits") << 12345.0 << "1.235E+004";
}

void TestMedicRules::totalFormat()
{
    QFETCH(double, total);
    QFETCH(QString, text);
    QCOMPARE(MedicRules::formatTotalCEUs(total), text);
    QCOMPARE(MedicRules::totalCEUsText(total), "Total CEUs Since last Recert: " + text);
}

void TestMedicRules::mailto_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("plain") << "ann@example.org"
                           << "Ann" << QByteArray("mailto:ann@example.org?Body=Dear%20Ann%3A%0D%0A%0D%0A");
    QTest::newRow("blank and ampersand")
        << "ann@example.org"
        << "Mary Ann & Jo" << QByteArray("mailto:ann@example.org?Body=Dear%20Mary%20Ann%20%26%20Jo%3A%0D%0A%0D%0A");
    QTest::newRow("query characters in the name")
        << "a.b@example.org"
        << "Jo?#=" << QByteArray("mailto:a.b@example.org?Body=Dear%20Jo%3F%23%3D%3A%0D%0A%0D%0A");
    QTest::newRow("address with a blank")
        << "ann smith@example.org"
        << "Ann" << QByteArray("mailto:ann%20smith@example.org?Body=Dear%20Ann%3A%0D%0A%0D%0A");
    QTest::newRow("accented") << "jose@example.org" << QString::fromUtf8("Jos\u00e9")
                              << QByteArray("mailto:jose@example.org?Body=Dear%20Jos%C3%A9%3A%0D%0A%0D%0A");
}

void TestMedicRules::mailto()
{
    QFETCH(QString, email);
    QFETCH(QString, first);
    QFETCH(QByteArray, url);
    const QUrl built = MedicRules::mailtoUrl(email, first);
    QVERIFY(built.isValid());
    QCOMPARE(built.toEncoded(), url);
    QCOMPARE(built.scheme(), QString("mailto"));
}

QTEST_GUILESS_MAIN(TestMedicRules)
#include "tst_medicrules.moc"
