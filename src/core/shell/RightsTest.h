#pragma once

#include <QString>

// Whether this user may run the program on the database in a folder: the
// file must exist, be writable by this user and have a write permission bit
// (a file without any is read-only even for root).
namespace RightsTest {

inline const QString DatabaseFile = QStringLiteral("medic.mdb");
inline const QString Refusal
    = QStringLiteral("You do not have sufficient rights to run this program. Ask system admin for help");

bool passes(const QString &folder);

} // namespace RightsTest
