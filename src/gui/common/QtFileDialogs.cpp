#include "gui/common/QtFileDialogs.h"

#include <QFileDialog>

QString QtFileDialogs::openPicture(const QString &startPath)
{
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Open picture"), startPath,
                                        QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif);;All files (*)"));
}

QString QtFileDialogs::saveFile(const QString &caption, const QString &startPath, const QString &filter,
                                bool askReplace)
{
    const QString chosen
        = QFileDialog::getSaveFileName(m_parent, caption, m_saveFolder.startPath(startPath), filter, nullptr,
                                       askReplace ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    m_saveFolder.chosen(chosen);
    return chosen;
}

QString QtFileDialogs::chooseFolder(const QString &caption, const QString &startPath)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, startPath);
}

QStringList QtFileDialogs::openFiles(const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getOpenFileNames(m_parent, caption, startPath, filter);
}
