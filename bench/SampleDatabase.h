#pragma once

#include "core/data/TDM.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <memory>

// The demonstration file of vantrel-sample (built beside the benchmark) with
// VANTREL_BENCH_MEDICS medics, the expiry dates spread around `today`, opened
// once for the program's life. VANTREL_BENCH_SAMPLE_DIR keeps the file between
// runs (a file already there is used as it is).
struct SampleDatabase
{
    QTemporaryDir temporary;
    QString dir;
    std::unique_ptr<TDM> dm;
    QString error;

    QString file() const { return QDir(dir).filePath(TDM::databaseFileName()); }

    static QString key() { return QStringLiteral("bench-workgroup-key"); }

    static SampleDatabase &get(const QDate &today)
    {
        static SampleDatabase db(today);
        return db;
    }

private:
    explicit SampleDatabase(const QDate &today)
    {
        dir = qEnvironmentVariable("VANTREL_BENCH_SAMPLE_DIR", temporary.path());
        if (!QFileInfo::exists(file())) {
            const QString tool = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"),
                                                                {QCoreApplication::applicationDirPath()});
            if (tool.isEmpty()) {
                error = QStringLiteral("vantrel-sample is not built beside the benchmark");
                return;
            }
            QProcess sample;
            sample.start(tool,
                         {QStringLiteral("--out"), dir, QStringLiteral("--medics"), QString::number(benchMedicCount()),
                          QStringLiteral("--today"), today.toString(Qt::ISODate), QStringLiteral("--key"), key()});
            if (!sample.waitForFinished(3600000) || sample.exitCode() != 0) {
                error = QString::fromLocal8Bit(sample.readAllStandardError());
                return;
            }
        }
        const auto [user, password] = TDM::workgroupLogin(key());
        dm = std::make_unique<TDM>();
        if (!dm->open(user, password, dir)) {
            error = dm->openError();
            dm.reset();
        }
    }
};
