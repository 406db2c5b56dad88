#include "core/shell/WVerInfo.h"
#include "gui/shell/TAboutBox.h"

#include "ShellFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheVersionTable_data();
    void showsTheVersionTable();
    void missingEntriesGiveEmptyLabels();
    void linkOpensTheWebPage();
    void layoutAndNames();
    void returnPressesOk_data();
    void returnPressesOk();
};

void TestAboutBox::showsTheVersionTable_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("copyright");
    QTest::newRow("this release in 2010") << "3.0.0.1" << QDate(2010, 6, 1) << "3.0"
                                          << "(C) 2010 Maker";
    QTest::newRow("two parts") << "3.1" << QDate(2026, 1, 15) << "3"
                               << "(C) 2026 Maker";
}

void TestAboutBox::showsTheVersionTable()
{
    QFETCH(QString, fileVersion);
    QFETCH(QDate, today);
    QFETCH(QString, version);
    QFETCH(QString, copyright);
    ShellServices services;
    services.clock.set(today);
    AppContext context = services.context();
    const WVerInfo info({{WVerInfo::keyFor("ProductName"), "Product"},
                         {WVerInfo::keyFor("FileVersion"), fileVersion},
                         {WVerInfo::keyFor("LegalCopyright"), "(C) 2004 Maker"}});
    TAboutBox box(context, info);
    QCOMPARE(box.windowTitle(), QString("About"));
    QCOMPARE(box.findChild<QLabel *>("ProductName")->text(), QString("Product"));
    QCOMPARE(box.findChild<QLabel *>("Version")->text(), version);
    QCOMPARE(box.findChild<QLabel *>("Copyright")->text(), copyright);
}

void TestAboutBox::missingEntriesGiveEmptyLabels()
{
    ShellServices services;
    AppContext context = services.context();
    const WVerInfo none(QHash<QString, QString>{});
    TAboutBox box(context, none);
    for (const char *name : {"ProductName", "Version", "Copyright"})
        QCOMPARE(box.findChild<QLabel *>(name)->text(), QString());
}

void TestAboutBox::linkOpensTheWebPage()
{
    ShellServices services;
    AppContext context = services.context();
    const WVerInfo info;
    TAboutBox box(context, info);
    box.show();
    auto *link = box.findChild<QLabel *>("Link");
    QCOMPARE(link->text(), TAboutBox::webAddress());
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(services.desktop.urls, QList<QUrl>{QUrl(TAboutBox::webAddress())});
    QVERIFY(box.isVisible());

    services.desktop.result = false;
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(services.desktop.urls.size(), 2);
    QVERIFY(services.boxes.shown().isEmpty());
}

void TestAboutBox::layoutAndNames()
{
    ShellServices services;
    AppContext context = services.context();
    const WVerInfo info;
    TAboutBox box(context, info);
    box.show();
    QCOMPARE(box.size(), QSize(393, 372));
    QCOMPARE(box.findChild<QLabel *>("ProgramIcon")->size(), QSize(361, 57));
    QVERIFY(!box.findChild<QLabel *>("ProgramIcon")->pixmap().isNull());
    auto *ok = box.findChild<QPushButton *>("OKButton");
    QVERIFY(ok->isDefault());
    for (QWidget *w : box.findChildren<QWidget *>())
        if (w->inherits("QLabel") || w->inherits("QAbstractButton"))
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestAboutBox::returnPressesOk_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// A freshly opened box: the key goes where the user's keys go, to the focused control.
void TestAboutBox::returnPressesOk()
{
    QFETCH(int, key);
    ShellServices services;
    AppContext context = services.context();
    const WVerInfo info;
    TAboutBox box(context, info);
    box.show();
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    auto *ok = box.findChild<QPushButton *>("OKButton");
    QVERIFY(ok->isDefault());
    QCOMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(box.windowHandle(), Qt::Key(key));
    QTRY_VERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(services.desktop.urls.isEmpty());

    // Tab reaches the link, which opens the page by key.
    TAboutBox again(context, info);
    again.show();
    QApplication::setActiveWindow(&again);
    QVERIFY(QTest::qWaitForWindowActive(&again));
    QTest::keyClick(again.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), again.findChild<QLabel *>("Link"));
    QTest::keyClick(again.windowHandle(), Qt::Key(key));
    QCOMPARE(services.desktop.urls, QList<QUrl>{QUrl(TAboutBox::webAddress())});
    QVERIFY(again.isVisible());
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
