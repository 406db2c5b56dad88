#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

// One positioned thing on a laid-out page. Boxes are in millimetres from the
// paper's top-left corner, so the model can be painted on any device.
struct ReportItem
{
    enum class Kind { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    QString name; // the element it came from
    QString band; // the band it came from
    QRectF box;

    // Text: lines already wrapped at layout time, painted one per lineHeight,
    // so every device shows the same line breaks.
    QStringList lines;
    double lineHeight = 0;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;

    QColor color = Qt::black;
    double penWidth = 0; // Line / Rect outline in mm; 0 is the thinnest line the device draws
    QColor fill = Qt::transparent;

    // Image: the part of the picture (in its pixels) shown in box.
    QImage image;
    QRectF source;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};
