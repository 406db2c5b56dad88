#pragma once

#include "core/reminders/ReminderRow.h"
#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"
#include "core/reports/ReportSource.h"

#include <QDate>
#include <QImage>
#include <QList>

#include <memory>

class RowSource;

// What the reminder letters take from the settings; messages with CR LF line breaks.
struct LetterTexts
{
    QString medicOverDue;
    QString medic30;
    QString medic60;
    QString medic90;
    QString medicSalutation;
    QString supervisorOverDue;
    QString supervisor30;
    QString supervisor60;
    QString supervisor90;
    QString supervisorSalutation;
    QString userFullName;
    QString userTitle;
    QString logoFileName;
    QDate today;
};

// The reminder letter report: per output_source row a letter to the medic and
// one to the supervisor of the medic's main site, each on pages of its own.
// Kept between runs so a logo that loaded once stays when a later load fails.
class LetterReport
{
public:
    // Takes the texts and loads the logo. Returns the message to show when the
    // logo cannot be loaded (the picture loaded before is kept), else empty.
    QString prepare(const LetterTexts &texts);

    ReportDocument layout(const RowSource &rows) const;
    ReportDocument layout(const QList<ReminderRow> &rows) const;
    // The letters laid out page by page while they are printed or written, for
    // runs too long to hold whole. Keeps the texts and logo of this moment.
    ReportSource source(const QList<ReminderRow> &rows) const;
    ReportSource source(std::shared_ptr<const RowSource> rows) const;

    ReportDefinition definition() const;
    const QImage &logo() const { return m_logo; }

    // The list table's columns, cut from a category text (lines of name, two
    // TABs, expiry date, CR LF).
    static QString certNames(const QString &categoryText);
    static QString expiryDates(const QString &categoryText);

    static QString medicAddress(const ReportContext &row);
    static QString supervisorAddress(const ReportContext &row);

private:
    LetterTexts m_texts;
    QImage m_logo;
};
