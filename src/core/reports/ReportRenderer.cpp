#include "core/reports/ReportRenderer.h"

#include "core/common/PrivateFile.h"
#include "core/reports/ReportPageSink.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <optional>

namespace {

QRectF toDevice(const QRectF &mm, double dpiX, double dpiY)
{
    return QRectF(mm.left() * dpiX / 25.4, mm.top() * dpiY / 25.4, mm.width() * dpiX / 25.4, mm.height() * dpiY / 25.4);
}

class PagePainter final : public ReportPageSink
{
public:
    PagePainter(QPainter &painter, QPagedPaintDevice &device, const ReportRenderer::Progress &progress)
        : m_painter(painter), m_device(device), m_progress(progress), m_dpiX(device.logicalDpiX()),
          m_dpiY(device.logicalDpiY())
    {
        // A printer may keep margins of its own: shift so items stay at their paper positions.
        const QRectF paint = device.pageLayout().paintRect(QPageLayout::Millimeter);
        painter.translate(-paint.left() * m_dpiX / 25.4, -paint.top() * m_dpiY / 25.4);
        m_origin = painter.transform();
    }

    bool addPage(const ReportPage &page, int) override
    {
        if (m_pages > 0 && !m_device.newPage())
            return false;
        m_painter.setTransform(m_origin);
        ReportRenderer::paintPage(m_painter, page, m_dpiX, m_dpiY);
        ++m_pages;
        return !m_progress || m_progress(m_pages);
    }

private:
    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    const ReportRenderer::Progress &m_progress;
    const double m_dpiX;
    const double m_dpiY;
    QTransform m_origin;
    int m_pages = 0;
};

} // namespace

void ReportRenderer::paintPage(QPainter &painter, const ReportPage &page, double dpiX, double dpiY)
{
    // Setting a font resolves it for the device anew each time, and most items share
    // theirs with the item before: set font and pen only when they change.
    const QFont *font = nullptr;
    std::optional<QPen> pen;
    const auto usePen = [&painter, &pen](const QPen &wanted) {
        if (!pen || *pen != wanted) {
            painter.setPen(wanted);
            pen = wanted;
        }
    };
    for (const ReportItem &item : page.items) {
        const QRectF box = toDevice(item.box, dpiX, dpiY);
        switch (item.kind) {
        case ReportItem::Kind::Text: {
            if (!font || *font != item.font) {
                painter.setFont(item.font);
                font = &item.font;
            }
            usePen(QPen(item.color));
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
            QPen line(item.color);
            line.setWidthF(item.penWidth * dpiX / 25.4);
            line.setCosmetic(item.penWidth <= 0);
            usePen(line);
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

bool ReportRenderer::render(const ReportSource &report, QPagedPaintDevice &device, const Progress &progress)
{
    device.setPageLayout(report.format().pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Logos reach PDF and printer as they were loaded, not JPEG-blurred. JPEG would also
    // load libjpeg late, whose dynamic TLS GCC 12's LeakSanitizer can misread at exit.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    PagePainter pages(painter, device, progress);
    if (!report.sendPages(pages)) {
        painter.end();
        return false;
    }
    return painter.end();
}

bool ReportRenderer::writePdf(const ReportSource &report, const QString &fileName, QString *error)
{
    // Written beside the target and moved into place only when complete, so a
    // failed run never leaves a truncated file behind.
    // Letters hold names and addresses: a new file gives others no rights, a
    // replaced one keeps its own.
    const bool existed = QFileInfo::exists(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || (!existed && !PrivateFile::restrictNew(file))) {
        if (error)
            *error = QStringLiteral("Can not write %1: %2")
                         .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.format().title);
        writer.setCreator(QStringLiteral("Vantrel"));
        writer.setResolution(1200);
        if (!render(report, writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("Can not write %1.").arg(QFileInfo(fileName).absoluteFilePath());
            return false;
        }
    }
    QString reason;
    if (!PrivateFile::commit(file, &reason)) {
        if (error)
            *error = QStringLiteral("Can not write %1: %2").arg(QFileInfo(fileName).absoluteFilePath(), reason);
        return false;
    }
    return true;
}
