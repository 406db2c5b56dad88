#pragma once

#include <QString>

// Where a save dialog starts: the user's documents folder (XDG), then the
// folder of the last file saved while that folder still exists. Never the
// working folder, which for an installed program is its hidden data folder.
class SaveFolder
{
public:
    // The start path for a suggested file name (any folder part is dropped).
    QString startPath(const QString &suggestedName) const;
    // After a save dialog returned `path` (empty: cancelled, nothing changes).
    void chosen(const QString &path);
    QString lastFolder() const { return m_last; }

private:
    QString m_last;
};
