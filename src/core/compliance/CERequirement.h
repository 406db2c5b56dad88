#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Hours are kept in tenths of an hour throughout: the registry's presets have
// halves, and sums of whole tenths never round.
namespace CEHours {
// "60", "12.5"
QString text(int tenths);
// "12.5" or "12,5" → 125; false when the text is not a number of hours with at most one decimal.
bool parse(const QString &text, int *tenths);
} // namespace CEHours

// One part of a requirement: hours that must come from the part's categories.
struct CEPart
{
    QString name;
    int tenths = 0;
    QList<int> categoryIds;

    bool operator==(const CEPart &) const = default;
};

// The continuing education a certification type asks for in one renewal cycle.
struct CERequirement
{
    int certId = 0;
    int totalTenths = 0;
    QList<CEPart> parts;
    // CategoryID → the most hours of that category counted towards the total.
    QHash<int, int> caps;

    bool operator==(const CERequirement &) const = default;
};

// The national registry's continued-competency model, to start a requirement
// from: parts named "National", "Local", "Individual", no categories mapped.
struct CEPreset
{
    QString name;
    int totalTenths = 0;
    QList<CEPart> parts;
    int cycleYears = 2;

    static const QList<CEPreset> &all();
};
