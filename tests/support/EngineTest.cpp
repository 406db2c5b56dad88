#include "EngineTest.h"

namespace EngineTest {

void addRows()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::newRow("SQLite") << TestDatabase::Engine::SQLite;
    QTest::newRow("PostgreSQL") << TestDatabase::Engine::PostgreSQL;
}

TestDatabase::Engine engine()
{
    QFETCH_GLOBAL(TestDatabase::Engine, engine);
    return engine;
}

} // namespace EngineTest
