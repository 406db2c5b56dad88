#pragma once

#include "core/common/FileDialogs.h"
#include "core/common/SaveFolder.h"

class QWidget;

// Save dialogs start where SaveFolder says, whatever folder the suggestion names.
class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    QString openPicture(const QString &startPath) override;
    QString saveFile(const QString &caption, const QString &startPath, const QString &filter,
                     bool askReplace = true) override;
    QString chooseFolder(const QString &caption, const QString &startPath) override;
    QStringList openFiles(const QString &caption, const QString &startPath, const QString &filter) override;

private:
    QWidget *m_parent;
    SaveFolder m_saveFolder;
};
