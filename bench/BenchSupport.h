#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The numbers of the sample medics: M00000, M00001, ...
inline QString medicNumber(int i)
{
    return QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A SQLite file that lasts as long as the program, opened as `connection`;
// `fill` builds its tables on the first call only.
template<typename Fill> QSqlDatabase scratchDatabase(const QString &connection, Fill fill)
{
    if (QSqlDatabase::contains(connection))
        return QSqlDatabase::database(connection);
    static QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(dir.filePath(connection + QStringLiteral(".mdb")));
    db.open();
    fill(db);
    return db;
}

// Runs the benchmarks named on the command line inside a Qt application of type App.
template<typename App> int runBenchmarks(int argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
