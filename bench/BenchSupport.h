#pragma once

#include "core/data/DataSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

// The numbers of the sample medics: M00000, M00001, ...
inline QString medicNumber(int i)
{
    return QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The medic count of the data the benchmarks build: VANTREL_BENCH_MEDICS, 10,000 when unset.
inline int benchMedicCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VANTREL_BENCH_MEDICS", &ok);
    return ok && n > 0 ? n : 10000;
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

// Every value of a plain forward-only run of `sql`, each row one list of
// values: the yardstick a data set's open is checked against and timed by.
inline bool readForwardOnly(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds,
                            QList<QVariantList> *rows, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    const int columns = q.record().count();
    rows->clear();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows->append(row);
    }
    return true;
}

// A plain forward-only run of the data set's own statement and parameters:
// fails with *error unless it gives the open data set's values, row for row.
inline bool sameAsForwardOnly(const DataSet &ds, QList<QVariantList> *rows, QString *error)
{
    QVariantMap binds;
    for (const QString &name : ds.params())
        binds.insert(name, ds.param(name));
    if (!readForwardOnly(ds.database(), ds.sql(), binds, rows, error))
        return false;
    if (rows->size() != ds.recordCount()) {
        *error = QStringLiteral("%1: %2 rows, forward-only %3").arg(ds.sql()).arg(ds.recordCount()).arg(rows->size());
        return false;
    }
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int f = 0; f < ds.fieldCount() && f < rows->at(r).size(); ++f) {
            const QVariant plain = ds.dialect().fromDb(rows->at(r).at(f), ds.field(f).kind());
            if (plain != ds.valueAt(r, f)) {
                *error = QStringLiteral("%1: row %2 field %3: %4 / forward-only %5")
                             .arg(ds.sql())
                             .arg(r + 1)
                             .arg(ds.field(f).name(), ds.valueAt(r, f).toString(), plain.toString());
                return false;
            }
        }
    return true;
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
