#pragma once

#include "core/common/FileDialogs.h"

class QWidget;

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
};
