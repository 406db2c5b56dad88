#include "core/reports/TextMeasure.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

TextMeasure::TextMeasure() : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

QStringList TextMeasure::lines(const QString &text, const QFont &font, double widthMm, bool wrap)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const bool breaksLines = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    const QStringList paragraphs = breaksLines ? text.split(breaks) : QStringList{text};
    if (!wrap)
        return paragraphs;

    Measured &m = measured(font);
    const double widthPx = toPx(widthMm);
    QStringList out;
    for (const QString &paragraph : paragraphs) {
        if (advance(m, paragraph) <= widthPx) {
            out.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList pieces;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            pieces.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        // The blanks a line was broken at belong to no line.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            while (!pieces[i].isEmpty() && pieces[i].back().isSpace())
                pieces[i].chop(1);
        }
        out.append(pieces);
    }
    return out;
}

double TextMeasure::lineHeight(const QFont &font)
{
    return measured(font).lineHeight;
}

double TextMeasure::width(const QString &text, const QFont &font)
{
    return toMm(advance(measured(font), text));
}

TextMeasure::Measured &TextMeasure::measured(const QFont &font)
{
    // Items share the font of the element they come from, so the cheap test finds most.
    for (Measured &m : m_fonts) {
        if (m.font.isCopyOf(font))
            return m;
    }
    for (Measured &m : m_fonts) {
        if (m.font == font)
            return m;
    }
    const QFontMetricsF metrics(font, &m_device);
    m_fonts.append({font, metrics, toMm(metrics.lineSpacing()), {}});
    return m_fonts.last();
}

double TextMeasure::advance(Measured &measured, const QString &text)
{
    if (text.isEmpty())
        return 0;
    auto it = measured.advances.constFind(text);
    if (it != measured.advances.cend())
        return *it;
    // Bounded, so a long report of texts that never repeat does not grow it without end.
    if (measured.advances.size() >= 4096)
        measured.advances.clear();
    return *measured.advances.insert(text, measured.metrics.horizontalAdvance(text));
}
