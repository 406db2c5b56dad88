#include "core/reminders/LetterReport.h"

#include "core/reminders/ReminderRows.h"

#include "core/reports/ReportLayout.h"
#include "core/reports/TextMeasure.h"

#include <QStringList>

#include <memory>

#include <utility>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QFont letterFont()
{
    return reportFont(QStringLiteral("Times New Roman"), 10);
}

// The lines of a category text, without an empty line after the final CR LF.
QStringList categoryLines(const QString &text)
{
    QStringList lines = text.split(CrLf);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ReportBand band(const QString &name, double height, ReportCondition printWhen = {})
{
    ReportBand b;
    b.name = name;
    b.height = height;
    b.printWhen = std::move(printWhen);
    return b;
}

ReportCondition hasCategory(ReminderRow::Field list)
{
    return [list](const ReportContext &row) {
        return !ReminderRows::isNull(row, list);
    };
}

ReportElement message(const QString &name, QPointF at, const QString &text)
{
    return ReportElement::memo(
        name, at, [text](const ReportContext &) { return text; }, letterFont());
}

constexpr double CertLeft = 21.2;
constexpr double ExpiresLeft = 46.6;
// Names wrap this far short of the dates, so that a full line never touches its date.
constexpr double NameGap = 1.5;
constexpr double NameWidth = ExpiresLeft - CertLeft - NameGap;

// The list table's two columns, one certification a row: a name too long for its column
// wraps inside it, and the date column gets blank lines for the name's further lines, so
// each date stays level with the first line of its name. Both columns ask for the same
// category text in turn, so the last one cut is kept.
class ListColumns
{
public:
    const std::pair<QString, QString> &of(const QString &categoryText)
    {
        if (m_cut && categoryText == m_text)
            return m_columns;
        const QStringList names = LetterReport::certNames(categoryText).split(CrLf);
        const QStringList dates = LetterReport::expiryDates(categoryText).split(CrLf);
        const QFont font = letterFont();
        QStringList nameLines;
        QStringList dateLines;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QStringList wrapped = m_measure.lines(names[i], font, NameWidth, true);
            nameLines.append(wrapped);
            dateLines.append(dates.value(i));
            for (qsizetype more = 1; more < wrapped.size(); ++more)
                dateLines.append(QString());
        }
        m_text = categoryText;
        m_columns = {nameLines.join(CrLf), dateLines.join(CrLf)};
        m_cut = true;
        return m_columns;
    }

private:
    TextMeasure m_measure;
    bool m_cut = false;
    QString m_text;
    std::pair<QString, QString> m_columns;
};

// Headings, the rule under them and the two columns cut from the category text.
ReportBand listBand(const QString &name, ReminderRow::Field list, const QString &certLabel, const QString &expireLabel)
{
    const QFont font = letterFont();
    ReportBand b = band(name, 10.6, hasCategory(list));
    b.elements.append(
        ReportElement::label(certLabel + QStringLiteral("Heading"), {CertLeft, 0}, QStringLiteral("Cert"), font));
    b.elements.append(ReportElement::label(expireLabel + QStringLiteral("Heading"), {ExpiresLeft, 0},
                                           QStringLiteral("Expires"), font));
    // The rule runs through the middle of its 2.4 mm strip.
    b.elements.append(ReportElement::hline(name + QStringLiteral("Rule"), {CertLeft, 3.7 + 1.2}, 48.9));
    // Both columns grow by the same lines, so the band grows with the longer names.
    const auto columns = std::make_shared<ListColumns>();
    ReportElement certs = ReportElement::expression(
        certLabel, {CertLeft, 5.3},
        [list, columns](const ReportContext &row) { return columns->of(ReminderRows::text(row, list)).first; }, font);
    certs.box.setWidth(NameWidth);
    certs.stretch = true;
    ReportElement dates = ReportElement::expression(
        expireLabel, {ExpiresLeft, 5.3},
        [list, columns](const ReportContext &row) { return columns->of(ReminderRows::text(row, list)).second; }, font);
    dates.stretch = true;
    b.elements.append(certs);
    b.elements.append(dates);
    return b;
}

ReportBand titleBand(const QString &name, const QString &image, const QString &memo, const QImage &logo,
                     ReportText address)
{
    ReportBand b = band(name, 39.5);
    b.elements.append(ReportElement::picture(image, QRectF(0, 0, 63.5, 31.75), logo));
    b.elements.append(ReportElement::memo(memo, {0, 33.2}, std::move(address), letterFont()));
    return b;
}

ReportBand signatureBand(const QString &name, const QString &operatorLabel, const QString &titleLabel,
                         const LetterTexts &texts)
{
    ReportBand b = band(name, 25.4);
    b.elements.append(ReportElement::label(operatorLabel, {0, 15.9}, texts.userFullName, letterFont()));
    b.elements.append(ReportElement::label(titleLabel, {0, 21.2}, texts.userTitle, letterFont()));
    return b;
}

} // namespace

QString LetterReport::prepare(const LetterTexts &texts)
{
    m_texts = texts;
    QImage picture;
    if (!picture.load(texts.logoFileName))
        return QStringLiteral("Can not load company's logo from ") + texts.logoFileName;
    m_logo = picture;
    return {};
}

QString LetterReport::certNames(const QString &categoryText)
{
    QStringList names;
    for (const QString &line : categoryLines(categoryText))
        names.append(line.section(QLatin1Char('\t'), 0, 0));
    return names.join(CrLf);
}

QString LetterReport::expiryDates(const QString &categoryText)
{
    QStringList dates;
    for (const QString &line : categoryLines(categoryText)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        dates.append(tab < 0 ? QString() : line.mid(tab + 2));
    }
    return dates.join(CrLf);
}

QString LetterReport::medicAddress(const ReportContext &row)
{
    const auto t = [&row](ReminderRow::Field field) {
        return ReminderRows::text(row, field);
    };
    return QStringList{t(&ReminderRow::fullName),
                       t(&ReminderRow::address),
                       t(&ReminderRow::city) + QStringLiteral(", ") + t(&ReminderRow::state) + QStringLiteral(" ")
                           + t(&ReminderRow::zip),
                       QString(),
                       QStringLiteral("Medic Number ") + t(&ReminderRow::medicNum) + QStringLiteral("."),
                       QString(),
                       QString(),
                       QStringLiteral("Dear ") + t(&ReminderRow::firstName) + QStringLiteral(":"),
                       QString(),
                       QStringLiteral("Our records show:")}
        .join(CrLf);
}

QString LetterReport::supervisorAddress(const ReportContext &row)
{
    const auto t = [&row](ReminderRow::Field field) {
        return ReminderRows::text(row, field);
    };
    return QStringList{t(&ReminderRow::supervisorFirst) + QStringLiteral(" ") + t(&ReminderRow::supervisorName),
                       t(&ReminderRow::siteName),
                       t(&ReminderRow::siteAddress),
                       t(&ReminderRow::siteCity) + QStringLiteral(", ") + t(&ReminderRow::siteState)
                           + QStringLiteral(" ") + t(&ReminderRow::siteZip),
                       QString(),
                       QString(),
                       QStringLiteral("Dear ") + t(&ReminderRow::supervisorFirst) + QStringLiteral(":"),
                       QString(),
                       QStringLiteral("Our records show ") + t(&ReminderRow::fullName)
                           + QStringLiteral(", Medic Number: ") + t(&ReminderRow::medicNum) + QStringLiteral(" is"),
                       QString()}
        .join(CrLf);
}

ReportDefinition LetterReport::definition() const
{
    const LetterTexts &texts = m_texts;
    ReportDefinition def;
    def.title = QStringLiteral("Reminders");
    def.pageSize = QPageSize(QPageSize::Letter);
    def.orientation = QPageLayout::Portrait;
    def.margins = QMarginsF(12.7, 3.3, 12.7, 3.3);
    def.previewSize = QSize(831, 625);

    ReportBand &detail = def.detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 0;
    detail.forceNewPage = true;

    QList<ReportBand> &c = detail.children;
    c.append(titleBand(QStringLiteral("ChildBandMTitle"), QStringLiteral("QRImage1"),
                       QStringLiteral("QRExprMemoMTitle"), m_logo, &LetterReport::medicAddress));

    struct Category
    {
        ReminderRow::Field list;
        const char *key; // OD, 30, 60, 90
        double medicHeight;
        QString medicText;
        QString supervisorText;
    };
    const QList<Category> categories = {
        {&ReminderRow::certOD, "OD", 4.6, texts.medicOverDue, texts.supervisorOverDue},
        {&ReminderRow::cert30, "30", 5.3, texts.medic30, texts.supervisor30},
        {&ReminderRow::cert60, "60", 5.3, texts.medic60, texts.supervisor60},
        {&ReminderRow::cert90, "90", 5.3, texts.medic90, texts.supervisor90},
    };
    const auto addCategories = [&c, &categories](QChar who) {
        for (const Category &cat : categories) {
            const QString key = QLatin1String(cat.key);
            const QString w(who);
            ReportBand head = band(QStringLiteral("ChildBand") + w + key,
                                   who == QLatin1Char('M') ? cat.medicHeight : 5.3, hasCategory(cat.list));
            head.elements.append(message(QStringLiteral("QRLabel") + w + QStringLiteral("MSG") + key, {0, 0},
                                         who == QLatin1Char('M') ? cat.medicText : cat.supervisorText));
            c.append(head);
            c.append(listBand(QStringLiteral("ChildBand") + w + key + QStringLiteral("D"), cat.list,
                              QStringLiteral("QRLabel") + w + key + QStringLiteral("Cert"),
                              QStringLiteral("QRLabel") + w + key + QStringLiteral("Expire")));
        }
    };
    addCategories(QLatin1Char('M'));

    ReportBand salut = band(QStringLiteral("ChildBandMSalut"), 9.9);
    ReportElement notice = ReportElement::expression(
        QStringLiteral("QRExprMNotice"), {0, 0},
        [](const ReportContext &row) {
            return QStringLiteral("A notice has been set to ") + ReminderRows::text(row, &ReminderRow::supervisorFirst)
                   + QStringLiteral(" ") + ReminderRows::text(row, &ReminderRow::supervisorName) + QStringLiteral(".");
        },
        letterFont());
    notice.box.setHeight(4.2);
    salut.elements.append(notice);
    salut.elements.append(message(QStringLiteral("QRLabelMSalutation"), {0, 4.2}, texts.medicSalutation));
    c.append(salut);
    c.append(signatureBand(QStringLiteral("ChildBandMSignature"), QStringLiteral("QRLabelMOperator"),
                           QStringLiteral("QRLabelMOperatorTitle"), texts));

    ReportBand supervisorTitle
        = titleBand(QStringLiteral("ChildBandSTitle"), QStringLiteral("QRImage2"), QStringLiteral("QRExprMemoSTitle"),
                    m_logo, &LetterReport::supervisorAddress);
    supervisorTitle.forceNewPage = true;
    c.append(supervisorTitle);
    addCategories(QLatin1Char('S'));

    ReportBand supervisorSalut = band(QStringLiteral("ChildSSalut"), 4.6);
    supervisorSalut.elements.append(message(QStringLiteral("QRLabelSSalutation"), {0, 0}, texts.supervisorSalutation));
    c.append(supervisorSalut);
    c.append(signatureBand(QStringLiteral("ChildBandSSignature"), QStringLiteral("QRLabelSOperator"),
                           QStringLiteral("QRLabelSOperatorTitle"), texts));
    return def;
}

ReportDocument LetterReport::layout(const RowSource &rows) const
{
    return ReportLayout::run(definition(), rows, QDateTime(m_texts.today, QTime(0, 0)));
}

ReportDocument LetterReport::layout(const QList<ReminderRow> &rows) const
{
    return layout(ReminderRows(rows));
}

ReportSource LetterReport::source(const QList<ReminderRow> &rows) const
{
    return source(std::make_shared<const ReminderRows>(rows));
}

ReportSource LetterReport::source(std::shared_ptr<const RowSource> rows) const
{
    return ReportLayout::source(definition(), std::move(rows), QDateTime(m_texts.today, QTime(0, 0)));
}
