#pragma once

#include "core/reports/ReportDocument.h"

#include <functional>

class ReportPageSink;

// A report ready to be painted: its paper and title, and its pages handed out
// one at a time, either from a document laid out beforehand or laid out anew
// while they are handed out (so no more than one page is held at once).
class ReportSource
{
public:
    // Lays the pages out into the sink; false when the sink stopped it.
    using Producer = std::function<bool(ReportPageSink &)>;

    // A document laid out beforehand hands out the pages it holds.
    ReportSource(ReportDocument document); // NOLINT(google-explicit-constructor): every document is a source
    // format: the title and paper of the pages the producer lays out; its pages are ignored.
    ReportSource(ReportDocument format, Producer producer);

    // Title, paper, margins and preview size; no pages when they are laid out on demand.
    const ReportDocument &format() const { return m_document; }
    bool laidOutOnDemand() const { return bool(m_producer); }

    // Hands every page in order to the sink; false when the sink stopped it.
    bool sendPages(ReportPageSink &sink) const;
    // Pages laid out on demand are counted by laying them out and letting each go.
    int pageCount() const;
    // All pages in one document, for those who keep what they show.
    ReportDocument document() const;

private:
    ReportDocument m_document;
    Producer m_producer;
};
