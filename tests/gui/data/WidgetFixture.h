#pragma once

#include "core/data/DataSet.h"
#include "core/data/SchemaBuilder.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using Engine = TestDatabase::Engine;

namespace WidgetFixture {

// The program's tables with `count` certification types named C01, C02, ...
inline std::unique_ptr<TestDatabase> database(Engine engine, int certs = 10)
{
    auto tdb = std::make_unique<TestDatabase>(engine);
    if (!tdb->isOpen())
        return nullptr;
    QString error;
    if (!SchemaBuilder::create(tdb->db(), &error)) {
        qWarning("schema: %s", qPrintable(error));
        return nullptr;
    }
    for (int i = 1; i <= certs; ++i) {
        QSqlQuery q(tdb->db());
        q.prepare(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Certification %1").arg(i));
        q.addBindValue(i % 3 + 1);
        q.addBindValue(i % 2 == 0);
        if (!q.exec())
            return nullptr;
    }
    return tdb;
}

inline std::unique_ptr<DataSet> certs(TestDatabase &tdb)
{
    auto ds = std::make_unique<DataSet>(tdb.db());
    ds->setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    ds->open();
    return ds;
}

inline QVariant scalar(TestDatabase &tdb, const QString &sql)
{
    QSqlQuery q(tdb.db());
    if (!q.exec(sql) || !q.next())
        return QVariant(QStringLiteral("<no row>"));
    return q.value(0);
}

} // namespace WidgetFixture
