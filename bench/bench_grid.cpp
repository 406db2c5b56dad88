#include "core/data/DataSet.h"
#include "gui/data/DBGrid.h"

#include <QApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "BenchSupport.h"
#include "QuietBoxes.h"

namespace {

// 10,000 medics in the shape of the real table.
void fillMedics(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE Medics (MedicNum TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, "
                          "LASTNAME TEXT COLLATE NOCASE, FIRSTNAME TEXT, CITY TEXT, DOB TEXT, Status INTEGER)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO Medics VALUES (?, ?, ?, 'Trenton', '1980-02-04 00:00:00', ?)"));
    for (int i = 0; i < 10000; ++i) {
        q.addBindValue(medicNumber(i));
        q.addBindValue(QStringLiteral("Last%1").arg((i * 7919) % 10000));
        q.addBindValue(QStringLiteral("First%1").arg(i));
        q.addBindValue(1 + i % 2);
        q.exec();
    }
    db.commit();
}

QSqlDatabase medics()
{
    return scratchDatabase(QStringLiteral("gridbench"), fillMedics);
}

// The medic list opened and shown in a grid: query, snapshot, model and the first page painted.
void BM_GridOpen(benchmark::State &state)
{
    const QSqlDatabase db = medics();
    const QList<DataSetModel::Column> columns{{QStringLiteral("MedicNum"), QStringLiteral("Id"), 6},
                                              {QStringLiteral("LASTNAME"), QStringLiteral("Last Name"), 12},
                                              {QStringLiteral("FIRSTNAME"), QStringLiteral("First Name"), 12},
                                              {QStringLiteral("DOB"), QStringLiteral("DOB"), 10}};
    QuietBoxes boxes{"bench_grid"};
    for (auto _ : state) {
        DataSet ds(db);
        ds.setSql(QStringLiteral("Select * from Medics order by lastname"));
        ds.setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
        DBGrid grid(boxes);
        grid.setDataSet(&ds, columns);
        grid.resize(600, 400);
        grid.show();
        ds.open();
        QImage canvas(grid.viewport()->size(), QImage::Format_ARGB32);
        grid.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
}
BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond);

// One page down through the grid, painted each time, the way a user scrolls.
void BM_GridPageDown(benchmark::State &state)
{
    DataSet ds(medics());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    ds.open();
    QuietBoxes boxes{"bench_grid"};
    DBGrid grid(boxes);
    grid.setDataSet(&ds, {{QStringLiteral("MedicNum"), QStringLiteral("Id"), 6},
                          {QStringLiteral("LASTNAME"), QStringLiteral("Last Name"), 12},
                          {QStringLiteral("FIRSTNAME"), QStringLiteral("First Name"), 12},
                          {QStringLiteral("CITY"), QStringLiteral("City"), 10},
                          {QStringLiteral("DOB"), QStringLiteral("DOB"), 10}});
    grid.resize(600, 400);
    grid.show();
    QImage canvas(grid.viewport()->size(), QImage::Format_ARGB32);
    const int page = 20;
    int row = 0;
    for (auto _ : state) {
        row = (row + page) % ds.recordCount();
        ds.moveTo(row + 1);
        grid.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
}
BENCHMARK(BM_GridPageDown)->Unit(benchmark::kMicrosecond);

// Every cell of every row read through the model: no database work per row.
void BM_ModelReadAll(benchmark::State &state)
{
    DataSet ds(medics());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    ds.open();
    DataSetModel model(ds);
    for (auto _ : state) {
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.index(r, c).data());
    }
}
BENCHMARK(BM_ModelReadAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}
