#include "core/reports/ReportLayout.h"
#include "core/reports/TextMeasure.h"
#include "core/reports/VariantRows.h"

#include <QTest>

// Layout runs on a plain page: 100 x 200 mm, 10 mm margins, so the body is 80 x 180 mm.
class TestReportLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsFieldsIgnoreCase();
    void pagination_data();
    void pagination();
    void pageFooterNumbersEveryPage();
    void growingTextPushesLaterBandsDown();
    void printConditions_data();
    void printConditions();
    void forceNewPageNeverLeavesABlankPage();
    void keepTogether_data();
    void keepTogether();
    void repeatOnNewPage_data();
    void repeatOnNewPage();
    void textTallerThanAPageIsSplitBetweenLines();
    void pictureTallerThanAPageIsClipped();
};

namespace {

const QFont Font = reportFont(QStringLiteral("Times New Roman"), 10);

ReportDefinition smallPage()
{
    ReportDefinition def;
    def.pageSize = QPageSize(QSizeF(100, 200), QPageSize::Millimeter);
    def.margins = QMarginsF(10, 10, 10, 10);
    return def;
}

ReportBand band(const QString &name, double height)
{
    ReportBand b;
    b.name = name;
    b.height = height;
    return b;
}

VariantRows numbered(int count, int perGroup = 0)
{
    VariantRows rows;
    for (int i = 0; i < count; ++i)
        rows.append({{QStringLiteral("n"), i}, {QStringLiteral("g"), perGroup > 0 ? i / perGroup : 0}});
    return rows;
}

ReportBand numberedDetail(double height)
{
    ReportBand detail = band(QStringLiteral("detail"), height);
    detail.elements.append(ReportElement::field(QStringLiteral("n"), {0, 0}, QStringLiteral("n"), Font));
    return detail;
}

// (page index, top) of every item of an element, in order.
QList<QPair<int, double>> where(const ReportDocument &doc, const QString &name)
{
    QList<QPair<int, double>> found;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const auto &item : doc.pages[p].itemsNamed(name))
            found.append({p, item.box.top()});
    }
    return found;
}

QStringList textsOnPage(const ReportPage &page, const QString &name)
{
    QStringList texts;
    for (const auto &item : page.itemsNamed(name))
        texts.append(item.text());
    return texts;
}

} // namespace

void TestReportLayout::rowsFieldsIgnoreCase()
{
    VariantRows rows({{{QStringLiteral("SiteADDRESS"), QStringLiteral("1 Main St")}}});
    QCOMPARE(rows.value(0, QStringLiteral("siteaddress")).toString(), QStringLiteral("1 Main St"));
    QCOMPARE(rows.value(0, QStringLiteral("SiteAddress")).toString(), QStringLiteral("1 Main St"));
    QVERIFY(!rows.value(0, QStringLiteral("missing")).isValid());
    QVERIFY(!rows.value(1, QStringLiteral("SiteADDRESS")).isValid());

    ReportContext ctx;
    ctx.rows = &rows;
    ctx.row = 0;
    QVERIFY(ctx.isNull(QStringLiteral("missing")));
    QCOMPARE(ctx.text(QStringLiteral("missing")), QString());
}

void TestReportLayout::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("footer");
    QTest::addColumn<QList<int>>("perPage");
    // Body 180 mm: 18 rows of 10 mm; a 20 mm header and a 10 mm footer leave 15.
    QTest::newRow("one page") << 5 << 0.0 << 0.0 << QList<int>{5};
    QTest::newRow("exactly full") << 18 << 0.0 << 0.0 << QList<int>{18};
    QTest::newRow("one over") << 19 << 0.0 << 0.0 << QList<int>{18, 1};
    QTest::newRow("header and footer") << 31 << 20.0 << 10.0 << QList<int>{15, 15, 1};
    QTest::newRow("no rows") << 0 << 20.0 << 10.0 << QList<int>{0};
}

void TestReportLayout::pagination()
{
    QFETCH(int, rows);
    QFETCH(double, header);
    QFETCH(double, footer);
    QFETCH(QList<int>, perPage);

    ReportDefinition def = smallPage();
    if (header > 0) {
        def.pageHeader = band(QStringLiteral("header"), header);
        def.pageHeader->elements.append(
            ReportElement::label(QStringLiteral("title"), {0, 0}, QStringLiteral("T"), Font));
    }
    if (footer > 0) {
        def.pageFooter = band(QStringLiteral("footer"), footer);
        def.pageFooter->elements.append(
            ReportElement::label(QStringLiteral("foot"), {0, 2}, QStringLiteral("F"), Font));
    }
    def.detail = numberedDetail(10);
    const ReportDocument doc = ReportLayout::run(def, numbered(rows));

    QCOMPARE(doc.pageCount(), int(perPage.size()));
    int next = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage &page = doc.pages[p];
        const auto details = page.itemsNamed(QStringLiteral("n"));
        QCOMPARE(int(details.size()), perPage[p]);
        for (int i = 0; i < details.size(); ++i) {
            QCOMPARE(details[i].text(), QString::number(next++));
            QCOMPARE(details[i].box.left(), 10.0);
            QCOMPARE(details[i].box.top(), 10.0 + header + 10.0 * i);
            QVERIFY(details[i].box.bottom() <= 200.0 - 10.0 - footer + 1e-9);
        }
        if (header > 0)
            QCOMPARE(page.firstNamed(QStringLiteral("title"))->box.top(), 10.0);
        if (footer > 0)
            QCOMPARE(page.firstNamed(QStringLiteral("foot"))->box.top(), 200.0 - 10.0 - footer + 2);
    }
    QCOMPARE(next, rows);
}

void TestReportLayout::pageFooterNumbersEveryPage()
{
    ReportDefinition def = smallPage();
    def.pageFooter = band(QStringLiteral("footer"), 10);
    def.pageFooter->elements.append(ReportElement::expression(
        QStringLiteral("page"), {0, 0}, [](const ReportContext &ctx) { return QString::number(ctx.pageNumber); },
        Font));
    def.detail = numberedDetail(10);

    const ReportDocument doc = ReportLayout::run(def, numbered(40));
    QCOMPARE(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(textsOnPage(doc.pages[p], QStringLiteral("page")), QStringList{QString::number(p + 1)});

    def.pageFooterOnLastPage = false;
    const ReportDocument withoutLast = ReportLayout::run(def, numbered(40));
    QVERIFY(withoutLast.pages[1].firstNamed(QStringLiteral("page")));
    QVERIFY(!withoutLast.pages[2].firstNamed(QStringLiteral("page")));
}

void TestReportLayout::growingTextPushesLaterBandsDown()
{
    TextMeasure measure;
    const double line = measure.lineHeight(Font);

    ReportDefinition def = smallPage();
    def.detail = band(QStringLiteral("detail"), 8);
    def.detail.elements.append(ReportElement::memo(
        QStringLiteral("memo"), {0, 2}, [](const ReportContext &ctx) { return ctx.text(QStringLiteral("text")); },
        Font));
    // Below the memo inside the band: moves down with it. Beside it: stays.
    def.detail.elements.append(ReportElement::label(QStringLiteral("below"), {0, 7}, QStringLiteral("B"), Font));
    ReportElement fixed = ReportElement::label(QStringLiteral("fixed"), {0, 0}, QStringLiteral("1\r\n2\r\n3"), Font);
    def.detail.elements.append(fixed);
    ReportBand after = band(QStringLiteral("after"), 5);
    after.elements.append(ReportElement::label(QStringLiteral("next"), {0, 0}, QStringLiteral("N"), Font));
    def.detail.children.append(after);

    const QString three = QStringLiteral("one\r\ntwo\r\nthree");
    const QString wraps = QStringLiteral("word ").repeated(60).trimmed();
    const ReportDocument doc = ReportLayout::run(def, VariantRows({{{QStringLiteral("text"), QStringLiteral("single")}},
                                                                   {{QStringLiteral("text"), three}},
                                                                   {{QStringLiteral("text"), wraps}}}));
    QCOMPARE(doc.pageCount(), 1);
    const auto memos = doc.pages[0].itemsNamed(QStringLiteral("memo"));
    const auto nexts = doc.pages[0].itemsNamed(QStringLiteral("next"));
    const auto belows = doc.pages[0].itemsNamed(QStringLiteral("below"));
    QCOMPARE(memos.size(), 3);

    // One line: the band keeps its 8 mm.
    QCOMPARE(memos[0].lines, QStringList{QStringLiteral("single")});
    QCOMPARE(nexts[0].box.top(), 10.0 + 8);
    QCOMPARE(belows[0].box.top(), 10.0 + 7);

    // Three lines: band and following bands grow by two lines.
    const double second = 10.0 + 8 + 5;
    QCOMPARE(memos[1].lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QCOMPARE(memos[1].box.top(), second + 2);
    QCOMPARE(memos[1].box.height(), 3 * line);
    QCOMPARE(belows[1].box.top(), second + 7 + 2 * line);
    QCOMPARE(nexts[1].box.top(), second + 8 + 2 * line);

    // A long paragraph wraps at the band's width, nothing lost, no line too wide.
    const auto &wrapped = memos[2];
    QVERIFY(wrapped.lines.size() > 3);
    QCOMPARE(wrapped.lines.join(QLatin1Char(' ')), wraps);
    for (const auto &l : wrapped.lines)
        QVERIFY(measure.width(l, Font) <= 80.0 + 1e-6);
    QCOMPARE(nexts[2].box.top(), wrapped.box.top() - 2 + 8 + (wrapped.lines.size() - 1) * line);

    // A text that does not stretch keeps its one line.
    QCOMPARE(doc.pages[0].firstNamed(QStringLiteral("fixed"))->lines, QStringList{QStringLiteral("1")});
}

void TestReportLayout::printConditions_data()
{
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<bool>("printed");
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << true;
    QTest::newRow("empty text is not null") << QVariant(QString(QLatin1String(""))) << true;
    QTest::newRow("invalid") << QVariant() << false;
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::QString)) << false;
}

void TestReportLayout::printConditions()
{
    QFETCH(QVariant, flag);
    QFETCH(bool, printed);

    ReportDefinition def = smallPage();
    def.detail = band(QStringLiteral("detail"), 10);
    ReportBand conditional = band(QStringLiteral("conditional"), 20);
    conditional.printWhen = [](const ReportContext &ctx) {
        return !ctx.isNull(QStringLiteral("flag"));
    };
    conditional.elements.append(ReportElement::label(QStringLiteral("c"), {0, 0}, QStringLiteral("C"), Font));
    // A child of a band that did not print still prints.
    ReportBand grandChild = band(QStringLiteral("grandchild"), 5);
    grandChild.elements.append(ReportElement::label(QStringLiteral("g"), {0, 0}, QStringLiteral("G"), Font));
    conditional.children.append(grandChild);
    def.detail.children.append(conditional);

    const ReportDocument doc = ReportLayout::run(def, VariantRows({{{QStringLiteral("flag"), flag}}}));
    QCOMPARE(doc.pages[0].firstNamed(QStringLiteral("c")) != nullptr, printed);
    QCOMPARE(doc.pages[0].firstNamed(QStringLiteral("g"))->box.top(), 10.0 + 10 + (printed ? 20 : 0));
}

void TestReportLayout::forceNewPageNeverLeavesABlankPage()
{
    ReportDefinition def = smallPage();
    def.pageHeader = band(QStringLiteral("header"), 15);
    ReportBand site = band(QStringLiteral("site"), 6);
    site.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("g"));
    };
    site.forceNewPage = true;
    site.elements.append(ReportElement::field(QStringLiteral("site"), {0, 0}, QStringLiteral("g"), Font));
    def.groups.append(site);
    def.detail = numberedDetail(10);

    const ReportDocument doc = ReportLayout::run(def, numbered(9, 3));
    QCOMPARE(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(textsOnPage(doc.pages[p], QStringLiteral("site")), QStringList{QString::number(p)});
        QCOMPARE(doc.pages[p].firstNamed(QStringLiteral("site"))->box.top(), 10.0 + 15);
        QCOMPARE(doc.pages[p].itemsNamed(QStringLiteral("n")).size(), 3);
    }
}

void TestReportLayout::keepTogether_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept with its first row") << true;
    QTest::newRow("left alone at the foot") << false;
}

void TestReportLayout::keepTogether()
{
    QFETCH(bool, keep);
    ReportDefinition def = smallPage();
    ReportBand medic = band(QStringLiteral("medic"), 5);
    medic.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("g"));
    };
    medic.keepTogether = keep;
    medic.elements.append(ReportElement::field(QStringLiteral("medic"), {0, 0}, QStringLiteral("g"), Font));
    ReportBand captions = band(QStringLiteral("captions"), 4);
    medic.children.append(captions);
    def.groups.append(medic);
    def.detail = numberedDetail(10);

    // Group 0: header 9 + 16 rows = 169 mm, leaving 11 mm: room for the
    // next header and its captions (9 mm) but not for its first row.
    VariantRows rows;
    for (int i = 0; i < 18; ++i)
        rows.append({{QStringLiteral("n"), i}, {QStringLiteral("g"), i < 16 ? 0 : 1}});
    const ReportDocument doc = ReportLayout::run(def, rows);

    QCOMPARE(doc.pageCount(), 2);
    const auto headers = where(doc, QStringLiteral("medic"));
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers[1], (QPair<int, double>(keep ? 1 : 0, keep ? 10.0 : 10.0 + 9 + 160)));
    QCOMPARE(where(doc, QStringLiteral("n")).at(16), (QPair<int, double>(1, keep ? 10.0 + 9 : 10.0)));
}

void TestReportLayout::repeatOnNewPage_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::newRow("repeated") << true;
    QTest::newRow("not repeated") << false;
}

void TestReportLayout::repeatOnNewPage()
{
    QFETCH(bool, repeat);
    ReportDefinition def = smallPage();
    def.pageHeader = band(QStringLiteral("header"), 20);
    ReportBand site = band(QStringLiteral("site"), 6);
    site.groupKey = [](const ReportContext &) {
        return QStringLiteral("one site");
    };
    site.elements.append(ReportElement::label(QStringLiteral("site"), {0, 0}, QStringLiteral("S"), Font));
    ReportBand medic = band(QStringLiteral("medic"), 5);
    medic.groupKey = [](const ReportContext &ctx) {
        return ctx.text(QStringLiteral("g"));
    };
    medic.repeatOnNewPage = repeat;
    medic.elements.append(ReportElement::field(QStringLiteral("medic"), {0, 0}, QStringLiteral("g"), Font));
    ReportBand captions = band(QStringLiteral("captions"), 4);
    captions.elements.append(ReportElement::label(QStringLiteral("caption"), {0, 0}, QStringLiteral("C"), Font));
    medic.children.append(captions);
    def.groups = {site, medic};
    def.detail = numberedDetail(10);

    // 160 mm of body: site 6 + medic 9 + 14 rows = 155; rows 14..19 go on page 2.
    const ReportDocument doc = ReportLayout::run(def, numbered(20, 100));
    QCOMPARE(doc.pageCount(), 2);
    const ReportPage &second = doc.pages[1];
    QVERIFY(!second.firstNamed(QStringLiteral("site")));
    QCOMPARE(second.firstNamed(QStringLiteral("medic")) != nullptr, repeat);
    QCOMPARE(second.firstNamed(QStringLiteral("caption")) != nullptr, repeat);
    const auto rows = second.itemsNamed(QStringLiteral("n"));
    QCOMPARE(rows.first().text(), QStringLiteral("14"));
    QCOMPARE(rows.first().box.top(), 10.0 + 20 + (repeat ? 9 : 0));
    if (repeat)
        QCOMPARE(second.firstNamed(QStringLiteral("medic"))->box.top(), 10.0 + 20);
}

void TestReportLayout::textTallerThanAPageIsSplitBetweenLines()
{
    ReportDefinition def = smallPage();
    def.pageHeader = band(QStringLiteral("header"), 10);
    def.detail = band(QStringLiteral("detail"), 10);
    def.detail.elements.append(ReportElement::label(QStringLiteral("top"), {0, 0}, QStringLiteral("top"), Font));
    def.detail.elements.append(ReportElement::memo(
        QStringLiteral("memo"), {0, 5}, [](const ReportContext &ctx) { return ctx.text(QStringLiteral("text")); },
        Font));
    ReportBand after = band(QStringLiteral("after"), 5);
    after.elements.append(ReportElement::label(QStringLiteral("after"), {0, 0}, QStringLiteral("A"), Font));
    def.detail.children.append(after);

    QStringList numbers;
    for (int i = 0; i < 150; ++i)
        numbers.append(QString::number(i));
    const ReportDocument doc
        = ReportLayout::run(def, VariantRows({{{QStringLiteral("text"), numbers.join(QStringLiteral("\r\n"))}}}));

    QVERIFY(doc.pageCount() >= 3);
    QStringList seen;
    for (const ReportPage &page : doc.pages) {
        for (const auto &item : page.itemsNamed(QStringLiteral("memo"))) {
            QVERIFY(item.box.top() >= 10.0 + 10 - 1e-9);
            QVERIFY(item.box.bottom() <= 190.0 + 1e-9);
            seen.append(item.lines);
        }
    }
    QCOMPARE(seen, numbers);
    QCOMPARE(where(doc, QStringLiteral("top")), (QList<QPair<int, double>>{{0, 20.0}}));
    const auto afterAt = where(doc, QStringLiteral("after"));
    QCOMPARE(afterAt.size(), 1);
    QCOMPARE(afterAt[0].first, doc.pageCount() - 1);
}

void TestReportLayout::pictureTallerThanAPageIsClipped()
{
    ReportDefinition def = smallPage();
    def.detail = band(QStringLiteral("detail"), 300);
    QImage tall(50, 1000, QImage::Format_RGB32);
    tall.fill(Qt::black);
    def.detail.elements.append(ReportElement::picture(QStringLiteral("pic"), QRectF(0, 0, 20, 300), tall, true));
    ReportBand after = band(QStringLiteral("after"), 5);
    after.elements.append(ReportElement::label(QStringLiteral("after"), {0, 0}, QStringLiteral("A"), Font));
    def.detail.children.append(after);

    const ReportDocument doc = ReportLayout::run(def, numbered(2));
    QCOMPARE(doc.pageCount(), 4);
    const auto pictures = where(doc, QStringLiteral("pic"));
    QCOMPARE(pictures, (QList<QPair<int, double>>{{0, 10.0}, {2, 10.0}}));
    const ReportItem *pic = doc.pages[0].firstNamed(QStringLiteral("pic"));
    QCOMPARE(pic->box.bottom(), 190.0);
    QCOMPARE(pic->source.height(), 1000.0 * 180 / 300);
    QCOMPARE(where(doc, QStringLiteral("after")), (QList<QPair<int, double>>{{1, 10.0}, {3, 10.0}}));
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
