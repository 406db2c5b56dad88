#include "../records/MedicFixture.h"
#include "EngineTest.h"
#include "core/common/Clock.h"
#include "core/documents/CertFileStore.h"
#include "core/documents/DocumentCopies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QDateTime addedAt(QDate(2026, 2, 3), QTime(14, 5, 6));

QByteArray someBytes(qint64 size, quint32 seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A medic holding one certification and one CE record, a second medic with a
// CE record of his own.
struct Records
{
    int certId = 0;
    qint64 ceuId = 0;
    qint64 otherCeuId = 0;
};

Records addRecords(const MedicFixture &fx)
{
    Records r;
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    r.certId = fx.addCert("EMT", true);
    fx.holds("M1", r.certId, QDate(2027, 1, 1));
    const int category = fx.addCategory("Airway");
    const int cls = fx.addClass("CPR update", category);
    fx.addCeu("M1", cls, category, 2, QDate(2025, 9, 1));
    r.ceuId = fx.value("SELECT max(MedicCEUID) FROM MedicCEUs").toLongLong();
    fx.addCeu("M2", cls, category, 2, QDate(2025, 9, 1));
    r.otherCeuId = fx.value("SELECT max(MedicCEUID) FROM MedicCEUs").toLongLong();
    return r;
}

} // namespace

// Documents kept with certifications and CE records on both engines: stored
// and read in pieces, checked against their fingerprint, private copies,
// the size limit, and going with their record.
class TestCertFileStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void addListOpenSaveRemove();
    void sizeLimit_data();
    void sizeLimit();
    void refusedOwners_data();
    void refusedOwners();
    void damagedDocumentRefusedAndListed_data();
    void damagedDocumentRefusedAndListed();
    void goesWithItsRecord();
};

void TestCertFileStore::addListOpenSaveRemove()
{
    MedicFixture fx(EngineTest::engine());
    const Records r = addRecords(fx);
    FixedClock clock(addedAt);
    CertFileStore store(fx.db(), clock);
    QTemporaryDir files;
    const QByteArray pdf = "%PDF-1.4\n" + someBytes(3 * 1024 * 1024 + 17);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + someBytes(1000, 9);
    const auto owner = CertFileOwner::cert("M1", r.certId);
    CertFileInfo card, scan, ceuScan;
    QString error;
    QVERIFY2(store.add(owner, writeFile(files.path(), "card.pdf", pdf), "ann", &card, &error), qPrintable(error));
    QVERIFY2(store.add(owner, writeFile(files.path(), "back.png", png), "ann", &scan, &error), qPrintable(error));
    QVERIFY2(
        store.add(CertFileOwner::ceu("M1", r.ceuId), writeFile(files.path(), "cpr.png", png), "bob", &ceuScan, &error),
        qPrintable(error));

    QList<CertFileInfo> listed;
    QVERIFY2(store.list(owner, &listed, &error), qPrintable(error));
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).fileId, card.fileId);
    QCOMPARE(listed.at(0).fileName, QString("card.pdf"));
    QCOMPARE(listed.at(0).mimeType, QString("application/pdf"));
    QCOMPARE(listed.at(0).size, pdf.size());
    QCOMPARE(listed.at(0).sha256, sha256(pdf));
    QCOMPARE(listed.at(0).addedAt, addedAt);
    QCOMPARE(listed.at(0).addedBy, QString("ann"));
    QCOMPARE(listed.at(1).mimeType, QString("image/png"));
    QVERIFY(store.list(CertFileOwner::ceu("M1", r.ceuId), &listed, &error));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).addedBy, QString("bob"));

    QHash<qint64, int> counts;
    QVERIFY(store.certCounts("M1", &counts, &error));
    QCOMPARE(counts, (QHash<qint64, int>{{r.certId, 2}}));
    QVERIFY(store.ceuCounts("M1", &counts, &error));
    QCOMPARE(counts, (QHash<qint64, int>{{r.ceuId, 1}}));
    QCOMPARE(store.countForMedic("M1"), 3);
    QCOMPARE(store.countForMedic("M2"), 0);

    // Opened: a private copy of the same bytes.
    QString folder;
    {
        DocumentCopies copies;
        folder = copies.folder();
        const QString copy = copies.open(store, card.fileId, &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(copy).fileName(), QString("card.pdf"));
        QCOMPARE(readFile(copy), pdf);
        QCOMPARE(modeOf(copy), mode_t(0600));
        QCOMPARE(modeOf(folder), mode_t(0700));
        // Opened twice, the same name does not meet itself.
        const QString again = copies.open(store, card.fileId, &error);
        QVERIFY(!again.isEmpty() && again != copy);
    }
    QVERIFY2(!QFileInfo::exists(folder), "the copies outlived their owner");

    const QString saved = files.filePath("saved.pdf");
    QVERIFY2(store.saveAs(card.fileId, saved, &error), qPrintable(error));
    QCOMPARE(readFile(saved), pdf);
    QCOMPARE(modeOf(saved) & 07, mode_t(0));

    QVERIFY2(store.remove(card.fileId, &error), qPrintable(error));
    QVERIFY(store.list(owner, &listed, &error));
    QCOMPARE(listed.size(), 1);
    QVERIFY(!store.remove(card.fileId, &error));
    QCOMPARE(error, QString("The document is no longer in the database."));
}

void TestCertFileStore::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("stored");
    QTest::newRow("exactly 20 MB") << CertFileStore::maxSize << true;
    QTest::newRow("one byte over") << CertFileStore::maxSize + 1 << false;
    QTest::newRow("empty") << qint64(0) << true;
}

void TestCertFileStore::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, stored);
    MedicFixture fx(EngineTest::engine());
    const Records r = addRecords(fx);
    FixedClock clock(addedAt);
    CertFileStore store(fx.db(), clock);
    QTemporaryDir files;
    const QByteArray bytes = someBytes(size);
    CertFileInfo info;
    QString error;
    const bool ok = store.add(CertFileOwner::cert("M1", r.certId), writeFile(files.path(), "scan.tif", bytes), "ann",
                              &info, &error);
    QCOMPARE(ok, stored);
    if (!stored) {
        QCOMPARE(error, QString("scan.tif is 20.0 MB; a document can be at most 20 MB."));
        QCOMPARE(store.countForMedic("M1"), 0);
        return;
    }
    QCOMPARE(info.size, size);
    const QString back = files.filePath("back.tif");
    QVERIFY2(store.saveAs(info.fileId, back, &error), qPrintable(error));
    QCOMPARE(QFileInfo(back).size(), size);
    QCOMPARE(sha256(readFile(back)), sha256(bytes));
}

void TestCertFileStore::refusedOwners_data()
{
    QTest::addColumn<QString>("medic");
    QTest::addColumn<QString>("which"); // cert, heldNot, ceu, otherCeu, both
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown medic") << "M9"
                                   << "cert"
                                   << "There is no medic M9.";
    QTest::newRow("certification not held") << "M2"
                                            << "cert"
                                            << "Medic M2 has no certification %1.";
    QTest::newRow("another medic's CE record") << "M1"
                                               << "otherCeu"
                                               << "Medic M1 has no CE record %2.";
    QTest::newRow("both records") << "M1"
                                  << "both"
                                  << "A document belongs to one certification or one CE record.";
}

void TestCertFileStore::refusedOwners()
{
    QFETCH(QString, medic);
    QFETCH(QString, which);
    QFETCH(QString, message);
    MedicFixture fx(EngineTest::engine());
    const Records r = addRecords(fx);
    FixedClock clock(addedAt);
    CertFileStore store(fx.db(), clock);
    QTemporaryDir files;
    CertFileOwner owner
        = which == "otherCeu" ? CertFileOwner::ceu(medic, r.otherCeuId) : CertFileOwner::cert(medic, r.certId);
    if (which == "both")
        owner.ceuId = r.ceuId;
    QString error;
    QVERIFY(!store.add(owner, writeFile(files.path(), "a.pdf", "%PDF-1.4"), "ann", nullptr, &error));
    QCOMPARE(error, message.replace("%1", QString::number(r.certId)).replace("%2", QString::number(r.otherCeuId)));
    QCOMPARE(fx.value("SELECT count(*) FROM CertFiles").toInt(), 0);
}

void TestCertFileStore::damagedDocumentRefusedAndListed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("stored fingerprint") << "UPDATE CertFiles SET Sha256 = ? WHERE FileID = ?";
    QTest::newRow("stored bytes") << "UPDATE CertFiles SET Content = ? WHERE FileID = ?";
}

void TestCertFileStore::damagedDocumentRefusedAndListed()
{
    QFETCH(QString, damage);
    MedicFixture fx(EngineTest::engine());
    const Records r = addRecords(fx);
    FixedClock clock(addedAt);
    CertFileStore store(fx.db(), clock);
    QTemporaryDir files;
    const QByteArray bytes = someBytes(300 * 1024 + 5);
    CertFileInfo good, bad;
    QString error;
    QVERIFY(store.add(CertFileOwner::cert("M1", r.certId), writeFile(files.path(), "good.pdf", bytes), "ann", &good,
                      &error));
    QVERIFY(
        store.add(CertFileOwner::ceu("M1", r.ceuId), writeFile(files.path(), "bad.pdf", bytes), "ann", &bad, &error));
    QByteArray flipped = bytes;
    flipped[200000] = char(flipped[200000] ^ 0x40);
    fx.run(damage, {damage.contains("Sha256") ? QVariant(sha256("something else")) : QVariant(flipped), bad.fileId});

    DocumentCopies copies;
    QVERIFY(copies.open(store, bad.fileId, &error).isEmpty());
    QCOMPARE(error, QString("The stored file bad.pdf is damaged: its contents no longer match what was added."));
    QCOMPARE(QDir(copies.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QVERIFY2(QDir(copies.folder() + "/1").isEmpty(), "a damaged copy was left for the viewer");
    const QString target = files.filePath("out.pdf");
    QVERIFY(!store.saveAs(bad.fileId, target, &error));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!copies.open(store, good.fileId, &error).isEmpty());

    QList<QPair<int, int>> steps;
    QList<CertFileStore::Failure> failures;
    bool cancelled = true;
    QVERIFY(store.checkAll(
        [&](int done, int total) {
            steps << qMakePair(done, total);
            return true;
        },
        &failures, &cancelled, &error));
    QVERIFY(!cancelled);
    QCOMPARE(steps, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).file.fileId, bad.fileId);
    QCOMPARE(failures.at(0).file.fileName, QString("bad.pdf"));

    QVERIFY(store.checkAll([](int done, int) { return done < 1; }, &failures, &cancelled, &error));
    QVERIFY(cancelled);
    QVERIFY(failures.isEmpty());
}

void TestCertFileStore::goesWithItsRecord()
{
    MedicFixture fx(EngineTest::engine());
    const Records r = addRecords(fx);
    const int paramedic = fx.addCert("Paramedic", false);
    fx.holds("M1", paramedic, QDate(2027, 1, 1));
    fx.holds("M2", r.certId, QDate(2027, 1, 1));
    FixedClock clock(addedAt);
    CertFileStore store(fx.db(), clock);
    QTemporaryDir files;
    const QString path = writeFile(files.path(), "a.pdf", "%PDF-1.4 card");
    QString error;
    for (const CertFileOwner &owner : {CertFileOwner::cert("M1", r.certId), CertFileOwner::cert("M1", r.certId),
                                       CertFileOwner::cert("M1", paramedic), CertFileOwner::ceu("M1", r.ceuId),
                                       CertFileOwner::cert("M2", r.certId), CertFileOwner::ceu("M2", r.otherCeuId)})
        QVERIFY2(store.add(owner, path, "ann", nullptr, &error), qPrintable(error));

    // A new medic number takes the documents along.
    fx.run("UPDATE Medics SET MedicNum = 'M1b' WHERE MedicNum = 'M1'");
    QCOMPARE(store.countForMedic("M1b"), 4);
    QCOMPARE(store.countFor(CertFileOwner::cert("M1b", r.certId)), 2);

    // One certification of one medic: its two documents, nothing else.
    fx.run("DELETE FROM MedicXCert WHERE MedicNum = 'M1b' AND CertID = ?", {r.certId});
    QCOMPARE(store.countForMedic("M1b"), 2);
    QCOMPARE(store.countForMedic("M2"), 2);
    // A CE record.
    fx.run("DELETE FROM MedicCEUs WHERE MedicCEUID = ?", {r.otherCeuId});
    QCOMPARE(store.countForMedic("M2"), 1);
    // A certification type: every medic's certification of it.
    fx.run("DELETE FROM Certs WHERE CertID = ?", {r.certId});
    QCOMPARE(store.countForMedic("M2"), 0);
    // The medic.
    fx.run("DELETE FROM Medics WHERE MedicNum = 'M1b'");
    QCOMPARE(fx.value("SELECT count(*) FROM CertFiles").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestCertFileStore)
#include "tst_certfilestore.moc"
