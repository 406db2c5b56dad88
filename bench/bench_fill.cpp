// The work-table fill of a reminder run over 10,000 medics, against the same
// selection run by the sqlite3 tool on the same file as the reference: once on
// a generated file where every medic has certifications due, once on the
// demonstration file that vantrel-sample writes for 10,000 medics.
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <memory>

namespace {

const QDate today(2026, 3, 10);
constexpr int medicCount = 10000;

struct Database
{
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    QString error;
};

QString stamp(const QDate &day)
{
    return QDateTime(day, QTime(0, 0)).toString(Dialect::dateTimeFormat());
}

// Each medic: a main site, one overdue certification, one due in 1-30 days,
// one in 61-90 days and one that is not due.
Database &database()
{
    static Database db = [] {
        Database d;
        const QString user = QStringLiteral("bench");
        const QString password = QStringLiteral("bench-password");
        if (!TDM::createDatabase(d.dir.path(), user, password, &d.error))
            return d;
        d.dm = std::make_unique<TDM>();
        if (!d.dm->open(user, password, d.dir.path())) {
            d.error = d.dm->openError();
            return d;
        }
        QSqlDatabase c = d.dm->ADOConnection();
        QSqlQuery q(c);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const char *cert : {"ACLS", "BLS", "CPR", "EMT", "PALS"}) {
            q.prepare(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES (?, ?, 2)"));
            q.addBindValue(QLatin1String(cert));
            q.addBindValue(QLatin1String(cert));
            q.exec();
        }
        for (int s = 1; s <= 20; ++s) {
            q.prepare(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, email) "
                                     "VALUES (?, ?, 'Sue', 'Visor', ?)"));
            q.addBindValue(QStringLiteral("S%1").arg(s));
            q.addBindValue(QStringLiteral("Station %1").arg(s));
            q.addBindValue(s % 3 ? QVariant(QStringLiteral("s%1@example.org").arg(s)) : QVariant());
            q.exec();
        }
        QSqlQuery medic(c), site(c), cert(c);
        medic.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, Middle, LASTNAME, ADDRESS, CITY, STATE, "
                                     "ZIP, email) VALUES (?, 'Ann', ?, 'Adams', '1 Elm St', 'Springfield', 'IL', "
                                     "'62701', ?)"));
        site.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, 1)"));
        cert.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires) "
                                    "VALUES (?, ?, 0, ?, ?)"));
        for (int m = 0; m < medicCount; ++m) {
            const QString number = medicNumber(m);
            medic.addBindValue(number);
            medic.addBindValue(m % 2 ? QVariant(QStringLiteral("B")) : QVariant());
            medic.addBindValue(m % 4 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            medic.exec();
            site.addBindValue(number);
            site.addBindValue(m % 20 + 1);
            site.exec();
            const int offsets[] = {-(m % 300), 1 + m % 30, 61 + m % 30, 200};
            for (int c = 0; c < 4; ++c) {
                cert.addBindValue(number);
                cert.addBindValue((m + c) % 5 + 1);
                cert.addBindValue(stamp(today.addDays(offsets[c] - 730)));
                cert.addBindValue(stamp(today.addDays(offsets[c])));
                cert.exec();
            }
        }
        q.exec(QStringLiteral("COMMIT"));
        return d;
    }();
    return db;
}

// vantrel-sample from the benchmark's own folder, with the expiry dates spread
// around the same day the fill runs on.
Database &sampleDatabase()
{
    static Database db = [] {
        Database d;
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"),
                                                            {QCoreApplication::applicationDirPath()});
        if (tool.isEmpty()) {
            d.error = QStringLiteral("vantrel-sample is not built beside the benchmark");
            return d;
        }
        const QString key = QStringLiteral("bench-workgroup-key");
        QProcess sample;
        sample.start(tool,
                     {QStringLiteral("--out"), d.dir.path(), QStringLiteral("--medics"), QString::number(medicCount),
                      QStringLiteral("--today"), today.toString(Qt::ISODate), QStringLiteral("--key"), key});
        if (!sample.waitForFinished(600000) || sample.exitCode() != 0) {
            d.error = QString::fromLocal8Bit(sample.readAllStandardError());
            return d;
        }
        const auto [user, password] = TDM::workgroupLogin(key);
        d.dm = std::make_unique<TDM>();
        if (!d.dm->open(user, password, d.dir.path())) {
            d.error = d.dm->openError();
            d.dm.reset();
        }
        return d;
    }();
    return db;
}

void BM_FillOutputSource(benchmark::State &state, Database &(*source)())
{
    Database &db = source();
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    OutputSource output(db.dm->ADOConnection());
    for (auto _ : state) {
        if (!output.fillOutputSource(ReminderSql(), today)) {
            state.SkipWithError(qPrintable(output.lastError().description));
            return;
        }
    }
    state.counters["rows"] = double(output.rows().size());
    state.counters["letterRows"] = double(output.countOutputSource(OutputSource::Split::Letters));
}
BENCHMARK_CAPTURE(BM_FillOutputSource, generated, &database)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FillOutputSource, sample, &sampleDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the fill's selection (medics joined in, each medic's rows
// together) run by the sqlite3 command-line tool on the same file.
void BM_Sqlite3Selection(benchmark::State &state, Database &(*source)())
{
    Database &db = source();
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!db.dm || sqlite3.isEmpty()) {
        state.SkipWithError("no database or no sqlite3 tool");
        return;
    }
    QStringList lines = ReminderSql().lines();
    lines[0] += QStringLiteral(", Medics.FIRSTNAME, Medics.Middle, Medics.ADDRESS, Medics.CITY, Medics.STATE, "
                               "Medics.ZIP, Medics.email");
    lines[3] = ReminderSql::fillSortLine();
    QString script = QStringLiteral(".output /dev/null\n");
    script += lines.join(QLatin1Char(' '))
                  .replace(QStringLiteral(":day90"), QLatin1Char('\'') + stamp(today.addDays(90)) + QLatin1Char('\''));
    script += QStringLiteral(";\n");
    const QString file = db.dir.filePath(TDM::databaseFileName());
    for (auto _ : state) {
        QProcess tool;
        tool.start(sqlite3, {QStringLiteral("-readonly"), file});
        tool.write(script.toUtf8());
        tool.closeWriteChannel();
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            state.SkipWithError(tool.readAllStandardError().constData());
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_Sqlite3Selection, generated, &database)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Sqlite3Selection, sample, &sampleDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
