#pragma once

#include "core/common/HelpViewer.h"

#include <QPointer>
#include <QString>

#include <memory>

class Desktop;
class HelpWindow;
class MessageBoxes;
class QHelpEngineCore;
class QUrl;

// Shows topics of medic.qch in the program's own help window.
class QtHelpViewer final : public HelpViewer
{
public:
    // helpFile defaults to medic.qch beside the program; the collection file
    // that Qt Help needs lives in the user's cache folder.
    QtHelpViewer(MessageBoxes &boxes, Desktop &desktop, const QString &helpFile = defaultHelpFile(),
                 const QString &collectionFile = defaultCollectionFile());
    ~QtHelpViewer() override;

    static QString defaultHelpFile();
    static QString defaultCollectionFile();
    static QString helpNamespace() { return QStringLiteral("vantrel.medic"); }

    void showContext(int helpContext) override;
    void showTopic(const QString &topic) override;

    // The help window once a topic has been shown; null before.
    HelpWindow *window() const;

private:
    bool ready();
    void show(const QUrl &url);

    MessageBoxes &m_boxes;
    Desktop &m_desktop;
    QString m_helpFile;
    QString m_collectionFile;
    std::unique_ptr<QHelpEngineCore> m_engine;
    std::unique_ptr<HelpWindow> m_window;
};
