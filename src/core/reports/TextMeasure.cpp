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
    const QStringList paragraphs = text.split(breaks);
    if (!wrap)
        return paragraphs;

    const QFontMetricsF metrics(font, &m_device);
    const double widthPx = toPx(widthMm);
    QStringList out;
    for (const QString &paragraph : paragraphs) {
        if (metrics.horizontalAdvance(paragraph) <= widthPx) {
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
    const QString key = font.key();
    auto it = m_lineHeights.constFind(key);
    if (it == m_lineHeights.cend())
        it = m_lineHeights.insert(key, toMm(QFontMetricsF(font, &m_device).lineSpacing()));
    return *it;
}

double TextMeasure::width(const QString &text, const QFont &font)
{
    return toMm(QFontMetricsF(font, &m_device).horizontalAdvance(text));
}
