// The certificate export of 10,000 medics with 10 included certifications and
// both boxes ticked, against the sqlite3 command-line tool writing the same CSV
// from one query on the same file; and the certification report laid out for
// the same medics.
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/reports/CertificateExport.h"
#include "core/reports/ReportSql.h"
#include "core/reports/TfrmRptMedics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <memory>

namespace {

const QDate today(2026, 3, 10);
constexpr int medicCount = 10000;
constexpr int certCount = 10;

struct Database
{
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    QString error;
    QString file() const { return dir.filePath(TDM::databaseFileName()); }
};

QString certName(int c)
{
    return QStringLiteral("CERT-%1").arg(c, 2, 10, QLatin1Char('0'));
}

QStringList certNames()
{
    QStringList names;
    for (int c = 0; c < certCount; ++c)
        names.append(certName(c));
    return names;
}

QVariant stamp(const QDateTime &at)
{
    return at.toString(Dialect::dateTimeFormat());
}

// Every medic on a site, with most of the ten certifications; some values hold
// commas, double quotes, non-ASCII letters, empty fields and times of day, so
// the comparison covers the quoting and date rules.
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
        for (int i = 0; i < certCount; ++i) {
            q.prepare(
                QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES (?, ?, 2, ?)"));
            q.addBindValue(certName(i));
            q.addBindValue(certName(i) + QStringLiteral(" full"));
            q.addBindValue(i % 3 == 0);
            q.exec();
        }
        for (int s = 1; s <= 20; ++s) {
            q.prepare(QStringLiteral("INSERT INTO Sites (Site, SiteName) VALUES (?, ?)"));
            q.addBindValue(QStringLiteral("S%1").arg(s));
            q.addBindValue(QStringLiteral("Station %1").arg(s));
            q.exec();
        }
        QSqlQuery medic(c), site(c), cert(c);
        medic.prepare(QStringLiteral(
            "INSERT INTO Medics (MedicNum, LASTNAME, Middle, FIRSTNAME, ADDRESS, CITY, STATE, ZIP, Homephone, "
            "WorkPhone, CellPhone, PagerNum, email, DOB, Status, SSN4, HireDate, ReleaseDate, InitialCertDate) "
            "VALUES (?, ?, ?, 'Ann', ?, 'Springfield', 'IL', '62701', '(217) 555-0100', ?, NULL, '', ?, ?, ?, ?, ?, "
            "NULL, ?)"));
        site.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, 1)"));
        cert.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires, CertNum) "
                                    "VALUES (?, ?, 0, ?, ?, ?)"));
        for (int m = 0; m < medicCount; ++m) {
            const QString number = medicNumber(m);
            medic.addBindValue(number);
            medic.addBindValue(m % 7 == 0 ? QStringLiteral("Adams, \"Jr\" %1").arg(m)
                                          : QStringLiteral("Zoë %1").arg(m));
            medic.addBindValue(m % 2 ? QVariant(QStringLiteral("B")) : QVariant());
            medic.addBindValue(QStringLiteral("%1 Elm St, Apt \"%2\"").arg(m).arg(m % 9));
            medic.addBindValue(QStringLiteral("(217) 555-%1").arg(m % 10000, 4, 10, QLatin1Char('0')));
            medic.addBindValue(m % 4 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            medic.addBindValue(stamp(QDateTime(QDate(1960, 1, 1).addDays(m), QTime(0, 0))));
            medic.addBindValue(m % 3 == 0 ? QVariant() : QVariant(m % 3));
            medic.addBindValue(QStringLiteral("%1").arg(m % 10000, 4, 10, QLatin1Char('0')));
            medic.addBindValue(stamp(QDateTime(QDate(2000, 1, 1).addDays(m % 5000), QTime(0, 0))));
            medic.addBindValue(m % 5 ? QVariant() : stamp(QDateTime(QDate(2010, 6, 1), QTime(m % 24, 7, 9))));
            medic.exec();
            site.addBindValue(number);
            site.addBindValue(m % 20 + 1);
            site.exec();
            for (int i = 0; i < certCount; ++i) {
                if ((m + i) % 8 == 0)
                    continue;
                const QDate expires = today.addDays((m * 7 + i * 31) % 900 - 300);
                cert.addBindValue(number);
                cert.addBindValue(i + 1);
                cert.addBindValue(stamp(QDateTime(expires.addYears(-2), QTime(0, 0))));
                cert.addBindValue(stamp(QDateTime(expires, QTime(0, 0))));
                cert.addBindValue((m + i) % 5 ? QVariant(QStringLiteral("N\"%1-%2").arg(m).arg(i)) : QVariant());
                cert.exec();
            }
        }
        q.exec(QStringLiteral("COMMIT"));
        return d;
    }();
    return db;
}

// sqlite3's text for one value of the export: quoted, inner quotes doubled.
QString quotedSql(const QString &expression)
{
    return QStringLiteral("'\"' || replace(ifnull(%1, ''), '\"', '\"\"') || '\"'").arg(expression);
}

// The export's date text: M/d/yyyy, and h:mm:ss AM/PM when there is a time of day.
QString dateSql(const QString &e)
{
    const QString hour = QStringLiteral("CAST(strftime('%H', %1) AS INTEGER)").arg(e);
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '' ELSE CAST(strftime('%m', %1) AS INTEGER) || '/' || "
                          "CAST(strftime('%d', %1) AS INTEGER) || '/' || strftime('%Y', %1) || CASE WHEN "
                          "time(%1) = '00:00:00' THEN '' ELSE ' ' || ((%2 + 11) % 12 + 1) || strftime(':%M:%S', %1) "
                          "|| CASE WHEN %2 < 12 THEN ' AM' ELSE ' PM' END END END")
        .arg(e, hour);
}

// The whole file from the sqlite3 tool: the header, then one query that joins
// each included certification in by its name.
QString sqlite3Script(const QString &out, QString header)
{
    static const QStringList dates{QStringLiteral("DOB"), QStringLiteral("HireDate"), QStringLiteral("ReleaseDate"),
                                   QStringLiteral("InitialCertDate")};
    QStringList values;
    for (const QString &f : CertificateExport::fieldNames()) {
        if (f == QLatin1String("theStatus"))
            values.append(QStringLiteral("CASE WHEN Medics.Status = 1 THEN '\"Full Time\"' ELSE '\"Per Diem\"' END"));
        else if (dates.contains(f))
            values.append(quotedSql(dateSql(QStringLiteral("Medics.") + f)));
        else
            values.append(quotedSql(QStringLiteral("Medics.") + f));
    }
    QString joins;
    const QStringList certs = certNames();
    for (int i = 0; i < certs.size(); ++i) {
        const QString x = QStringLiteral("x%1").arg(i);
        values.append(quotedSql(dateSql(x + QStringLiteral(".Expires"))));
        values.append(quotedSql(x + QStringLiteral(".CertNum")));
        joins += QStringLiteral(" LEFT JOIN MedicXCert %1 ON %1.MedicNum = Medics.MedicNum AND %1.CertID = "
                                "(SELECT CertID FROM Certs WHERE CertName = '%2')")
                     .arg(x, certs[i]);
    }
    return QStringLiteral(".mode list\n.separator \",\" \"\\r\\n\"\n.headers off\n.output %1\n"
                          "SELECT '%2';\nSELECT %3 FROM Medics%4;\n")
        .arg(out, header.replace(QLatin1Char('\''), QStringLiteral("''")), values.join(QStringLiteral(" || ',' || ")),
             joins);
}

CertificateExport exporter(const Database &db)
{
    CertificateExport e(db.dm->ADOConnection());
    e.setFields(CertificateExport::fieldNames());
    e.setCertifications(certNames());
    e.setExpires(true);
    e.setCertNum(true);
    return e;
}

bool runSqlite3(const QString &tool, const QString &file, const QString &script, QString *error)
{
    QProcess p;
    p.start(tool, {QStringLiteral("-readonly"), file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the two files first differ, for the error message.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < qMax(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i), y = lb.value(i);
        if (x != y)
            return QStringLiteral("line %1: export [%2] sqlite3 [%3]")
                .arg(i + 1)
                .arg(QString::fromUtf8(x), QString::fromUtf8(y));
    }
    return QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
}

// Each iteration writes the file both ways; the iteration time is the export's,
// the counters give both and their ratio. The files are compared first.
void BM_ExportAgainstSqlite3(benchmark::State &state)
{
    Database &db = database();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!db.dm || tool.isEmpty()) {
        state.SkipWithError(db.dm ? "no sqlite3 tool" : qPrintable(db.error));
        return;
    }
    CertificateExport e = exporter(db);
    const QString ours = db.dir.filePath(QStringLiteral("export.csv"));
    const QString theirs = db.dir.filePath(QStringLiteral("sqlite3.csv"));
    const QString script = sqlite3Script(theirs, e.headerLine());
    QString error;
    if (e.write(ours) != CertificateExport::Result::Written || !runSqlite3(tool, db.file(), script, &error)) {
        state.SkipWithError(qPrintable(e.errorText() + error));
        return;
    }
    const QByteArray a = readAll(ours), b = readAll(theirs);
    if (a != b) {
        state.SkipWithError(qPrintable(QStringLiteral("the files differ, ") + firstDifference(a, b)));
        return;
    }
    double exportSeconds = 0, toolSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (e.write(ours) != CertificateExport::Result::Written) {
            state.SkipWithError(qPrintable(e.errorText()));
            return;
        }
        const double spent = double(timer.nsecsElapsed()) / 1e9;
        exportSeconds += spent;
        state.SetIterationTime(spent);
        timer.restart();
        if (!runSqlite3(tool, db.file(), script, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        toolSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["export_ms"] = exportSeconds * 1000 / n;
    state.counters["sqlite3_ms"] = toolSeconds * 1000 / n;
    state.counters["ratio"] = exportSeconds / toolSeconds;
    state.counters["bytes"] = double(a.size());
}
BENCHMARK(BM_ExportAgainstSqlite3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// The certification report's rows for everyone, read once; the layout is timed.
void BM_CertificationReportLayout(benchmark::State &state)
{
    Database &db = database();
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    const ReportSql::Where where = ReportSql::build(ReportSql::Criteria{});
    VariantRows rows;
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!ReportSql::load(db.dm->ADOConnection(), ReportSql::reportQuery(where.text), ReportSql::bindings(where, today),
                         &rows, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    state.counters["query_ms"] = double(timer.elapsed());
    TfrmRptMedics report;
    int pages = 0;
    for (auto _ : state)
        pages = report.layout(rows, QDateTime(today, QTime(9, 0))).pageCount();
    state.counters["rows"] = double(rows.rowCount());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CertificationReportLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The export writes dates in the short date format; the reference spells out M/d/yyyy.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return runBenchmarks<QGuiApplication>(argc, argv);
}
