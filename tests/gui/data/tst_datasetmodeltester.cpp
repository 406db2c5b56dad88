#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DataSetModel.h"

#include "EngineTest.h"
#include "WidgetFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Qt's model tester watches a grid model while its data set is filtered,
// sorted, inserted into, cancelled, deleted from and re-queried: every signal
// the model sends must describe the rows as a view saw them before and sees
// them after, and the model must end up showing the data set's rows.
class TestDataSetModelTester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void stepsKeepTheModelSound_data();
    void stepsKeepTheModelSound();
    void rowChangesAreRowSignals_data();
    void rowChangesAreRowSignals();
    void dataSetGoneLeavesAnEmptyModel();

private:
    // One step by name; false when the data set refused it.
    bool run(const QString &step);
    // The model shows the data set's rows, the edited one with its pending values.
    void compareWithDataSet(const DataSetModel &model) const;

    std::unique_ptr<TestDatabase> m_tdb;
    std::unique_ptr<DataSet> m_certs;
    int m_added = 0;
};

bool TestDataSetModelTester::run(const QString &step)
{
    DataSet &ds = *m_certs;
    auto fill = [&] {
        ++m_added;
        return ds.fieldByName(QStringLiteral("CertName")).setValue(QStringLiteral("N%1").arg(m_added))
               && ds.fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("New %1").arg(m_added))
               && ds.fieldByName(QStringLiteral("RenewalCycle")).setValue(2);
    };
    if (step == QLatin1String("filter")) {
        ds.setFilter([](const DataSet &d) { return d.value(QStringLiteral("Required")).toBool(); });
        ds.setFiltered(true);
        return true;
    }
    if (step == QLatin1String("unfilter")) {
        ds.setFiltered(false);
        return true;
    }
    if (step == QLatin1String("sort")) {
        ds.setSort({{QStringLiteral("CertFull"), Qt::DescendingOrder}});
        return true;
    }
    if (step == QLatin1String("unsort")) {
        ds.setSort({});
        return true;
    }
    if (step == QLatin1String("first"))
        return ds.first();
    if (step == QLatin1String("last"))
        return ds.last();
    if (step == QLatin1String("third"))
        return ds.moveTo(3);
    if (step == QLatin1String("insert"))
        return ds.insert() && fill();
    if (step == QLatin1String("append"))
        return ds.append() && fill();
    if (step == QLatin1String("edit"))
        return ds.edit() && ds.fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("Edited"));
    if (step == QLatin1String("post"))
        return ds.post();
    if (step == QLatin1String("cancel"))
        return ds.cancel();
    if (step == QLatin1String("delete"))
        return ds.remove();
    if (step == QLatin1String("deleteall")) {
        while (!ds.isEmpty())
            if (!ds.remove())
                return false;
        return true;
    }
    if (step == QLatin1String("outside")) // another user's row, seen on the next re-query
        return m_tdb->exec("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('A00', 'Outside', 1)");
    if (step == QLatin1String("requery"))
        return ds.requery();
    if (step == QLatin1String("close")) {
        ds.close();
        return true;
    }
    if (step == QLatin1String("open"))
        return ds.open();
    qWarning("unknown step %s", qPrintable(step));
    return false;
}

void TestDataSetModelTester::compareWithDataSet(const DataSetModel &model) const
{
    QCOMPARE(model.rowCount(), m_certs->isActive() ? m_certs->recordCount() : 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool edited = row == m_certs->recNo() - 1 && m_certs->isEditing();
        for (int column = 0; column < model.columnCount(); ++column) {
            const Field &field = *model.field(column);
            const QVariant expected = edited ? field.value() : m_certs->valueAt(row, field.index());
            QCOMPARE(model.index(row, column).data(Qt::EditRole), expected);
        }
    }
}

void TestDataSetModelTester::stepsKeepTheModelSound_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("filter and back") << "third filter unfilter";
    QTest::newRow("filter, insert, cancel") << "filter insert cancel unfilter";
    QTest::newRow("sort, insert, post") << "sort third insert post unsort";
    QTest::newRow("insert, cancel") << "third insert cancel";
    QTest::newRow("insert on the first row, cancel") << "first insert cancel";
    QTest::newRow("append, cancel") << "append cancel";
    QTest::newRow("insert, post") << "third insert post";
    QTest::newRow("append, post") << "append post";
    QTest::newRow("edit, cancel") << "edit cancel";
    QTest::newRow("edit, post") << "third edit post";
    QTest::newRow("delete first") << "first delete";
    QTest::newRow("delete middle") << "third delete";
    QTest::newRow("delete last") << "last delete";
    QTest::newRow("delete every row, insert, cancel") << "deleteall insert cancel";
    QTest::newRow("delete every row, append, post") << "deleteall append post";
    QTest::newRow("requery sees another user's row") << "third outside requery";
    QTest::newRow("requery posts a pending insert") << "third insert requery";
    QTest::newRow("delete while filtered, requery") << "filter last delete requery unfilter";
    QTest::newRow("close, open") << "third close open";
    QTest::newRow("moves") << "last first third";
}

void TestDataSetModelTester::stepsKeepTheModelSound()
{
    QFETCH(QString, steps);
    m_tdb = WidgetFixture::database(EngineTest::engine(), 6);
    QVERIFY(m_tdb);
    m_certs = WidgetFixture::certs(*m_tdb);
    QVERIFY(m_certs->isActive());
    m_added = 0;
    DataSetModel model(*m_certs);
    model.setColumns({{QStringLiteral("CertName")},
                      {QStringLiteral("CertFull")},
                      {QStringLiteral("RenewalCycle")},
                      {QStringLiteral("Required"), QString(), 0, true}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        QVERIFY2(run(step), qPrintable(step + QStringLiteral(": ") + m_certs->lastError().description));
        // The tester reports through Qt Test and carries on; stop at the step that broke it.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("model tester, during ") + step));
        compareWithDataSet(model);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("rows differ after ") + step));
    }
    // Columns replaced while rows are shown.
    model.setColumns({{QStringLiteral("CertFull")}});
    QCOMPARE(model.columnCount(), 1);
}

void TestDataSetModelTester::rowChangesAreRowSignals_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::newRow("insert") << "third insert" << 1 << 0;
    QTest::newRow("insert, cancel") << "third insert cancel" << 1 << 1;
    QTest::newRow("delete") << "third delete" << 0 << 1;
}

// A view keeps its place and selection through a single row's change: the
// model tells it which row came or went instead of resetting.
void TestDataSetModelTester::rowChangesAreRowSignals()
{
    QFETCH(QString, steps);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    m_tdb = WidgetFixture::database(EngineTest::engine(), 6);
    QVERIFY(m_tdb);
    m_certs = WidgetFixture::certs(*m_tdb);
    m_added = 0;
    DataSetModel model(*m_certs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
    for (const QString &step : steps.split(QLatin1Char(' ')))
        QVERIFY2(run(step), qPrintable(step));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(ins.size(), inserted);
    QCOMPARE(rem.size(), removed);
    if (inserted)
        QCOMPARE(ins.first().at(1).toInt(), 2);
    if (removed)
        QCOMPARE(rem.first().at(1).toInt(), 2);
}

// A grid may outlive the rows it showed: its model then has none, and no
// field of the data set is touched again.
void TestDataSetModelTester::dataSetGoneLeavesAnEmptyModel()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    m_tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(m_tdb);
    m_certs = WidgetFixture::certs(*m_tdb);
    DataSetModel model(*m_certs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.rowCount() == 3 && model.columnCount() > 0);
    m_certs.reset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(model.shownTexts(0).isEmpty());
    model.setColumns({{QStringLiteral("CertName")}});
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.field(0));
}

QTEST_MAIN(TestDataSetModelTester)
#include "tst_datasetmodeltester.moc"
