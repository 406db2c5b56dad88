#pragma once

#include "core/reports/ReportContext.h"
#include "core/reports/ReportItem.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

using ReportText = std::function<QString(const ReportContext &)>;

// One element of a band, positioned in mm from the band's top-left corner.
struct ReportElement
{
    using Kind = ReportItem::Kind;

    Kind kind = Kind::Text;
    QString name;
    // Text: a width of 0 reaches the band's right edge; a height of 0 is one line.
    // Image: the box the picture is shown in.
    QRectF box;

    ReportText text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool stretch = false;  // grows downwards with its text and makes the band taller
    bool wordWrap = false; // breaks lines at the box width besides the text's own breaks

    QColor color = Qt::black;
    double penWidth = 0;
    QColor fill = Qt::transparent;

    QImage image;
    bool scaleImage = false; // otherwise drawn at its own size, clipped to the box

    static ReportElement label(const QString &name, QPointF at, const QString &text, const QFont &font);
    static ReportElement field(const QString &name, QPointF at, const QString &field, const QFont &font);
    static ReportElement expression(const QString &name, QPointF at, ReportText text, const QFont &font);
    // A growing, word-wrapping text.
    static ReportElement memo(const QString &name, QPointF at, ReportText text, const QFont &font, double width = 0);
    static ReportElement hline(const QString &name, QPointF from, double length, double penWidth = 0,
                               const QColor &color = Qt::black);
    static ReportElement rect(const QString &name, const QRectF &box, double penWidth = 0,
                              const QColor &color = Qt::black, const QColor &fill = Qt::transparent);
    static ReportElement picture(const QString &name, const QRectF &box, const QImage &image, bool scale = false);
};

// The font of the given family, or the closest installed one of its kind.
QFont reportFont(const QString &family, double pointSize, QFont::StyleHint hint = QFont::Serif);
