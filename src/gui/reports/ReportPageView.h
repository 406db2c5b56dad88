#pragma once

#include "core/reports/ReportDocument.h"

#include <QImage>
#include <QWidget>

// Shows one page of a document at a zoom factor (1 is the paper's real size on screen).
class ReportPageView final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(const ReportDocument &document, QWidget *parent = nullptr);

    int page() const { return m_page; }
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageSizePx() const;

    const ReportDocument &m_document;
    int m_page = 0;
    double m_zoom = 1;
    QImage m_cache;
    int m_cachedPage = -1;
    double m_cachedZoom = 0;
};
