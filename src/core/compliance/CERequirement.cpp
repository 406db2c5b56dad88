#include "core/compliance/CERequirement.h"

#include <QRegularExpression>

namespace CEHours {

QString text(int tenths)
{
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QString::number(tenths / 10.0, 'f', 1);
}

bool parse(const QString &text, int *tenths)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,5})(?:[.,](\\d?))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    *tenths = m.captured(1).toInt() * 10 + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
    return true;
}

} // namespace CEHours

const QList<CEPreset> &CEPreset::all()
{
    const auto preset = [](const QString &name, int total, int national, int local, int individual) {
        return CEPreset{name,
                        total,
                        {{QStringLiteral("National"), national, {}},
                         {QStringLiteral("Local"), local, {}},
                         {QStringLiteral("Individual"), individual, {}}},
                        2};
    };
    static const QList<CEPreset> presets{
        preset(QStringLiteral("EMR"), 160, 80, 40, 40),
        preset(QStringLiteral("EMT"), 400, 200, 100, 100),
        preset(QStringLiteral("AEMT"), 500, 250, 125, 125),
        preset(QStringLiteral("Paramedic"), 600, 300, 150, 150),
    };
    return presets;
}
