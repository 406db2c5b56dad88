#include "core/compliance/CEProgress.h"

#include <QHash>
#include <QStringList>

CEWindow CEWindow::of(const QDate &expires, int cycleYears, const QDate &lastRecert)
{
    CEWindow window{expires.addYears(-cycleYears), expires};
    if (lastRecert.isValid() && lastRecert > window.from)
        window.from = lastRecert;
    return window;
}

CEProgress CEProgress::count(const CERequirement &requirement, const CEWindow &window, const QList<CEUEntry> &ceus)
{
    QHash<int, int> byCategory; // tenths, before caps
    for (const CEUEntry &ceu : ceus)
        if (window.contains(ceu.completed))
            byCategory[ceu.categoryId] += ceu.hours * 10;
    const auto counted = [&](int category) {
        const int raw = byCategory.value(category);
        const auto cap = requirement.caps.constFind(category);
        return cap == requirement.caps.constEnd() ? raw : std::min(raw, *cap);
    };
    CEProgress progress;
    progress.window = window;
    progress.requiredTenths = requirement.totalTenths;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        progress.doneTenths += counted(it.key());
    for (const CEPart &part : requirement.parts) {
        CEPartProgress p{part.name, 0, part.tenths};
        for (int category : part.categoryIds)
            p.doneTenths += counted(category);
        progress.parts.append(p);
    }
    return progress;
}

bool CEProgress::met() const
{
    if (missingTenths() > 0)
        return false;
    for (const CEPartProgress &part : parts)
        if (part.missingTenths() > 0)
            return false;
    return true;
}

QString CEProgress::text(const QString &certName) const
{
    QString line
        = QStringLiteral("%1: %2 of %3 h").arg(certName, CEHours::text(doneTenths), CEHours::text(requiredTenths));
    QStringList shown;
    for (const CEPartProgress &part : parts)
        shown << QStringLiteral("%1 %2/%3")
                     .arg(part.name, CEHours::text(part.doneTenths), CEHours::text(part.requiredTenths));
    if (!shown.isEmpty())
        line += QStringLiteral(" \u2014 ") + shown.join(QStringLiteral(", "));
    return line;
}

QString CEProgress::missingText() const
{
    if (met())
        return QString();
    QString text = QStringLiteral("%1 h").arg(CEHours::text(missingTenths()));
    QStringList short_;
    for (const CEPartProgress &part : parts)
        if (part.missingTenths() > 0)
            short_ << QStringLiteral("%1 %2").arg(part.name, CEHours::text(part.missingTenths()));
    if (!short_.isEmpty())
        text += QStringLiteral(" \u2014 ") + short_.join(QStringLiteral(", "));
    return text;
}
