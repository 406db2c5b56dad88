#pragma once

#include "core/compliance/CERequirement.h"

#include <QDate>
#include <QList>
#include <QString>

// One CEU record as the count needs it; categoryId 0 when it has none.
struct CEUEntry
{
    int categoryId = 0;
    int hours = 0;
    QDate completed;
};

// The days whose CEU hours count towards a certification's renewal, both ends included.
struct CEWindow
{
    QDate from;
    QDate to;

    // From `expires` less the type's cycle (29 February less a year is 28
    // February) up to `expires`; a later `lastRecert` starts it instead.
    static CEWindow of(const QDate &expires, int cycleYears, const QDate &lastRecert = QDate());
    bool contains(const QDate &day) const { return day.isValid() && day >= from && day <= to; }
};

struct CEPartProgress
{
    QString name;
    int doneTenths = 0;
    int requiredTenths = 0;

    int missingTenths() const { return std::max(0, requiredTenths - doneTenths); }
};

// A certification's hours inside its window against its requirement.
struct CEProgress
{
    CEWindow window;
    int doneTenths = 0;
    int requiredTenths = 0;
    QList<CEPartProgress> parts;

    // The records inside `window`, each category's hours up to its cap; a part
    // counts its own categories, the total every record (also those in no
    // part or with no category).
    static CEProgress count(const CERequirement &requirement, const CEWindow &window, const QList<CEUEntry> &ceus);

    int missingTenths() const { return std::max(0, requiredTenths - doneTenths); }
    bool met() const;
    // "EMT-P: 42 of 60 h — National 25/30, Local 10/15, Individual 7/15"
    QString text(const QString &certName) const;
    // What is still missing: "18 h — National 5, Local 5, Individual 8"; empty when met.
    QString missingText() const;
};
