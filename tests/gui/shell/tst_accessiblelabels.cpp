#include "core/common/Switchboard.h"
#include "core/data/DataSet.h"
#include "core/mail/MailMessage.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/VariantRows.h"
#include "core/shell/WVerInfo.h"
#include "gui/records/TFormCEUCategories.h"
#include "gui/records/TFormManageCEUs.h"
#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmMedic.h"
#include "gui/records/TfrmMedic_Cert.h"
#include "gui/records/TfrmSites.h"
#include "gui/reminders/TfrmEmails.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/TfrmCompliance.h"
#include "gui/reports/TfrmExport.h"
#include "gui/reports/TfrmReport.h"
#include "gui/settings/TfrmDocuments.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/QtHelpViewer.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TChPasswordDlg.h"
#include "gui/shell/TPasswordDlg.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"
#include "gui/shell/Windows.h"

#include "AccessibleLabels.h"
#include "ShellFixture.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSqlError>
#include <QStatusBar>

using Window = Switchboard::Window;

namespace {

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

ReportDocument twoPages()
{
    ReportDefinition def;
    def.title = QStringLiteral("Reminders");
    def.detail.name = QStringLiteral("detail");
    def.detail.height = 100;
    def.detail.forceNewPage = true;
    def.detail.elements.append(
        ReportElement::rect(QStringLiteral("box"), QRectF(0, 0, 100, 50), 0, Qt::black, Qt::black));
    VariantRows rows;
    for (int i = 0; i < 2; ++i)
        rows.append({{QStringLiteral("n"), i}});
    return ReportLayout::run(def, rows);
}

} // namespace

// Every landed window, read as a screen reader reads it: a label is heard with
// the text it shows, so a counter, a version or a page number is heard as its value.
class TestAccessibleLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void labelsAreHeardAsShown_data();
    void labelsAreHeardAsShown();
    void valueLabelsAreHeardWithTheirValue();
    void controlsAreNamedAndWindowsAreWindows_data() { labelsAreHeardAsShown_data(); }
    void controlsAreNamedAndWindowsAreWindows();
    void anUnnamedControlOrAWindowThatIsNoneIsFound();

private:
    QWidget *open(const QString &window);

    ShellServices m_services;
    NoSwitchboard m_noSwitchboard;
    QTemporaryDir m_dir;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    AppContext m_context;
    std::unique_ptr<QtHelpViewer> m_help;
    std::unique_ptr<TfrmMedic> m_owner; // of the medic window's dialogs
    std::unique_ptr<QWidget> m_window;
};

void TestAccessibleLabels::initTestCase()
{
    m_ini = std::make_unique<TIniParams>(m_services.secrets, m_dir.filePath("medics.ini"));
    fillEverySetting(*m_ini);
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    m_db = std::make_unique<ShellDatabase>(Engine::SQLite, m_ini->workgroupKey());
    QVERIFY(m_db->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY(m_db->open(*m_dm));
    QSqlQuery q(m_dm->ADOConnection());
    QVERIFY(q.exec("INSERT INTO Sites (Site) VALUES ('NOR')"));
    for (const char *number : {"M1", "M2", "M3"}) {
        q.prepare("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, Status) VALUES (:n, 'Ann', :n, 1)");
        q.bindValue(":n", QString::fromLatin1(number));
        QVERIFY(q.exec());
        q.prepare("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT :n, SiteID, :main FROM Sites");
        q.bindValue(":n", QString::fromLatin1(number));
        q.bindValue(":main", m_dm->dialect().toDb(true, FieldKind::YesNo));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    m_services.clock.set(QDate(2026, 3, 10));
    m_context = m_services.context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    m_context.setSwitchboard(m_noSwitchboard);
    registerAllWindows();
}

void TestAccessibleLabels::cleanupTestCase()
{
    m_help.reset();
    for (Window kind : {Window::Medic, Window::Reminders})
        WindowRegistry::unregisterWindow(kind);
}

void TestAccessibleLabels::cleanup()
{
    m_window.reset();
    m_owner.reset();
    m_help.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_services.boxes.clear();
}

QWidget *TestAccessibleLabels::open(const QString &window)
{
    if (window == "main window") {
        // With every setting filled in and no password the start-up opens the medic window.
        auto *main = new TfrmSwitchboard(m_context);
        m_window.reset(main);
        main->resize(1200, 800);
        main->show();
        if (!QTest::qWaitFor([main] { return main->instance(Window::Medic) != nullptr; }))
            return nullptr;
        main->press(Window::Reminders);
        if (!main->instance(Window::Reminders))
            return nullptr;
        return main;
    }
    if (window == "medic window")
        m_window = std::make_unique<TfrmMedic>(m_context);
    else if (window == "compliance window")
        m_window = std::make_unique<TfrmCompliance>(m_context);
    else if (window == "reminders window")
        m_window = std::make_unique<TfrmReminders>(m_context);
    else if (window == "certification types")
        m_window = std::make_unique<TfrmCerts>(m_context);
    else if (window == "sites")
        m_window = std::make_unique<TfrmSites>(m_context);
    else if (window == "CEU categories")
        m_window = std::make_unique<TFormCEUCategories>(m_context);
    else if (window == "CEU records" || window == "certification editor") {
        m_owner = std::make_unique<TfrmMedic>(m_context);
        m_owner->show();
        if (window == "CEU records")
            m_window = std::make_unique<TFormManageCEUs>(m_context, *m_owner);
        else
            m_window = std::make_unique<TfrmMedic_Cert>(m_context, *m_owner);
    } else if (window == "reports")
        m_window = std::make_unique<TfrmReport>(m_context);
    else if (window == "export")
        m_window = std::make_unique<TfrmExport>(m_context);
    else if (window == "e-mails") {
        // As a reminder run leaves it: a page for each message.
        auto emails = std::make_unique<TfrmEmails>(m_context);
        MailMessage message;
        message.from = MailMessage::Address{QStringLiteral("Pat Doe"), QStringLiteral("pat@example.org")};
        message.to = {{QStringLiteral("Ann M1"), QStringLiteral("ann@example.org")}};
        message.cc = {{QStringLiteral("Sue Visor"), QStringLiteral("north@example.org")}};
        message.subject = QStringLiteral("Medic Cert Status  M1 - Ann M1");
        message.body = QStringLiteral("Dear Ann:");
        emails->addMsg(QStringLiteral("M1"), message);
        m_window = std::move(emails);
    } else if (window == "utilities")
        m_window = std::make_unique<TfrmDocuments>(m_context, [](QWidget *) {});
    else if (window == "generation dialog") {
        auto *dialog = new TfrmReminders_GenLetters(m_services.boxes);
        dialog->setNumberOfLetters(4);
        dialog->setNumberOfEmails(2);
        m_window.reset(dialog);
    } else if (window == "About box")
        m_window = std::make_unique<TAboutBox>(m_context, WVerInfo());
    else if (window == "password dialog")
        m_window = std::make_unique<TPasswordDlg>(m_dm->ADOConnection(), m_services.boxes);
    else if (window == "change password dialog")
        m_window = std::make_unique<TChPasswordDlg>(m_dm->ADOConnection(), m_services.boxes);
    else if (window == "help window") {
        m_help = std::make_unique<QtHelpViewer>(m_services.boxes, m_services.desktop,
                                                QStringLiteral(VANTREL_BIN_DIR "/medic.qch"),
                                                m_dir.filePath("collection.qhc"));
        m_help->showTopic(QStringLiteral("intro.htm"));
        return m_help->window();
    } else if (window == "preview") {
        auto *preview = new ReportPreview(twoPages(), m_services.files, m_services.boxes);
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window.reset(preview);
    }
    if (!m_window)
        return nullptr;
    m_window->show();
    return m_window.get();
}

void TestAccessibleLabels::labelsAreHeardAsShown_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window :
         {"main window", "medic window", "reminders window", "generation dialog", "About box", "password dialog",
          "change password dialog", "help window", "preview", "certification types", "sites", "CEU categories",
          "CEU records", "certification editor", "reports", "export", "e-mails", "utilities"})
        QTest::newRow(window) << QString::fromLatin1(window);
    QTest::newRow("compliance window") << QStringLiteral("compliance window");
}

void TestAccessibleLabels::labelsAreHeardAsShown()
{
    QFETCH(QString, window);
    QWidget *root = open(window);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(root));
    const QStringList misread = AccessibleLabels::misread(root);
    QVERIFY2(misread.isEmpty(), qPrintable(misread.join(QStringLiteral("\n"))));
}

namespace {

// Every focusable control a screen reader reaches without a name, as "role: object path".
void unnamedFocusable(QAccessibleInterface *node, QStringList &found, int depth = 0)
{
    if (!node || !node->isValid() || depth > 40 || node->state().invisible)
        return;
    const QAccessible::State state = node->state();
    // A button is pressed from the reader's list of buttons, focusable or not (a field's calendar button).
    const bool operable = state.focusable || node->role() == QAccessible::Button;
    if (operable && node->text(QAccessible::Name).trimmed().isEmpty()) {
        QString path;
        for (QObject *o = node->object(); o; o = o->parent())
            path.prepend(QLatin1Char('/')
                         + (o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName()));
        found << QStringLiteral("%1: %2").arg(int(node->role())).arg(path);
    }
    // Rows of a list or table are named by their cells' texts; an empty cell has none to give.
    if (node->role() == QAccessible::Table || node->role() == QAccessible::List || node->role() == QAccessible::Tree)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        unnamedFocusable(node->child(i), found, depth + 1);
}

// What a screen reader gets wrong in a window: a top level that is no window,
// a focusable control without a name, a line that is not a separator.
QStringList misheard(QWidget *root)
{
    QStringList found;
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(root);
    if (!top)
        return {QStringLiteral("no accessible interface")};
    if (top->role() != QAccessible::Window && top->role() != QAccessible::Dialog)
        found << QStringLiteral("top level is role %1").arg(int(top->role()));
    unnamedFocusable(top, found);
    for (QFrame *line : root->findChildren<QFrame *>()) {
        if (line->metaObject() == &QFrame::staticMetaObject
            && (line->frameShape() == QFrame::VLine || line->frameShape() == QFrame::HLine)
            && QAccessible::queryAccessibleInterface(line)->role() != QAccessible::Separator)
            found << QStringLiteral("line %1 is no separator").arg(line->objectName());
    }
    return found;
}

} // namespace

void TestAccessibleLabels::controlsAreNamedAndWindowsAreWindows()
{
    QFETCH(QString, window);
    QWidget *root = open(window);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(root));
    const QStringList wrong = misheard(root);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// The check itself: a field whose name was taken away and a frame as a top level are both reported.
void TestAccessibleLabels::anUnnamedControlOrAWindowThatIsNoneIsFound()
{
    QWidget *medic = open("medic window");
    QVERIFY(medic);
    QVERIFY(QTest::qWaitForWindowExposed(medic));
    QVERIFY(misheard(medic).isEmpty());
    auto *navigator = medic->findChild<QWidget *>("wwDBNavigator1");
    QVERIFY(navigator);
    auto *unnamed = new QLineEdit(navigator);
    unnamed->setObjectName(QStringLiteral("unnamed"));
    unnamed->show();
    const QStringList wrong = misheard(medic);
    QCOMPARE(wrong.size(), 1);
    QVERIFY2(wrong.first().endsWith(QStringLiteral("/wwDBNavigator1/unnamed")), qPrintable(wrong.first()));
    delete unnamed;
    QVERIFY(misheard(medic).isEmpty());

    QFrame bare;
    bare.setWindowTitle(QStringLiteral("Bare"));
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    const QStringList bareWrong = misheard(&bare);
    QCOMPARE(bareWrong.size(), 1);
    QVERIFY2(bareWrong.first().startsWith(QStringLiteral("top level is role")), qPrintable(bareWrong.first()));
}

// The values themselves, where a name used to replace them.
void TestAccessibleLabels::valueLabelsAreHeardWithTheirValue()
{
    QWidget *medic = open("medic window");
    QVERIFY(medic);
    auto *counter = medic->findChild<QStatusBar *>("StatusBar1")->findChild<QLabel *>("recordCounter");
    QVERIFY(counter);
    QCOMPARE(AccessibleLabels::accessibleName(*counter), QString("Record 1 of 3 "));
    static_cast<TfrmMedic *>(medic)->currentMedic()->next();
    QCOMPARE(AccessibleLabels::accessibleName(*counter), QString("Record 2 of 3 "));

    QWidget *about = open("About box");
    QVERIFY(about);
    QCOMPARE(AccessibleLabels::accessibleName(*about->findChild<QLabel *>("ProductName")), QString("Vantrel"));
    QCOMPARE(AccessibleLabels::accessibleName(*about->findChild<QLabel *>("Version")), QString("3.0"));
    QCOMPARE(AccessibleLabels::accessibleName(*about->findChild<QLabel *>("Link")), TAboutBox::webAddress());

    auto *preview = qobject_cast<ReportPreview *>(open("preview"));
    QVERIFY(preview);
    auto *page = preview->findChild<QLabel *>("lblPage");
    QVERIFY(!page->text().isEmpty());
    QCOMPARE(AccessibleLabels::accessibleName(*page), page->text());
}

QTEST_MAIN(TestAccessibleLabels)
#include "tst_accessiblelabels.moc"
