// What the reminder log costs a run over 10,000 medics: the work-table fill
// with and without the skip filter against a log holding one earlier notice
// per due certification, and writing the log for every letter row, next to the
// fill alone, and logging 1,000 e-mails a hundred at a time.
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderSql.h"

#include <QCoreApplication>
#include <QSqlQuery>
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

// Each medic: a main site, three certifications due and one not; the log
// holds a notice of an earlier band for each due one, so the skip filter
// looks at every row and leaves none out.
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
        q.exec(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, email) VALUES "
                              "('S1', 'Station 1', 'Sue', 'Visor', 's1@example.org')"));
        QSqlQuery medic(c), site(c), cert(c), log(c);
        medic.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, ADDRESS, email) VALUES (?, "
                                     "'Ann', 'Adams', '1 Elm St', ?)"));
        site.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, 1, 1)"));
        cert.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires) "
                                    "VALUES (?, ?, 0, ?, ?)"));
        log.prepare(QStringLiteral("INSERT INTO ReminderLog (MedicNum, CertID, CertName, Expires, Band, Channel, "
                                   "RunID, SentAt) VALUES (?, ?, 'X', ?, '61-90', 'letter printed', 'earlier', ?)"));
        for (int m = 0; m < medicCount; ++m) {
            const QString number = medicNumber(m);
            medic.addBindValue(number);
            medic.addBindValue(m % 4 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            medic.exec();
            site.addBindValue(number);
            site.exec();
            const int offsets[] = {-(m % 300), 1 + m % 30, 31 + m % 30, 200};
            for (int k = 0; k < 4; ++k) {
                cert.addBindValue(number);
                cert.addBindValue((m + k) % 5 + 1);
                cert.addBindValue(stamp(today.addDays(offsets[k] - 730)));
                cert.addBindValue(stamp(today.addDays(offsets[k])));
                cert.exec();
                if (k == 3)
                    continue;
                log.addBindValue(number);
                log.addBindValue((m + k) % 5 + 1);
                log.addBindValue(stamp(today.addDays(offsets[k])));
                log.addBindValue(stamp(today.addDays(-60)));
                log.exec();
            }
        }
        q.exec(QStringLiteral("COMMIT"));
        return d;
    }();
    return db;
}

void BM_Fill(benchmark::State &state)
{
    Database &db = database();
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    ReminderSql sql;
    sql.setSkipReminded(state.range(0) != 0);
    OutputSource output(db.dm->ADOConnection());
    for (auto _ : state) {
        if (!output.fillOutputSource(sql, today) || output.rowCount() != medicCount) {
            state.SkipWithError(qPrintable(QStringLiteral("fill: ") + output.lastError().description));
            break;
        }
    }
    state.counters["medics"] = medicCount;
}

// One transaction for every letter row, as a run logs its printed letters;
// rolled back after each round so the log stays as it was.
void BM_LogLetters(benchmark::State &state)
{
    Database &db = database();
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    const QSqlDatabase c = db.dm->ADOConnection();
    ReminderSql sql;
    OutputSource output(c);
    if (!output.fillOutputSource(sql, today)) {
        state.SkipWithError("fill");
        return;
    }
    const QList<ReminderLog::Notice> notices = ReminderLog::letterNotices(output.rows());
    for (auto _ : state) {
        ReminderLog log(c, sql, today, QDateTime(today, QTime(6, 0)), QStringLiteral("Bench"));
        if (!log.record(notices, ReminderLog::Channel::LetterPrinted)) {
            state.SkipWithError(qPrintable(log.lastError().description));
            break;
        }
        state.PauseTiming();
        QSqlQuery(c).exec(QStringLiteral("DELETE FROM ReminderLog WHERE RunID <> 'earlier'"));
        state.ResumeTiming();
    }
    state.counters["notices"] = double(notices.size());
}

// A transaction per hundred messages, as the e-mail step logs what the
// server accepted; 1,000 of them, the size of bench_mail's send.
void BM_LogEmails(benchmark::State &state)
{
    Database &db = database();
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    const QSqlDatabase c = db.dm->ADOConnection();
    ReminderSql sql;
    OutputSource output(c);
    if (!output.fillOutputSource(sql, today)) {
        state.SkipWithError("fill");
        return;
    }
    const QList<ReminderLog::Notice> notices = ReminderLog::letterNotices(output.rows().mid(0, 1000));
    for (auto _ : state) {
        ReminderLog log(c, sql, today, QDateTime(today, QTime(6, 0)), QStringLiteral("Bench"));
        for (qsizetype i = 0; i < notices.size(); i += 100) {
            if (!log.record(notices.mid(i, 100), ReminderLog::Channel::EmailSmtp)) {
                state.SkipWithError(qPrintable(log.lastError().description));
                return;
            }
        }
        state.PauseTiming();
        QSqlQuery(c).exec(QStringLiteral("DELETE FROM ReminderLog WHERE RunID <> 'earlier'"));
        state.ResumeTiming();
    }
    state.counters["messages"] = double(notices.size());
}

} // namespace

BENCHMARK(BM_Fill)->ArgName("skip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogEmails)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
