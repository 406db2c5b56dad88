#include "core/migrate/JetFile.h"

#include <QFile>

namespace JetFile {

Kind kindOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Kind::NotJet;
    const QByteArray head = f.read(0x18);
    if (head.size() < 0x18 || head.at(0) != 0)
        return Kind::NotJet;
    const QByteArray magic = head.mid(4, 15);
    if (magic != "Standard Jet DB" && magic != "Standard ACE DB")
        return Kind::NotJet;
    switch (static_cast<unsigned char>(head.at(0x14))) {
    case 0x00:
        return Kind::Jet3;
    case 0x01:
        return Kind::Jet4;
    default:
        return Kind::Ace;
    }
}

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Jet3:
        return QStringLiteral("Jet 3 (Access 97)");
    case Kind::Jet4:
        return QStringLiteral("Jet 4 (Access 2000-2003)");
    case Kind::Ace:
        return QStringLiteral("ACE (Access 2007 or later)");
    case Kind::NotJet:
        break;
    }
    return QStringLiteral("not a Jet file");
}

} // namespace JetFile
