// Crash and concurrency probes: copies of the program (this executable started
// again with --copy) save records and fill the work table on one database,
// are killed with SIGKILL at seeded random moments or run side by side, and
// the database is checked afterwards: intact file, every acknowledged save
// present, no lost update, and a work table that is one fill's, never a mix.
#include "WorkgroupDatabase.h"
#include "core/data/DataSet.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cstdio>
#include <map>

using Engine = TestDatabase::Engine;
Q_DECLARE_METATYPE(TestDatabase::Engine)

namespace {

const QString workgroupKey = QStringLiteral("kill-and-copies");
const QDate today(2026, 3, 10);
constexpr int dueMedics = 120;
constexpr quint32 seed = 20260310;

QString ownMedic(int copy)
{
    return QStringLiteral("OWN%1").arg(copy);
}

// --- The copy -----------------------------------------------------------------

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// --copy FOLDER INDEX ITERATIONS DAYOFFSET saves|fills|both
// Prints "ready" once open, then one line per acknowledged (committed) write:
// "inc" (the shared counter went up by one), "own N" (the copy's medic holds
// N), "add NUMBER" (a new medic), "fill ROWS".
int runCopy(const QStringList &args)
{
    if (args.size() != 5)
        return 2;
    const QString folder = args.at(0);
    const int copy = args.at(1).toInt();
    const int iterations = args.at(2).toInt();
    const QDate day = today.addDays(args.at(3).toInt());
    const bool saves = args.at(4) != QLatin1String("fills");
    const bool fills = args.at(4) != QLatin1String("saves");

    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(workgroupKey);
    if (!dm.open(user, password, folder)) {
        say(QStringLiteral("error ") + dm.openError());
        return 1;
    }
    const QSqlDatabase db = dm.ADOConnection();
    const auto medicSet = [&db](const QString &number) {
        auto ds = std::make_unique<DataSet>(db);
        ds->setSql(QStringLiteral("SELECT MedicNum, LASTNAME, PagerNum, Status FROM Medics WHERE MedicNum = :n"));
        ds->setParam(QStringLiteral("n"), number);
        ds->setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
        return ds;
    };
    const auto counter = medicSet(QStringLiteral("SHARED"));
    const auto own = medicSet(ownMedic(copy));
    OutputSource output(db);
    output.setChunkRows(40);
    say(QStringLiteral("ready"));

    for (int i = 1; i <= iterations; ++i) {
        if (saves) {
            // Read, add one, save; a save over another copy's newer count is
            // refused, so read again and retry.
            bool counted = false;
            for (int attempt = 0; attempt < 200 && !counted; ++attempt) {
                counter->close();
                if (!counter->open() || counter->isEmpty())
                    continue;
                Field &status = counter->fieldByName(QStringLiteral("Status"));
                if (!status.setValue(status.value().toLongLong() + 1))
                    continue;
                counted = counter->post();
                if (!counted)
                    counter->cancel();
            }
            if (!counted) {
                say(QStringLiteral("error counter: ") + counter->lastError().description);
                return 1;
            }
            say(QStringLiteral("inc"));

            own->close();
            if (!own->open() || !own->fieldByName(QStringLiteral("PagerNum")).setValue(QString::number(i))
                || !own->post()) {
                say(QStringLiteral("error own: ") + own->lastError().description);
                return 1;
            }
            say(QStringLiteral("own %1").arg(i));

            if (i % 3 == 0) {
                const QString number
                    = QStringLiteral("C%1-%2-%3").arg(copy).arg(QCoreApplication::applicationPid()).arg(i);
                const auto added = medicSet(number);
                if (!added->open() || !added->append()
                    || !added->fieldByName(QStringLiteral("MedicNum")).setValue(number)
                    || !added->fieldByName(QStringLiteral("LASTNAME")).setValue(QStringLiteral("Added"))
                    || !added->post()) {
                    say(QStringLiteral("error add: ") + added->lastError().description);
                    return 1;
                }
                say(QStringLiteral("add ") + number);
            }
        }
        if (fills && (!saves || i % 4 == 0)) {
            if (!output.fillOutputSource(ReminderSql(), day)) {
                say(QStringLiteral("error fill: ") + output.lastError().description);
                return 1;
            }
            say(QStringLiteral("fill %1").arg(output.rows().size()));
        }
    }
    return 0;
}

// --- The checks -----------------------------------------------------------------

// What the copies acknowledged, gathered from their output.
struct Acks
{
    int increments = 0;
    int ownSaves = 0;
    std::map<int, int> own; // copy -> last value
    QStringList added;
    int fills = 0;
    QStringList errors;

    // `fillRows`: how many rows each of this copy's fills must have written.
    void read(int copy, const QByteArray &output, qsizetype fillRows)
    {
        const QList<QByteArray> lines = output.split('\n');
        // The last piece has no line end: cut off by the kill, or empty.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines.at(i));
            if (line == QLatin1String("ready")) {
                continue;
            } else if (line == QLatin1String("inc")) {
                ++increments;
            } else if (line.startsWith(QLatin1String("own "))) {
                own[copy] = line.mid(4).toInt();
                ++ownSaves;
            } else if (line.startsWith(QLatin1String("add "))) {
                added << line.mid(4);
            } else if (line.startsWith(QLatin1String("fill ")) && line.mid(5).toInt() == fillRows) {
                ++fills;
            } else {
                errors << QStringLiteral("copy %1: %2").arg(copy).arg(line);
            }
        }
    }
};

QString startupError(QProcess &copy)
{
    if (!copy.waitForReadyRead(30000))
        return QStringLiteral("copy did not start: ") + QString::fromUtf8(copy.readAllStandardError());
    while (!copy.canReadLine() && copy.waitForReadyRead(30000)) {
    }
    const QByteArray first = copy.readLine();
    return first == "ready\n" ? QString() : QString::fromUtf8(first);
}

// The work table as sorted lines, one per row.
QStringList workTable(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QStringList rows;
    if (!q.exec(QStringLiteral("SELECT * FROM output_source")))
        return {QStringLiteral("<error> ") + q.lastError().text()};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace

class TestKillAndCopies : public QObject
{
    Q_OBJECT

private:
    struct Shared
    {
        std::unique_ptr<WorkgroupDatabase> folder;
        std::unique_ptr<TDM> dm;
        // The work table after a fill alone, per day offset.
        std::map<int, QStringList> references;
    };

    // Medics with certifications due, each with a main site, the shared
    // counter and one medic per copy.
    static bool makeShared(Engine engine, Shared &shared)
    {
        shared.folder = std::make_unique<WorkgroupDatabase>(engine, workgroupKey);
        shared.dm = std::make_unique<TDM>();
        if (!shared.folder->ok() || !shared.folder->open(*shared.dm))
            return false;
        const QSqlDatabase db = shared.dm->ADOConnection();
        const Dialect &dialect = shared.dm->dialect();
        QSqlQuery q(db);
        bool ok
            = q.exec(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR', 2)"))
              && q.exec(
                  QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('ACLS', 'ACLS', 2)"))
              && q.exec(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, email) "
                                       "VALUES ('N', 'North', 'Sue', 'Visor', 'north@example.org')"))
              && q.exec(
                  QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, Status) VALUES ('SHARED', 'Count', 0)"));
        for (int copy = 0; copy < 3; ++copy) {
            q.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, PagerNum) VALUES (?, 'Own', '0')"));
            q.addBindValue(ownMedic(copy));
            ok = ok && q.exec();
        }
        QSqlQuery medic(db), site(db), cert(db);
        medic.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, CITY, email) VALUES (?, ?, "
                                     "'Adams', 'Springfield', ?)"));
        site.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT ?, SiteID, ? FROM Sites"));
        cert.prepare(
            QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Expires) SELECT ?, CertID, ?, "
                           "? FROM Certs WHERE CertName = ?"));
        for (int m = 0; ok && m < dueMedics; ++m) {
            const QString number = QStringLiteral("M%1").arg(m, 3, 10, QLatin1Char('0'));
            medic.addBindValue(number);
            medic.addBindValue(QStringLiteral("Ann"));
            medic.addBindValue(m % 2 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            site.addBindValue(number);
            site.addBindValue(dialect.toDb(true, FieldKind::YesNo));
            ok = medic.exec() && site.exec();
            for (const char *name : {"CPR", "ACLS"}) {
                cert.addBindValue(number);
                cert.addBindValue(dialect.toDb(false, FieldKind::YesNo));
                cert.addBindValue(
                    dialect.toDb(QDateTime(today.addDays(m % 130 - 30 + (name[0] == 'A' ? 17 : 0)), QTime(0, 0)),
                                 FieldKind::DateTime));
                cert.addBindValue(QString::fromLatin1(name));
                ok = ok && cert.exec();
            }
        }
        if (!ok) {
            qWarning("%s", qPrintable(q.lastError().text() + medic.lastError().text() + cert.lastError().text()));
            return false;
        }
        OutputSource output(db);
        for (int offset : {0, -40, 25}) {
            if (!output.fillOutputSource(ReminderSql(), today.addDays(offset)))
                return false;
            shared.references[offset] = workTable(db);
        }
        return shared.references.at(0) != shared.references.at(-40)
               && shared.references.at(0) != shared.references.at(25);
    }

    static QStringList copyArgs(const Shared &shared, int copy, int iterations, int offset, const char *role)
    {
        return {QStringLiteral("--copy"),    shared.folder->folder(), QString::number(copy),
                QString::number(iterations), QString::number(offset), QString::fromLatin1(role)};
    }

    // The checks after any run; `killed` copies may have written one more
    // save each than they acknowledged.
    static void checkDatabase(const Shared &shared, const Acks &acks, int killed, Engine engine)
    {
        const QSqlDatabase db = shared.dm->ADOConnection();
        QSqlQuery q(db);
        if (engine == Engine::SQLite) {
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QString("ok"));
            QVERIFY(!q.next());
        }
        QVERIFY(q.exec(QStringLiteral("SELECT Status FROM Medics WHERE MedicNum = 'SHARED'")) && q.next());
        const int count = q.value(0).toInt();
        QVERIFY2(count >= acks.increments && count <= acks.increments + killed,
                 qPrintable(QStringLiteral("counter %1, acknowledged %2").arg(count).arg(acks.increments)));
        for (const auto &[copy, value] : acks.own) {
            q.prepare(QStringLiteral("SELECT PagerNum FROM Medics WHERE MedicNum = ?"));
            q.addBindValue(ownMedic(copy));
            QVERIFY(q.exec() && q.next());
            const int stored = q.value(0).toInt();
            QVERIFY2(stored == value || (killed > 0 && stored == value + 1),
                     qPrintable(QStringLiteral("copy %1 holds %2, acknowledged %3").arg(copy).arg(stored).arg(value)));
        }
        for (const QString &number : acks.added) {
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM Medics WHERE MedicNum = ?"));
            q.addBindValue(number);
            QVERIFY(q.exec() && q.next());
            QVERIFY2(q.value(0).toInt() == 1, qPrintable(number));
        }
        const QStringList table = workTable(db);
        bool oneFill = false;
        for (const auto &[offset, reference] : shared.references)
            oneFill = oneFill || table == reference;
        QVERIFY2(oneFill, qPrintable(QStringLiteral("%1 rows, not one fill's").arg(table.size())));
    }

    static void killRounds(const char *role, int rounds, int minMs, int maxMs)
    {
        Shared shared;
        QVERIFY(makeShared(Engine::SQLite, shared));
        QRandomGenerator random(seed);
        Acks acks;
        int killed = 0;
        for (int round = 0; round < rounds; ++round) {
            QProcess copy;
            copy.start(QCoreApplication::applicationFilePath(), copyArgs(shared, 0, 100000, round % 2 ? -40 : 0, role));
            const QString error = startupError(copy);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QTest::qWait(int(random.bounded(minMs, maxMs)));
            QVERIFY2(copy.state() == QProcess::Running, "the copy ended before it was killed");
            copy.kill();
            QVERIFY(copy.waitForFinished(10000));
            ++killed;
            acks.read(0, copy.readAllStandardOutput(), shared.references.at(round % 2 ? -40 : 0).size());
            QVERIFY2(acks.errors.isEmpty(), qPrintable(acks.errors.join(QLatin1Char('\n'))));
            // Each round's kill may have left one more save than acknowledged.
            checkDatabase(shared, acks, killed, Engine::SQLite);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d kills during %s: integrity_check ok; %d increments, %d own saves, %d new medics and %d fills "
              "acknowledged, none lost; the work table one fill's",
              killed, role, acks.increments, acks.ownSaves, int(acks.added.size()), acks.fills);
        QVERIFY(acks.increments + acks.fills > 0);
    }

private Q_SLOTS:
    void killDuringSaves() { killRounds("saves", 10, 20, 300); }
    void killDuringFills() { killRounds("fills", 10, 20, 400); }
    void killDuringBoth() { killRounds("both", 6, 50, 500); }
    void copiesAtOnce_data();
    void copiesAtOnce();
};

void TestKillAndCopies::copiesAtOnce_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("copies");
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL})
        for (int copies : {2, 3})
            QTest::addRow("%s, %d copies", qPrintable(TestDatabase::engineName(e)), copies) << e << copies;
}

void TestKillAndCopies::copiesAtOnce()
{
    QFETCH(Engine, engine);
    QFETCH(int, copies);
    if (engine == Engine::PostgreSQL && !TestDatabase::postgresAvailable())
        QSKIP("VANTREL_TEST_PG is not set");
    Shared shared;
    QVERIFY(makeShared(engine, shared));
    const int offsets[] = {0, -40, 25};
    std::vector<std::unique_ptr<QProcess>> running;
    for (int c = 0; c < copies; ++c) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QCoreApplication::applicationFilePath(), copyArgs(shared, c, 24, offsets[c], "both"));
    }
    Acks acks;
    for (int c = 0; c < copies; ++c) {
        QProcess &copy = *running[size_t(c)];
        QVERIFY(copy.waitForFinished(50000));
        const QByteArray output = copy.readAllStandardOutput();
        QVERIFY2(copy.exitCode() == 0,
                 qPrintable(QString::fromUtf8(output.right(300) + copy.readAllStandardError().right(2000))));
        acks.read(c, output, shared.references.at(offsets[c]).size());
    }
    QVERIFY2(acks.errors.isEmpty(), qPrintable(acks.errors.join(QLatin1Char('\n'))));
    QCOMPARE(acks.increments, copies * 24);
    QCOMPARE(acks.fills, copies * 6);
    checkDatabase(shared, acks, 0, engine);
    if (QTest::currentTestFailed())
        return;
    qInfo("%d copies at once: %d increments of one counter, none lost; %d new medics; %d fills, the work table one "
          "fill's",
          copies, acks.increments, int(acks.added.size()), acks.fills);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--copy"))
        return runCopy(args.mid(2));
    TestKillAndCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killandcopies.moc"
