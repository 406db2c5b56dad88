#include "core/reports/ReportRenderer.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

QRectF toDevice(const QRectF &mm, double dpiX, double dpiY)
{
    return QRectF(mm.left() * dpiX / 25.4, mm.top() * dpiY / 25.4, mm.width() * dpiX / 25.4, mm.height() * dpiY / 25.4);
}

} // namespace

void ReportRenderer::paintPage(QPainter &painter, const ReportPage &page, double dpiX, double dpiY)
{
    for (const ReportItem &item : page.items) {
        const QRectF box = toDevice(item.box, dpiX, dpiY);
        switch (item.kind) {
        case ReportItem::Kind::Text: {
            painter.setFont(item.font);
            painter.setPen(item.color);
            const double lineHeight = item.lineHeight * dpiY / 25.4;
            const int flags = int(item.alignment) | Qt::TextSingleLine | Qt::TextDontClip;
            for (qsizetype i = 0; i < item.lines.size(); ++i) {
                const QRectF line(box.left(), box.top() + double(i) * lineHeight, box.width(), lineHeight);
                painter.drawText(line, flags, item.lines[i]);
            }
            break;
        }
        case ReportItem::Kind::Line:
        case ReportItem::Kind::Rect: {
            QPen pen(item.color);
            pen.setWidthF(item.penWidth * dpiX / 25.4);
            pen.setCosmetic(item.penWidth <= 0);
            painter.setPen(pen);
            if (item.kind == ReportItem::Kind::Line) {
                painter.drawLine(box.topLeft(), box.bottomRight());
            } else {
                painter.setBrush(item.fill);
                painter.drawRect(box);
                painter.setBrush(Qt::NoBrush);
            }
            break;
        }
        case ReportItem::Kind::Image:
            painter.drawImage(box, item.image, item.source);
            break;
        }
    }
}

bool ReportRenderer::render(const ReportDocument &document, QPagedPaintDevice &device, const Progress &progress)
{
    device.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Logos reach PDF and printer as they were loaded, not JPEG-blurred. JPEG would also
    // load libjpeg late, whose dynamic TLS GCC 12's LeakSanitizer can misread at exit.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // A printer may keep margins of its own: shift so items stay at their paper positions.
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    const QPageLayout layout = device.pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    painter.translate(-paint.left() * dpiX / 25.4, -paint.top() * dpiY / 25.4);
    const QTransform origin = painter.transform();
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.setTransform(origin);
        paintPage(painter, document.pages[i], dpiX, dpiY);
        if (progress && !progress(int(i) + 1)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

bool ReportRenderer::writePdf(const ReportDocument &document, const QString &fileName, QString *error)
{
    // Written beside the target and moved into place only when complete, so a
    // failed run never leaves a truncated file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Can not write %1: %2")
                         .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Vantrel"));
        writer.setResolution(1200);
        if (!render(document, writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("Can not write %1.").arg(QFileInfo(fileName).absoluteFilePath());
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Can not write %1: %2")
                         .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    return true;
}
