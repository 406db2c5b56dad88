#include "core/reports/ReportLayout.h"

#include "core/reports/ReportPageSink.h"
#include "core/reports/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr double Eps = 1e-6;
// Pictures keep the size they have on a 96 dpi screen, as the report designer showed them.
constexpr double ScreenDpi = 96;

// A laid-out band: items relative to the band's top-left corner.
struct Piece
{
    double height = 0;
    QList<ReportItem> items;
};

struct Stretcher
{
    double left, right, designBottom, offset, growth;
};

class Engine
{
public:
    Engine(const ReportDefinition &def, const RowSource &rows, const QDateTime &printedAt, ReportPageSink &sink)
        : m_def(def), m_sink(sink)
    {
        m_ctx.rows = &rows;
        m_ctx.printedAt = printedAt;
        m_paper = ReportLayout::format(def).paperSizeMm();
        m_width = m_paper.width() - def.margins.left() - def.margins.right();
    }

    bool run()
    {
        const int rowCount = m_ctx.rows->rowCount();
        const qsizetype levels = m_def.groups.size();
        m_ctx.row = rowCount > 0 ? 0 : -1;
        startPage(0);
        if (m_def.titleBand)
            placeChain(*m_def.titleBand, 0);

        QStringList keys(levels);
        for (int row = 0; row < rowCount && !m_stopped; ++row) {
            m_ctx.row = row;
            qsizetype changed = levels;
            for (qsizetype level = 0; level < levels; ++level) {
                if (row == 0 || groupKey(level) != keys[level]) {
                    changed = level;
                    break;
                }
            }
            for (qsizetype level = changed; level < levels; ++level) {
                keys[level] = groupKey(level);
                const ReportBand &header = m_def.groups[level];
                if (header.keepTogether && !m_fresh && header.prints(m_ctx)) {
                    double needed = chainHeight(m_def.detail);
                    for (qsizetype inner = level; inner < levels; ++inner)
                        needed += chainHeight(m_def.groups[inner]);
                    if (m_y + needed > m_bodyBottom + Eps)
                        startPage(int(level));
                }
                placeChain(header, int(level));
            }
            placeChain(m_def.detail, int(levels));
        }
        if (m_def.summaryBand)
            placeChain(*m_def.summaryBand, 0);
        finishPage(true);
        return !m_stopped;
    }

private:
    QString groupKey(qsizetype level) const
    {
        const ReportBand &band = m_def.groups[level];
        return band.groupKey ? band.groupKey(m_ctx) : QString();
    }

    void startPage(int repeatUpTo)
    {
        if (m_ctx.pageNumber > 0)
            finishPage(false);
        m_page = ReportPage();
        ++m_ctx.pageNumber;
        m_y = m_def.margins.top();
        m_bodyBottom = m_paper.height() - m_def.margins.bottom() - (m_def.pageFooter ? m_def.pageFooter->height : 0);
        m_fresh = true;
        if (m_def.pageHeader && (m_ctx.pageNumber > 1 || m_def.pageHeaderOnFirstPage)
            && m_def.pageHeader->prints(m_ctx)) {
            const Piece header = layoutBand(*m_def.pageHeader);
            place(header, m_y);
            m_y += header.height;
        }
        for (int level = 0; level < repeatUpTo && level < m_def.groups.size(); ++level) {
            if (m_def.groups[level].repeatOnNewPage)
                placeChain(m_def.groups[level], 0, true);
        }
    }

    void finishPage(bool last)
    {
        if (m_def.pageFooter && (!last || m_def.pageFooterOnLastPage) && m_def.pageFooter->prints(m_ctx))
            place(layoutBand(*m_def.pageFooter), m_paper.height() - m_def.margins.bottom() - m_def.pageFooter->height);
        // Pages laid out after the sink stopped are dropped; the row loop ends at the next row.
        if (!m_stopped && !m_sink.addPage(m_page, m_ctx.pageNumber))
            m_stopped = true;
        m_page = ReportPage();
    }

    void placeChain(const ReportBand &band, int repeatUpTo, bool repeating = false)
    {
        placeBand(band, repeatUpTo, repeating);
        for (const ReportBand &child : band.children)
            placeChain(child, repeatUpTo, repeating);
    }

    double chainHeight(const ReportBand &band)
    {
        double height = band.prints(m_ctx) ? layoutBand(band).height : 0;
        for (const ReportBand &child : band.children)
            height += chainHeight(child);
        return height;
    }

    // Repeated group headers leave the page fresh: the band that caused the new
    // page must not ask for yet another one.
    void placeBand(const ReportBand &band, int repeatUpTo, bool repeating)
    {
        if (!band.prints(m_ctx))
            return;
        if (band.forceNewPage && !m_fresh)
            startPage(repeatUpTo);
        Piece piece = layoutBand(band);
        if (m_y + piece.height > m_bodyBottom + Eps && !m_fresh)
            startPage(repeatUpTo);
        while (m_y + piece.height > m_bodyBottom + Eps) {
            const double room = m_bodyBottom - m_y;
            auto rest = split(piece, room);
            if (!rest) {
                place(clipped(piece, room), m_y);
                m_y = m_bodyBottom;
                m_fresh = repeating && m_fresh;
                return;
            }
            place(piece, m_y);
            startPage(repeatUpTo);
            piece = *rest;
        }
        place(piece, m_y);
        m_y += piece.height;
        m_fresh = repeating && m_fresh;
    }

    void place(const Piece &piece, double top)
    {
        for (ReportItem item : piece.items) {
            item.box.translate(m_def.margins.left(), top);
            m_page.items.append(std::move(item));
        }
    }

    Piece layoutBand(const ReportBand &band)
    {
        Piece piece;
        piece.height = band.height;
        QList<qsizetype> order(band.elements.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&band](qsizetype a, qsizetype b) {
            return band.elements[a].box.top() < band.elements[b].box.top();
        });

        QList<Stretcher> stretchers;
        for (const qsizetype index : order) {
            const ReportElement &e = band.elements[index];
            const double width
                = e.kind == ReportItem::Kind::Text && e.box.width() <= 0 ? m_width - e.box.left() : e.box.width();
            // An element below a grown one moves down with it.
            double offset = 0;
            for (const Stretcher &s : stretchers) {
                if (s.designBottom <= e.box.top() + Eps && s.left < e.box.left() + width && e.box.left() < s.right)
                    offset = std::max(offset, s.offset + s.growth);
            }

            ReportItem item;
            item.kind = e.kind;
            item.name = e.name;
            item.band = band.name;
            item.color = e.color;
            item.penWidth = e.penWidth;
            item.fill = e.fill;
            double designHeight = e.box.height();
            double height = designHeight;
            switch (e.kind) {
            case ReportItem::Kind::Text: {
                const double lineHeight = m_measure.lineHeight(e.font);
                QStringList lines = m_measure.lines(e.text ? e.text(m_ctx) : QString(), e.font, width, e.wordWrap);
                if (designHeight <= 0)
                    designHeight = lineHeight;
                if (e.stretch) {
                    height = std::max(designHeight, double(lines.size()) * lineHeight);
                    stretchers.append({e.box.left(), e.box.left() + width, e.box.top() + designHeight, offset,
                                       height - designHeight});
                } else {
                    const qsizetype fit
                        = std::max<qsizetype>(1, qsizetype(std::floor(designHeight / lineHeight + Eps)));
                    if (lines.size() > fit)
                        lines.resize(fit);
                    height = designHeight;
                }
                item.lines = lines;
                item.lineHeight = lineHeight;
                item.font = e.font;
                item.alignment = e.alignment;
                item.box = QRectF(e.box.left(), e.box.top() + offset, width, height);
                break;
            }
            case ReportItem::Kind::Image: {
                if (e.image.isNull())
                    continue;
                item.image = e.image;
                const QRectF box = e.box.translated(0, offset);
                if (e.scaleImage) {
                    item.box = box;
                    item.source = QRectF(QPointF(0, 0), QSizeF(e.image.size()));
                } else {
                    const double mmPerPx = 25.4 / ScreenDpi;
                    const QSizeF own(e.image.width() * mmPerPx, e.image.height() * mmPerPx);
                    item.box = QRectF(box.topLeft(), own.boundedTo(box.size()));
                    item.source = QRectF(0, 0, item.box.width() / mmPerPx, item.box.height() / mmPerPx);
                }
                break;
            }
            case ReportItem::Kind::Line:
            case ReportItem::Kind::Rect:
                item.box = e.box.translated(0, offset);
                break;
            }
            // Only growth makes a band taller: a text drawn past the band's foot by
            // design stays as designed.
            const double growth = e.kind == ReportItem::Kind::Text && e.stretch ? height - designHeight : 0;
            piece.height = std::max(piece.height, band.height + offset + growth);
            piece.items.append(std::move(item));
        }
        return piece;
    }

    // Cuts a piece so that its first part fits in room; returns the rest, or
    // nothing when no cut above room leaves anything on this page.
    static std::optional<Piece> split(Piece &piece, double room)
    {
        double cut = room;
        bool moved = true;
        while (moved) {
            moved = false;
            for (const ReportItem &item : piece.items) {
                if (item.box.top() >= cut - Eps || item.box.bottom() <= cut + Eps)
                    continue;
                double start = item.box.top();
                if (item.kind == ReportItem::Kind::Text && item.lineHeight > 0)
                    start += std::floor((cut - item.box.top()) / item.lineHeight + Eps) * item.lineHeight;
                if (start < cut - Eps) {
                    cut = start;
                    moved = true;
                }
            }
        }
        if (cut <= Eps)
            return std::nullopt;

        Piece first;
        Piece rest;
        first.height = cut;
        rest.height = piece.height - cut;
        for (const ReportItem &item : piece.items) {
            if (item.box.bottom() <= cut + Eps) {
                first.items.append(item);
            } else if (item.box.top() >= cut - Eps) {
                rest.items.append(item);
                rest.items.last().box.translate(0, -cut);
            } else {
                // A text item whose lines end exactly at the cut.
                const qsizetype keep = qsizetype(std::floor((cut - item.box.top()) / item.lineHeight + Eps));
                ReportItem head = item;
                head.lines = item.lines.mid(0, keep);
                head.box.setHeight(cut - item.box.top());
                first.items.append(head);
                ReportItem tail = item;
                tail.lines = item.lines.mid(keep);
                tail.box = QRectF(item.box.left(), 0, item.box.width(), item.box.bottom() - cut);
                rest.items.append(tail);
            }
        }
        piece = first;
        return rest;
    }

    static Piece clipped(const Piece &piece, double room)
    {
        Piece out;
        out.height = std::max(0.0, room);
        for (ReportItem item : piece.items) {
            if (item.box.top() >= room - Eps)
                continue;
            if (item.box.bottom() > room + Eps) {
                const double visible = room - item.box.top();
                switch (item.kind) {
                case ReportItem::Kind::Text: {
                    const qsizetype keep = qsizetype(std::floor(visible / item.lineHeight + Eps));
                    if (keep == 0)
                        continue;
                    item.lines = item.lines.mid(0, keep);
                    break;
                }
                case ReportItem::Kind::Image:
                    item.source.setHeight(item.source.height() * visible / item.box.height());
                    break;
                case ReportItem::Kind::Line:
                case ReportItem::Kind::Rect:
                    break;
                }
                item.box.setHeight(visible);
            }
            out.items.append(std::move(item));
        }
        return out;
    }

    const ReportDefinition &m_def;
    ReportPageSink &m_sink;
    ReportContext m_ctx;
    TextMeasure m_measure;
    ReportPage m_page;
    QSizeF m_paper;
    double m_width = 0;
    double m_y = 0;
    double m_bodyBottom = 0;
    bool m_fresh = true;
    bool m_stopped = false;
};

} // namespace

ReportDocument ReportLayout::run(const ReportDefinition &definition, const RowSource &rows, const QDateTime &printedAt)
{
    return ReportSource(format(definition),
                        [&](ReportPageSink &sink) { return run(definition, rows, printedAt, sink); })
        .document();
}

bool ReportLayout::run(const ReportDefinition &definition, const RowSource &rows, const QDateTime &printedAt,
                       ReportPageSink &sink)
{
    return Engine(definition, rows, printedAt, sink).run();
}

ReportDocument ReportLayout::format(const ReportDefinition &definition)
{
    ReportDocument document;
    document.title = definition.title;
    document.pageSize = definition.pageSize;
    document.orientation = definition.orientation;
    document.margins = definition.margins;
    document.previewSize = definition.previewSize;
    return document;
}

ReportSource ReportLayout::source(ReportDefinition definition, std::shared_ptr<const RowSource> rows,
                                  const QDateTime &printedAt)
{
    ReportDocument paper = format(definition);
    auto shared = std::make_shared<const ReportDefinition>(std::move(definition));
    return ReportSource(std::move(paper), [shared, rows = std::move(rows), printedAt](ReportPageSink &sink) {
        return run(*shared, *rows, printedAt, sink);
    });
}
