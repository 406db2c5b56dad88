#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>

// Measures and wraps text at one fixed resolution, so the line breaks chosen at
// layout time hold on every device the page model is painted on. Needs a
// QGuiApplication (fonts).
class TextMeasure
{
public:
    static constexpr double Dpi = 1200;

    TextMeasure();

    // The text cut at its line breaks (CR LF, LF or CR; a trailing break leaves an
    // empty last line) and, with wrap, at widthMm.
    QStringList lines(const QString &text, const QFont &font, double widthMm, bool wrap);
    double lineHeight(const QFont &font); // mm
    double width(const QString &text, const QFont &font);

    static double toMm(double px) { return px * 25.4 / Dpi; }
    static double toPx(double mm) { return mm * Dpi / 25.4; }

private:
    struct Measured
    {
        QFont font;
        QFontMetricsF metrics;
        double lineHeight;
        // Reports repeat their texts (messages, headings, cities) on every page.
        QHash<QString, double> advances;
    };
    Measured &measured(const QFont &font);
    double advance(Measured &measured, const QString &text);

    QImage m_device;
    // Metrics for a device are costly to make, and a report uses a handful of fonts.
    QList<Measured> m_fonts;
};
