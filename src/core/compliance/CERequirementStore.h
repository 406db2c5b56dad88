#pragma once

#include "core/compliance/CERequirement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// Reads and writes the requirements of certification types.
namespace CERequirementStore {

// Every type's requirement by CertID; false with *error when the tables cannot be read.
bool loadAll(const QSqlDatabase &db, QHash<int, CERequirement> *out, QString *error);
// The requirement of one type; *found false when it has none.
bool load(const QSqlDatabase &db, int certId, CERequirement *out, bool *found, QString *error);
// Replaces the type's requirement by `requirement` in one write transaction.
bool save(const QSqlDatabase &db, const CERequirement &requirement, QString *error);
// Every CEU category as (CategoryID, CatName), by name.
bool categories(const QSqlDatabase &db, QList<QPair<int, QString>> *out, QString *error);
// The type has no requirement any more.
bool remove(const QSqlDatabase &db, int certId, QString *error);

} // namespace CERequirementStore
