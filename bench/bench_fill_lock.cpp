// How long a save from a second copy waits while a reminder fill runs: one
// thread fills output_source over and over on its own connection, another
// saves medic records through a data set on its own connection, timing each
// read of the record and its post(). A measuring program, not a Google
// Benchmark: the number that matters is the worst wait, not a loop's mean.
//
//   bench_fill_lock --medics 10000 [--rounds 5] [--trace]
//   bench_fill_lock --folder DIR --key KEY   (an existing medic.mdb/medic.mdw)
// A sample is made with vantrel-sample beside this program, in a temporary
// folder, with expiry dates around the day the fills run on.
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderSql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// One save as the user meets it: the record read again, changed and posted.
struct Save
{
    qint64 startMs = 0;
    qint64 readMs = 0;
    qint64 postMs = 0;
    bool ok = false;
    bool duringFill = false;
};

struct Fill
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool ok = false;
};

qint64 percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1) + 0.5)];
}

int fail(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption medicsOption(QStringLiteral("medics"), QStringLiteral("Sample size."), QStringLiteral("n"),
                                          QStringLiteral("10000"));
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Existing database folder."),
                                          QStringLiteral("dir"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Workgroup key."), QStringLiteral("key"),
                                       QStringLiteral("bench-fill-lock"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Fills to run."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption traceOption(QStringLiteral("trace"), QStringLiteral("List every fill and save."));
    parser.addOptions({medicsOption, folderOption, keyOption, roundsOption, traceOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    // ./dev bench hands every benchmark the same options: those of the others are ignored.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(helpOption))
        parser.showHelp();

    const QDate today(2026, 3, 10);
    const QString key = parser.value(keyOption);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    QTemporaryDir temp;
    QString folder = parser.value(folderOption);
    if (folder.isEmpty()) {
        folder = temp.path();
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"),
                                                            {QCoreApplication::applicationDirPath()});
        if (tool.isEmpty())
            return fail(QStringLiteral("vantrel-sample is not built beside this program"));
        QProcess sample;
        sample.start(tool, {QStringLiteral("--out"), folder, QStringLiteral("--medics"), parser.value(medicsOption),
                            QStringLiteral("--today"), today.toString(Qt::ISODate), QStringLiteral("--key"), key});
        if (!sample.waitForFinished(-1) || sample.exitCode() != 0)
            return fail(QString::fromLocal8Bit(sample.readAllStandardError()));
    }
    const auto [user, password] = TDM::workgroupLogin(key);

    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> filling{false};
    std::atomic<bool> done{false};
    std::atomic<bool> saverReady{false};
    std::vector<Fill> fills;
    std::vector<Save> saves;
    int outputRows = 0;
    QString error;
    QString lastSaveError;

    std::thread saver([&, user = user, password = password] {
        TDM dm;
        if (!dm.open(user, password, folder)) {
            error = dm.openError();
            saverReady = true;
            done = true;
            return;
        }
        QStringList numbers;
        {
            QSqlQuery q(dm.ADOConnection());
            q.exec(QStringLiteral("SELECT MedicNum FROM Medics ORDER BY MedicNum LIMIT 500"));
            while (q.next())
                numbers << q.value(0).toString();
        }
        DataSet medic(dm.ADOConnection());
        medic.setSql(QStringLiteral("SELECT * FROM Medics WHERE MedicNum = :n"));
        medic.setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
        saverReady = true;
        for (qsizetype i = 0; !done && !numbers.isEmpty(); ++i) {
            Save s;
            s.duringFill = filling;
            s.startMs = clock.elapsed();
            QElapsedTimer wait;
            wait.start();
            medic.close();
            medic.setParam(QStringLiteral("n"), numbers.at(i % numbers.size()));
            const bool read = medic.open() && !medic.isEmpty();
            s.readMs = wait.restart();
            if (read && medic.edit()) {
                medic.fieldByName(QStringLiteral("CITY")).setValue(QStringLiteral("Saved %1").arg(i));
                s.ok = medic.post();
                s.postMs = wait.elapsed();
                if (!s.ok)
                    medic.cancel();
            }
            if (!s.ok)
                lastSaveError = medic.lastError().description;
            s.duringFill = s.duringFill || filling;
            saves.push_back(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::thread filler([&, user = user, password = password] {
        while (!saverReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TDM dm;
        if (!dm.open(user, password, folder)) {
            error = dm.openError();
            done = true;
            return;
        }
        OutputSource output(dm.ADOConnection());
        // Saves alone first, for the wait with no fill running.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int r = 0; r < rounds; ++r) {
            Fill f;
            f.startMs = clock.elapsed();
            filling = true;
            f.ok = output.fillOutputSource(ReminderSql(), today);
            filling = false;
            f.endMs = clock.elapsed();
            if (!f.ok)
                error = output.lastError().description;
            outputRows = int(output.rowCount());
            fills.push_back(f);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        done = true;
    });
    filler.join();
    saver.join();
    if (!error.isEmpty())
        return fail(error);

    std::vector<qint64> fillTimes, during, duringRead, duringPost, alone;
    for (const Fill &f : fills)
        fillTimes.push_back(f.endMs - f.startMs);
    int failed = 0;
    for (const Save &s : saves) {
        failed += s.ok ? 0 : 1;
        if (s.duringFill) {
            during.push_back(s.readMs + s.postMs);
            duringRead.push_back(s.readMs);
            duringPost.push_back(s.postMs);
        } else {
            alone.push_back(s.readMs + s.postMs);
        }
    }
    QTextStream out(stdout);
    if (parser.isSet(traceOption)) {
        for (const Fill &f : fills)
            out << "fill " << f.startMs << ".." << f.endMs << "\n";
        for (const Save &s : saves)
            if (s.duringFill)
                out << "save " << s.startMs << " read " << s.readMs << " post " << s.postMs << " ok " << s.ok << "\n";
    }
    out << (parser.isSet(folderOption) ? folder : QStringLiteral("sample of %1 medics").arg(parser.value(medicsOption)))
        << ", " << outputRows << " output_source rows, " << fills.size() << " fills\n";
    out << "fill ms: median " << percentile(fillTimes, 0.5) << ", max " << percentile(fillTimes, 1.0) << "\n";
    out << "save ms during a fill (" << during.size() << " saves): median " << percentile(during, 0.5) << ", p95 "
        << percentile(during, 0.95) << ", max " << percentile(during, 1.0) << " (read max "
        << percentile(duringRead, 1.0) << ", post max " << percentile(duringPost, 1.0) << ")\n";
    out << "save ms with no fill (" << alone.size() << " saves): median " << percentile(alone, 0.5) << ", max "
        << percentile(alone, 1.0) << "\n";
    out << "failed saves: " << failed;
    if (failed)
        out << " (" << lastSaveError << ")";
    out << Qt::endl;
    return 0;
}
