#include "gui/shell/QtHelpViewer.h"

#include "core/common/MessageBoxes.h"
#include "gui/shell/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QStandardPaths>
#include <QUrl>

QtHelpViewer::QtHelpViewer(MessageBoxes &boxes, Desktop &desktop, const QString &helpFile,
                           const QString &collectionFile)
    : m_boxes(boxes), m_desktop(desktop), m_helpFile(helpFile), m_collectionFile(collectionFile)
{}

QtHelpViewer::~QtHelpViewer() = default;

QString QtHelpViewer::defaultHelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("medic.qch"));
}

QString QtHelpViewer::defaultCollectionFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("medic.qhc"));
}

HelpWindow *QtHelpViewer::window() const
{
    return m_window.get();
}

bool QtHelpViewer::ready()
{
    if (!QFileInfo(m_helpFile).isFile()) {
        m_boxes.warn(QStringLiteral("The help file %1 was not found.").arg(QDir::toNativeSeparators(m_helpFile)));
        return false;
    }
    if (m_engine)
        return true;
    QDir().mkpath(QFileInfo(m_collectionFile).absolutePath());
    auto engine = std::make_unique<QHelpEngineCore>(m_collectionFile);
    engine->setReadOnly(false);
    if (!engine->setupData()) {
        m_boxes.warn(QStringLiteral("The help system could not be started: %1").arg(engine->error()));
        return false;
    }
    // The collection may still name a help file of another copy of the program.
    const QString registered = engine->documentationFileName(helpNamespace());
    if (!registered.isEmpty() && QFileInfo(registered).canonicalFilePath() != QFileInfo(m_helpFile).canonicalFilePath())
        engine->unregisterDocumentation(helpNamespace());
    if (engine->documentationFileName(helpNamespace()).isEmpty() && !engine->registerDocumentation(m_helpFile)) {
        m_boxes.warn(QStringLiteral("The help file %1 could not be opened: %2")
                         .arg(QDir::toNativeSeparators(m_helpFile), engine->error()));
        return false;
    }
    m_engine = std::move(engine);
    return true;
}

void QtHelpViewer::showContext(int helpContext)
{
    if (!ready())
        return;
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(QString::number(helpContext));
    if (links.isEmpty()) {
        m_boxes.warn(QStringLiteral("The help file has no topic for context %1.").arg(helpContext));
        return;
    }
    show(links.first().url);
}

void QtHelpViewer::showTopic(const QString &topic)
{
    if (!ready())
        return;
    const QUrl url(QStringLiteral("qthelp://%1/doc/%2").arg(helpNamespace(), topic));
    if (m_engine->fileData(url).isEmpty()) {
        m_boxes.warn(QStringLiteral("The help file has no topic %1.").arg(topic));
        return;
    }
    show(url);
}

void QtHelpViewer::show(const QUrl &url)
{
    if (!m_window)
        m_window = std::make_unique<HelpWindow>(*m_engine, m_desktop);
    m_window->showUrl(url);
}
