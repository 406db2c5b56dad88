#pragma once

#include <QString>
#include <QStringList>

// The lines the copy run logs, saved as install.log: one line per entry, CR LF.
class InstallLog
{
public:
    void append(const QString &line) { m_lines.append(line); }
    const QStringList &lines() const { return m_lines; }
    QByteArray text() const;
    // False with the system's reason; an earlier install.log then stays.
    bool save(const QString &path, QString *reason = nullptr) const;

private:
    QStringList m_lines;
};
