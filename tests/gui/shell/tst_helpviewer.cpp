#include "gui/shell/HelpWindow.h"
#include "gui/shell/QtHelpViewer.h"

#include "ShellFixture.h"

#include <QHelpEngineCore>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBrowser>

// The in-program help window over a real help file made by qhelpgenerator.
class TestHelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void missingHelpFileWarnsAndGoesOn();
    void showsTopicsByNameAndContext_data();
    void showsTopicsByNameAndContext();
    void unknownTopicsWarn();
    void linksStayInTheHelpFileOrGoToTheDesktop();
    void shippedHelpFileHasEveryWindowsPage_data();
    void shippedHelpFileHasEveryWindowsPage();
    void shippedPagesLinkOnlyToPagesThatExist();

private:
    QTemporaryDir m_dir;
    QString m_qch;
};

void TestHelpViewer::initTestCase()
{
    const QString generator = QStringLiteral("/usr/lib/qt6/libexec/qhelpgenerator");
    if (!QFileInfo(generator).isExecutable())
        QSKIP("qhelpgenerator is not installed");
    QVERIFY(writeFile(m_dir.filePath("intro.htm"),
                      "<html><head><title>Welcome</title></head><body><p>Introduction page</p>"
                      "<a href=\"medic.htm\">Medics</a> <a href=\"https://example.org/\">web</a></body></html>"));
    QVERIFY(writeFile(m_dir.filePath("medic.htm"),
                      "<html><head><title>Medics</title></head><body><p>Medic records page</p></body></html>"));
    QVERIFY(writeFile(m_dir.filePath("test.qhp"), R"(<?xml version="1.0" encoding="UTF-8"?>
<QtHelpProject version="1.0">
  <namespace>vantrel.medic</namespace>
  <virtualFolder>doc</virtualFolder>
  <filterSection>
    <keywords>
      <keyword name="Medics" id="1000" ref="medic.htm"/>
    </keywords>
    <files>
      <file>intro.htm</file>
      <file>medic.htm</file>
    </files>
  </filterSection>
</QtHelpProject>
)"));
    m_qch = m_dir.filePath("medic.qch");
    QProcess gen;
    gen.start(generator, {m_dir.filePath("test.qhp"), "-o", m_qch});
    QVERIFY(gen.waitForFinished(60000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
}

void TestHelpViewer::missingHelpFileWarnsAndGoesOn()
{
    ShellServices services;
    QtHelpViewer viewer(services.boxes, services.desktop, m_dir.filePath("nothing/medic.qch"),
                        m_dir.filePath("missing.qhc"));
    viewer.showTopic("intro.htm");
    viewer.showContext(1000);
    QCOMPARE(services.boxes.shown().size(), 2);
    QCOMPARE(services.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Warn);
    QVERIFY(services.boxes.lastText().contains("medic.qch"));
    QVERIFY(!viewer.window());
}

void TestHelpViewer::showsTopicsByNameAndContext_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::newRow("intro") << -1 << "intro.htm"
                           << "Introduction page";
    QTest::newRow("medic window") << 1000 << "medic.htm"
                                  << "Medic records page";
}

void TestHelpViewer::showsTopicsByNameAndContext()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, text);
    ShellServices services;
    QtHelpViewer viewer(services.boxes, services.desktop, m_qch, m_dir.filePath("collection.qhc"));
    if (context < 0)
        viewer.showTopic(page);
    else
        viewer.showContext(context);
    QVERIFY(services.boxes.shown().isEmpty());
    HelpWindow *window = viewer.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentUrl(), QUrl("qthelp://vantrel.medic/doc/" + page));
    QVERIFY2(window->browser()->toPlainText().contains(text), qPrintable(window->browser()->toPlainText()));
}

void TestHelpViewer::unknownTopicsWarn()
{
    ShellServices services;
    QtHelpViewer viewer(services.boxes, services.desktop, m_qch, m_dir.filePath("collection.qhc"));
    viewer.showContext(4242);
    viewer.showTopic("nothing.htm");
    QCOMPARE(services.boxes.shown().size(), 2);
    QCOMPARE(services.boxes.shown().at(0).kind, ScriptedMessageBoxes::Kind::Warn);
    QCOMPARE(services.boxes.shown().at(1).kind, ScriptedMessageBoxes::Kind::Warn);
    QVERIFY(!viewer.window());
}

void TestHelpViewer::linksStayInTheHelpFileOrGoToTheDesktop()
{
    ShellServices services;
    QtHelpViewer viewer(services.boxes, services.desktop, m_qch, m_dir.filePath("collection.qhc"));
    viewer.showTopic("intro.htm");
    QTextBrowser *browser = viewer.window()->browser();
    Q_EMIT browser->anchorClicked(QUrl("medic.htm"));
    QCOMPARE(viewer.window()->currentUrl(), QUrl("qthelp://vantrel.medic/doc/medic.htm"));
    Q_EMIT browser->anchorClicked(QUrl("https://example.org/"));
    QCOMPARE(services.desktop.urls, QList<QUrl>{QUrl("https://example.org/")});
    QCOMPARE(viewer.window()->currentUrl(), QUrl("qthelp://vantrel.medic/doc/medic.htm"));
}

void TestHelpViewer::shippedHelpFileHasEveryWindowsPage_data()
{
    QTest::addColumn<int>("context"); // -1: the topic by name
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("intro") << -1 << "intro.htm"
                           << "Welcome to Vantrel";
    QTest::newRow("medic") << 1000 << "medic.htm"
                           << "Medic records";
    QTest::newRow("certification editor") << 1100 << "certeditor.htm"
                                          << "Certification editor";
    QTest::newRow("certification types") << 1200 << "certs.htm"
                                         << "Certification types";
    QTest::newRow("sites") << 1300 << "sites.htm"
                           << "Sites";
    QTest::newRow("report criteria") << 1400 << "reports.htm"
                                     << "Certification report";
    QTest::newRow("reminders") << 1500 << "reminders.htm"
                               << "Reminders";
    QTest::newRow("utilities") << 1600 << "utilities.htm"
                               << "Utilities";
    QTest::newRow("export") << 1700 << "export.htm"
                            << "Export";
    // The status options and detail report have no context number; their pages are found by name.
    QTest::newRow("status report options") << -1 << "statusreport.htm"
                                           << "Status report options";
    QTest::newRow("detail report") << -1 << "detailreport.htm"
                                   << "Detail report";
}

void TestHelpViewer::shippedHelpFileHasEveryWindowsPage()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    QFETCH(QString, title);
    ShellServices services;
    QtHelpViewer viewer(services.boxes, services.desktop, QStringLiteral(VANTREL_BIN_DIR "/medic.qch"),
                        m_dir.filePath("shipped.qhc"));
    if (context < 0)
        viewer.showTopic(page);
    else
        viewer.showContext(context);
    QCOMPARE(services.boxes.texts(), QStringList());
    QVERIFY(viewer.window());
    QCOMPARE(viewer.window()->currentUrl(), QUrl("qthelp://vantrel.medic/doc/" + page));
    QCOMPARE(viewer.window()->browser()->documentTitle(), title);
    // A real page, not a stub.
    QVERIFY(viewer.window()->browser()->toPlainText().split(QRegularExpression("\\s+")).size() > 150);
}

void TestHelpViewer::shippedPagesLinkOnlyToPagesThatExist()
{
    QHelpEngineCore engine(m_dir.filePath("links.qhc"));
    engine.setReadOnly(false);
    QVERIFY(engine.setupData());
    QVERIFY2(engine.registerDocumentation(QStringLiteral(VANTREL_BIN_DIR "/medic.qch")), qPrintable(engine.error()));
    const QList<QUrl> pages = engine.files(QtHelpViewer::helpNamespace(), QString(), "htm");
    QVERIFY(pages.size() >= 10);
    const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    QStringList broken;
    for (const QUrl &page : pages) {
        const QString source = QString::fromUtf8(engine.fileData(page));
        for (auto it = href.globalMatch(source); it.hasNext();) {
            const QUrl target = page.resolved(QUrl(it.next().captured(1)));
            if (target.scheme() != QLatin1String("qthelp"))
                continue;
            QUrl file = target;
            file.setFragment(QString());
            const QString html = QString::fromUtf8(engine.fileData(file));
            const QRegularExpression anchor(QStringLiteral(R"((id|name)\s*=\s*"%1")").arg(target.fragment()));
            if (html.isEmpty() || (target.hasFragment() && !html.contains(anchor)))
                broken << page.fileName() + " -> " + target.toString();
        }
    }
    QCOMPARE(broken, QStringList());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
