#include "core/reports/ReportElement.h"

ReportElement ReportElement::label(const QString &name, QPointF at, const QString &text, const QFont &font)
{
    return expression(
        name, at, [text](const ReportContext &) { return text; }, font);
}

ReportElement ReportElement::field(const QString &name, QPointF at, const QString &field, const QFont &font)
{
    return expression(
        name, at, [field](const ReportContext &ctx) { return ctx.text(field); }, font);
}

ReportElement ReportElement::expression(const QString &name, QPointF at, ReportText text, const QFont &font)
{
    ReportElement e;
    e.kind = Kind::Text;
    e.name = name;
    e.box = QRectF(at, QSizeF(0, 0));
    e.text = std::move(text);
    e.font = font;
    return e;
}

ReportElement ReportElement::memo(const QString &name, QPointF at, ReportText text, const QFont &font, double width)
{
    ReportElement e = expression(name, at, std::move(text), font);
    e.box.setWidth(width);
    e.stretch = true;
    e.wordWrap = true;
    return e;
}

ReportElement ReportElement::hline(const QString &name, QPointF from, double length, double penWidth,
                                   const QColor &color)
{
    ReportElement e;
    e.kind = Kind::Line;
    e.name = name;
    e.box = QRectF(from, QSizeF(length, 0));
    e.penWidth = penWidth;
    e.color = color;
    return e;
}

ReportElement ReportElement::rect(const QString &name, const QRectF &box, double penWidth, const QColor &color,
                                  const QColor &fill)
{
    ReportElement e;
    e.kind = Kind::Rect;
    e.name = name;
    e.box = box;
    e.penWidth = penWidth;
    e.color = color;
    e.fill = fill;
    return e;
}

ReportElement ReportElement::picture(const QString &name, const QRectF &box, const QImage &image, bool scale)
{
    ReportElement e;
    e.kind = Kind::Image;
    e.name = name;
    e.box = box;
    e.image = image;
    e.scaleImage = scale;
    return e;
}

QFont reportFont(const QString &family, double pointSize, QFont::StyleHint hint)
{
    QFont font(family);
    font.setStyleHint(hint, QFont::PreferMatch);
    font.setPointSizeF(pointSize);
    return font;
}
