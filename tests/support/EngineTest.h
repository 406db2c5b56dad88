#pragma once

#include "TestDatabase.h"

#include <QTest>

Q_DECLARE_METATYPE(TestDatabase::Engine)

// Runs every test function of a class once per engine through Qt Test's global
// data, so a test function needs no engine table of its own:
//
//     void initTestCase_data() { EngineTest::addRows(); }
//     void init() { SKIP_UNAVAILABLE_ENGINE(); }
//
// A test function with its own _data table then runs its rows on each engine.
namespace EngineTest {

// The global column "engine" with the rows "SQLite" and "PostgreSQL".
void addRows();
// The engine of the global row that runs now.
TestDatabase::Engine engine();
inline bool isPostgres()
{
    return engine() == TestDatabase::Engine::PostgreSQL;
}

// Reasons for skipping the PostgreSQL row of a function that runs on SQLite only.
inline constexpr char engineIndependent[] = "Engine-independent: checked on SQLite";
inline constexpr char noDatabase[] = "Engine-independent: touches no database";

} // namespace EngineTest

// First in init(): the PostgreSQL row skips while VANTREL_TEST_PG names no server.
#define SKIP_UNAVAILABLE_ENGINE()                                                                                      \
    do {                                                                                                               \
        if (EngineTest::isPostgres() && !TestDatabase::postgresAvailable())                                            \
            QSKIP("VANTREL_TEST_PG is not set");                                                                       \
    } while (false)
