#include "core/reports/ReportSource.h"

#include "core/reports/ReportPageSink.h"

namespace {

class Counter final : public ReportPageSink
{
public:
    int pages = 0;
    bool addPage(const ReportPage &, int) override
    {
        ++pages;
        return true;
    }
};

class Collector final : public ReportPageSink
{
public:
    explicit Collector(ReportDocument &document) : m_document(document) {}
    bool addPage(const ReportPage &page, int) override
    {
        m_document.pages.append(page);
        return true;
    }

private:
    ReportDocument &m_document;
};

} // namespace

ReportSource::ReportSource(ReportDocument document) : m_document(std::move(document)) {}

ReportSource::ReportSource(ReportDocument format, Producer producer)
    : m_document(std::move(format)), m_producer(std::move(producer))
{
    m_document.pages.clear();
}

bool ReportSource::sendPages(ReportPageSink &sink) const
{
    if (m_producer)
        return m_producer(sink);
    for (qsizetype i = 0; i < m_document.pages.size(); ++i) {
        if (!sink.addPage(m_document.pages[i], int(i) + 1))
            return false;
    }
    return true;
}

int ReportSource::pageCount() const
{
    if (!m_producer)
        return m_document.pageCount();
    Counter counter;
    m_producer(counter);
    return counter.pages;
}

ReportDocument ReportSource::document() const
{
    if (!m_producer)
        return m_document;
    ReportDocument document = m_document;
    Collector collector(document);
    m_producer(collector);
    return document;
}
