#pragma once

#include <QString>

// What the header of a file says it is, read without opening it as a
// database: the Windows version's medic.mdb and medic.mdw are Microsoft Jet
// files, ours are not.
namespace JetFile {

enum class Kind { NotJet, Jet3, Jet4, Ace };

// NotJet also for a file that is missing or cannot be read.
Kind kindOf(const QString &path);
inline bool isJet(const QString &path)
{
    return kindOf(path) != Kind::NotJet;
}
// "Jet 3 (Access 97)" and so on, for messages.
QString describe(Kind kind);

} // namespace JetFile
