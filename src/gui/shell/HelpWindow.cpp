#include "gui/shell/HelpWindow.h"

#include "core/common/Desktop.h"
#include "gui/common/AccessibleRoles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEngineCore>
#include <QMainWindow>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads qthelp:// pages and their images out of the help file.
class HelpBrowser final : public QTextBrowser
{
public:
    HelpBrowser(QHelpEngineCore &engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) {}

    QVariant loadResource(int type, const QUrl &name) override
    {
        QUrl url = name;
        if (url.isRelative())
            url = source().resolved(url);
        if (url.scheme() == QLatin1String("qthelp")) {
            const QByteArray data = m_engine.fileData(url);
            if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
                return QString::fromUtf8(data);
            return data;
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngineCore &m_engine;
};

} // namespace

HelpWindow::HelpWindow(QHelpEngineCore &engine, Desktop &desktop, QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(engine), m_desktop(desktop)
{
    AccessibleRoles::install();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Vantrel Help"));
    buildUi();
    resize(720, 560);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

void HelpWindow::placeOverWorkArea()
{
    // Over the main window's work area, so the tool bar stays in sight.
    auto *main = qobject_cast<QMainWindow *>(QApplication::activeWindow());
    if (!main || !main->centralWidget())
        return;
    const QWidget *area = main->centralWidget();
    const QRect work(area->mapToGlobal(QPoint(0, 0)), area->size());
    resize(std::min(width(), work.width()), std::min(height(), work.height()));
    move(work.topLeft());
    m_placed = true;
}

void HelpWindow::buildUi()
{
    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    m_back = button(QStringLiteral("btnBack"), QStringLiteral("&Back"));
    m_forward = button(QStringLiteral("btnForward"), QStringLiteral("&Forward"));
    m_home = button(QStringLiteral("btnContents"), QStringLiteral("&Contents"));

    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    m_browser->setOpenLinks(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(m_home);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this,
            [this] { showUrl(QUrl(QStringLiteral("qthelp://vantrel.medic/doc/intro.htm"))); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Vantrel Help") : QStringLiteral("Vantrel Help - ") + title);
    });
}

void HelpWindow::showUrl(const QUrl &url)
{
    m_browser->setSource(url);
    if (!m_placed && !isVisible())
        placeOverWorkArea();
    show();
    raise();
    activateWindow();
}

void HelpWindow::followLink(const QUrl &link)
{
    const QUrl url = m_browser->source().resolved(link);
    if (url.scheme() == QLatin1String("qthelp")) {
        m_browser->setSource(url);
        return;
    }
    // Web and mail links leave the help file for the desktop's own programs.
    m_desktop.openUrl(url);
}

QUrl HelpWindow::currentUrl() const
{
    return m_browser->source();
}
