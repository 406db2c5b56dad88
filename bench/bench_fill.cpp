// The work-table fill of a reminder run, against SQL run by the sqlite3 tool
// that builds the same work table (checked row for row, every column, before
// anything is timed): once on a generated file where every medic has
// certifications due, once on the demonstration file of vantrel-sample.
//
// VANTREL_BENCH_MEDICS sets the medic count (10,000 by default);
// VANTREL_BENCH_SAMPLE_DIR keeps the sample file between runs.
// For whole-process timing: `bench_fill --fill-once` fills the sample file
// once, `bench_fill --reference-script` prints the reference SQL.
#include "core/common/Dates.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <cstdio>
#include <memory>

namespace {

const QDate today(2026, 3, 10);
const QString sampleKey = QStringLiteral("bench-workgroup-key");

struct Database
{
    QTemporaryDir temporary;
    QString dir;
    std::unique_ptr<TDM> dm;
    QString error;
    bool checked = false;
    QString file() const { return QDir(dir).filePath(TDM::databaseFileName()); }
};

QString stamp(const QDateTime &at)
{
    return at.toString(Dialect::dateTimeFormat());
}

// Each medic: a main site, one overdue certification, one due in 1-30 days,
// one in 61-90 days and one that is not due; every 50th medic has one more,
// expiring at a time of day.
Database &database()
{
    static Database db = [] {
        Database d;
        d.dir = d.temporary.path();
        const QString user = QStringLiteral("bench");
        const QString password = QStringLiteral("bench-password");
        if (!TDM::createDatabase(d.dir, user, password, &d.error))
            return d;
        d.dm = std::make_unique<TDM>();
        if (!d.dm->open(user, password, d.dir)) {
            d.error = d.dm->openError();
            return d;
        }
        QSqlDatabase c = d.dm->ADOConnection();
        QSqlQuery q(c);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const char *cert : {"ACLS", "BLS", "CPR", "EMT", "PALS", "PHTLS"}) {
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
        const int medics = benchMedicCount();
        for (int m = 0; m < medics; ++m) {
            const QString number = medicNumber(m);
            medic.addBindValue(number);
            medic.addBindValue(m % 2 ? QVariant(QStringLiteral("B")) : QVariant());
            medic.addBindValue(m % 4 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            medic.exec();
            // Every 7th medic has no main site.
            if (m % 7) {
                site.addBindValue(number);
                site.addBindValue(m % 20 + 1);
                site.exec();
            }
            const int offsets[] = {-(m % 300), 1 + m % 30, 61 + m % 30, 200};
            for (int c = 0; c < 4; ++c) {
                cert.addBindValue(number);
                cert.addBindValue((m + c) % 5 + 1);
                cert.addBindValue(stamp(QDateTime(today.addDays(offsets[c] - 730), QTime(0, 0))));
                cert.addBindValue(stamp(QDateTime(today.addDays(offsets[c]), QTime(0, 0))));
                cert.exec();
            }
            if (m % 50 == 0) {
                cert.addBindValue(number);
                cert.addBindValue(6);
                cert.addBindValue(stamp(QDateTime(today.addDays(-700), QTime(0, 0))));
                cert.addBindValue(stamp(QDateTime(today.addDays(m % 92 - 1), QTime((m / 50) % 24, 30, 15))));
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
        d.dir = qEnvironmentVariable("VANTREL_BENCH_SAMPLE_DIR", d.temporary.path());
        if (!QFileInfo::exists(d.file())) {
            const QString tool = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"),
                                                                {QCoreApplication::applicationDirPath()});
            if (tool.isEmpty()) {
                d.error = QStringLiteral("vantrel-sample is not built beside the benchmark");
                return d;
            }
            QProcess sample;
            sample.start(tool, {QStringLiteral("--out"), d.dir, QStringLiteral("--medics"),
                                QString::number(benchMedicCount()), QStringLiteral("--today"),
                                today.toString(Qt::ISODate), QStringLiteral("--key"), sampleKey});
            if (!sample.waitForFinished(3600000) || sample.exitCode() != 0) {
                d.error = QString::fromLocal8Bit(sample.readAllStandardError());
                return d;
            }
        }
        const auto [user, password] = TDM::workgroupLogin(sampleKey);
        d.dm = std::make_unique<TDM>();
        if (!d.dm->open(user, password, d.dir)) {
            d.error = d.dm->openError();
            d.dm.reset();
        }
        return d;
    }();
    return db;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The expiry as category-line text in SQL, for the locale's formats when they
// are ones SQL can write; empty with *error otherwise.
QString expiryTextSql(const QString &e, QString *error)
{
    if (Dates::shortDateFormat() != QLatin1String("M/d/yyyy")) {
        *error = QStringLiteral("the reference writes M/d/yyyy dates, the locale's are ") + Dates::shortDateFormat();
        return {};
    }
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    static const QRegularExpression shape(QStringLiteral("^h:mm:ss(\\s)AP$"));
    const auto m = shape.match(timeFormat.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("the reference writes h:mm:ss AP times, the locale's are ") + timeFormat;
        return {};
    }
    const QString hour = QStringLiteral("CAST(strftime('%H', %1) AS INTEGER)").arg(e);
    const QString date = QStringLiteral("CAST(strftime('%m', %1) AS INTEGER) || '/' || CAST(strftime('%d', %1) AS "
                                        "INTEGER) || '/' || strftime('%Y', %1)")
                             .arg(e);
    const QString time = QStringLiteral("((%1 + 11) % 12 + 1) || strftime(':%M:%S', %2) || %3 || CASE WHEN %1 < 12 "
                                        "THEN %4 ELSE %5 END")
                             .arg(hour, e, quoted(m.captured(1)), quoted(QLocale().amText().toUpper()),
                                  quoted(QLocale().pmText().toUpper()));
    return QStringLiteral("%1 || CASE WHEN strftime('%H:%M:%S', %2) = '00:00:00' THEN '' ELSE ' ' || %3 END")
        .arg(date, e, time);
}

// One transaction building the same work table as the fill: delete, one
// INSERT ... SELECT with the main site and the four category texts, the
// read-back and the two counts.
QString referenceScript(QString *error)
{
    const QString expiry = expiryTextSql(QStringLiteral("Expires"), error);
    if (expiry.isEmpty())
        return {};
    const auto bound = [](int days) {
        return quoted(stamp(QDateTime(today.addDays(days), QTime(0, 0))));
    };
    // The program's own selection: its filter line with the bounds written in.
    QString where = ReminderSql().line(3);
    for (const auto &[name, days] : {std::pair{"today", 0},
                                     {"day1", 1},
                                     {"day30", 30},
                                     {"day31", 31},
                                     {"day60", 60},
                                     {"day61", 61},
                                     {"day90", 90}})
        where.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QLatin1String(name))), bound(days));
    const QString category = QStringLiteral("group_concat(CASE WHEN %1 THEN Line END, '')");
    QString sql = QStringLiteral(
        ".output /dev/null\n"
        "BEGIN IMMEDIATE;\n"
        "DELETE FROM output_source;\n"
        "INSERT INTO output_source (MedicNum, FIRSTNAME, FullName, ADDRESS, CITY, STATE, ZIP, email, Site, SiteName, "
        "SiteAddress, SiteCity, SiteState, SiteZip, SupervisorFirst, SupervisorName, Supervisoremail, certOD, cert30, "
        "cert60, cert90)\n"
        "WITH due AS (SELECT MedicXCert.MedicNum AS MedicNum, Medics.FIRSTNAME AS FIRSTNAME, Medics.Middle AS Middle, "
        "Medics.LASTNAME AS LASTNAME, Medics.ADDRESS AS ADDRESS, Medics.CITY AS CITY, Medics.STATE AS STATE, "
        "Medics.ZIP AS ZIP, Medics.email AS email, "
        "julianday(MedicXCert.Expires) - julianday(%1) AS Days, "
        "Certs.CertName || char(9, 9) || %2 || char(13, 10) AS Line\n"
        "  FROM Medics INNER JOIN (Certs INNER JOIN MedicXCert ON Certs.CertID = MedicXCert.CertID) "
        "ON Medics.MedicNum = MedicXCert.MedicNum\n"
        "  %3\n"
        "  ORDER BY MedicXCert.MedicNum, Certs.CertName),\n"
        "main AS (SELECT * FROM (SELECT MedicXSite.MedicNum AS MedicNum, Sites.Site, Sites.SiteName, "
        "Sites.SupervisorFirst, Sites.SupervisorLast, Sites.SiteAddress, Sites.SiteCity, Sites.SiteState, "
        "Sites.SiteZip, Sites.email, row_number() OVER (PARTITION BY MedicXSite.MedicNum ORDER BY Sites.SiteID) AS n "
        "FROM Sites INNER JOIN MedicXSite ON Sites.SiteID = MedicXSite.SiteID WHERE MedicXSite.main = 1) "
        "WHERE n = 1)\n"
        "SELECT due.MedicNum, nullif(due.FIRSTNAME, ''), "
        "nullif(coalesce(due.FIRSTNAME, '') || coalesce(' ' || due.Middle, '') || ' ' || coalesce(due.LASTNAME, ''), "
        "''), nullif(due.ADDRESS, ''), nullif(due.CITY, ''), nullif(due.STATE, ''), nullif(due.ZIP, ''), "
        "nullif(due.email, ''), nullif(main.Site, ''), nullif(main.SiteName, ''), nullif(main.SiteAddress, ''), "
        "nullif(main.SiteCity, ''), nullif(main.SiteState, ''), nullif(main.SiteZip, ''), "
        "nullif(main.SupervisorFirst, ''), nullif(main.SupervisorLast, ''), nullif(main.email, ''), "
        "%4, %5, %6, %7\n"
        "  FROM due LEFT JOIN main ON main.MedicNum = due.MedicNum\n"
        "  GROUP BY due.MedicNum ORDER BY due.MedicNum;\n"
        "SELECT * FROM output_source ORDER BY MedicNum;\n"
        "SELECT COUNT(*) FROM output_source WHERE (email IS NULL) OR (supervisoremail IS NULL);\n"
        "SELECT COUNT(*) FROM output_source WHERE (email IS NOT NULL) AND (supervisoremail IS NOT NULL);\n"
        "COMMIT;\n");
    return sql.arg(bound(0), expiry, where, category.arg(QStringLiteral("Days <= 0")),
                   category.arg(QStringLiteral("Days >= 1 AND Days <= 30")),
                   category.arg(QStringLiteral("Days >= 31 AND Days <= 60")),
                   category.arg(QStringLiteral("Days >= 61 AND Days <= 90")));
}

bool runReference(const Database &db, const QString &script, QString *error)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        *error = QStringLiteral("no sqlite3 tool");
        return false;
    }
    QProcess tool;
    tool.start(sqlite3, {QStringLiteral("-bail"), db.file()});
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("sqlite3: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}

// The work table in insert order, every column of its definition with its type.
QStringList dump(const QSqlDatabase &connection)
{
    QStringList parts;
    for (const ColumnDef &column : Schema::table(QStringLiteral("output_source"))->columns)
        parts << QStringLiteral("quote(%1)").arg(column.name);
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || "))
           + QStringLiteral(" FROM output_source ORDER BY rowid"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// The program's fill and the reference give the same work table; checked once a database.
bool check(Database &db, const QString &script, QString *error)
{
    if (db.checked)
        return true;
    OutputSource output(db.dm->ADOConnection());
    if (!output.fillOutputSource(ReminderSql(), today)) {
        *error = output.lastError().description;
        return false;
    }
    const QStringList program = dump(db.dm->ADOConnection());
    if (!runReference(db, script, error))
        return false;
    const QStringList reference = dump(db.dm->ADOConnection());
    if (program.isEmpty() || program.size() != output.rowCount()) {
        *error = QStringLiteral("the program's fill left %1 rows, read back %2")
                     .arg(program.size())
                     .arg(output.rowCount());
        return false;
    }
    for (qsizetype i = 0; i < qMax(program.size(), reference.size()); ++i)
        if (program.value(i) != reference.value(i)) {
            *error = QStringLiteral("work tables differ at row %1 (%2 / %3 rows):\nprogram:   %4\nreference: %5")
                         .arg(i + 1)
                         .arg(program.size())
                         .arg(reference.size())
                         .arg(program.value(i), reference.value(i));
            return false;
        }
    db.checked = true;
    return true;
}

// Each iteration runs the program's fill and the reference in turn; the time
// is the program's, "ratio" is program / reference over the same iterations.
void BM_Fill(benchmark::State &state, Database &(*source)())
{
    Database &db = source();
    QString error;
    const QString script = db.dm ? referenceScript(&error) : QString();
    if (!db.dm || script.isEmpty() || !check(db, script, &error)) {
        std::fprintf(stderr, "bench_fill: %s\n", qPrintable(db.dm ? error : db.error));
        state.SkipWithError(qPrintable(db.dm ? error : db.error));
        return;
    }
    OutputSource output(db.dm->ADOConnection());
    double programSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!output.fillOutputSource(ReminderSql(), today)) {
            state.SkipWithError(qPrintable(output.lastError().description));
            return;
        }
        const double fill = timer.nsecsElapsed() / 1e9;
        timer.restart();
        if (!runReference(db, script, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        referenceSeconds += timer.nsecsElapsed() / 1e9;
        programSeconds += fill;
        state.SetIterationTime(fill);
    }
    state.counters["medics"] = benchMedicCount();
    state.counters["rows"] = double(output.rowCount());
    state.counters["letterRows"] = double(output.countOutputSource(OutputSource::Split::Letters));
    state.counters["reference_ms"] = benchmark::Counter(referenceSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = programSeconds / referenceSeconds;
}
BENCHMARK_CAPTURE(BM_Fill, generated, &database)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Fill, sample, &sampleDatabase)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The category texts carry the short date format of en_US, M/d/yyyy.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--reference-script") || mode == QLatin1String("--fill-once")
        || mode == QLatin1String("--check")) {
        Database &db = sampleDatabase();
        QString error;
        const QString script = db.dm ? referenceScript(&error) : QString();
        bool ok = !script.isEmpty();
        if (ok && mode == QLatin1String("--reference-script"))
            std::fputs(script.toUtf8().constData(), stdout);
        if (ok && mode == QLatin1String("--check"))
            ok = check(db, script, &error);
        if (ok && mode == QLatin1String("--fill-once")) {
            OutputSource output(db.dm->ADOConnection());
            ok = output.fillOutputSource(ReminderSql(), today);
            error = output.lastError().description;
        }
        if (!ok)
            std::fprintf(stderr, "bench_fill: %s\n", qPrintable(db.dm ? error : db.error));
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
