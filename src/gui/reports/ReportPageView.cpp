#include "gui/reports/ReportPageView.h"

#include "core/reports/ReportRenderer.h"

#include <QPainter>

namespace {
constexpr int Border = 12;
}

ReportPageView::ReportPageView(const ReportDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("pageView"));
    setAccessibleName(QStringLiteral("Page"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void ReportPageView::setPage(int page)
{
    m_page = std::clamp(page, 0, std::max(0, m_document.pageCount() - 1));
    update();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize ReportPageView::pageSizePx() const
{
    const QSizeF mm = m_document.paperSizeMm();
    return QSize(qRound(mm.width() * logicalDpiX() * m_zoom / 25.4),
                 qRound(mm.height() * logicalDpiY() * m_zoom / 25.4));
}

QSize ReportPageView::sizeHint() const
{
    return pageSizePx() + QSize(2 * Border, 2 * Border);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize size = pageSizePx();
    const QRect target(QPoint(std::max(Border, (width() - size.width()) / 2), Border), size);
    painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 90));
    if (m_page >= m_document.pageCount()) {
        painter.fillRect(target, Qt::white);
        return;
    }
    if (m_cachedPage != m_page || m_cachedZoom != m_zoom || m_cache.isNull()) {
        // Fonts in points resolve at the picture's own resolution, so it carries the zoomed dpi.
        m_cache = QImage(size, QImage::Format_RGB32);
        const double dpiX = logicalDpiX() * m_zoom;
        const double dpiY = logicalDpiY() * m_zoom;
        m_cache.setDotsPerMeterX(qRound(dpiX / 0.0254));
        m_cache.setDotsPerMeterY(qRound(dpiY / 0.0254));
        m_cache.fill(Qt::white);
        QPainter pagePainter(&m_cache);
        pagePainter.setRenderHint(QPainter::Antialiasing);
        pagePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        ReportRenderer::paintPage(pagePainter, m_document.pages[m_page], dpiX, dpiY);
        m_cachedPage = m_page;
        m_cachedZoom = m_zoom;
    }
    painter.drawImage(target, m_cache);
}
