#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the installer copies from its package into the destination, and when.
class CopyPlan
{
public:
    enum class Rule {
        Replace,  // copied over an existing file
        IfAbsent, // copied only when the destination has no such file
    };
    struct Item
    {
        QString file;
        Rule rule;
    };
    using Step = QList<Item>;

    static constexpr int StepCount = 4;
    // Progress positions: before step 1, and after each step.
    static constexpr int Positions[StepCount + 1] = {10, 50, 60, 90, 100};

    // The four steps in order; on an upgrade the database step is empty.
    static QList<Step> steps(bool upgrade);
    // Every file the package holds besides the installer.
    static QStringList packageFiles();
};
