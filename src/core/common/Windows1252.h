#pragma once

#include <QByteArray>
#include <QString>

// The code page the original Windows program wrote its files and passwords in.
// Qt's own converters do not offer it without ICU. The five bytes the code page
// leaves undefined map to the C1 control of the same number, as Windows does,
// so every byte string survives decode and encode unchanged.
class Windows1252
{
public:
    static QString decode(const QByteArray &bytes);
    static QChar decode(unsigned char byte);
    // False in *ok when a character has no byte in the code page; such
    // characters come out as '?'.
    static QByteArray encode(const QString &text, bool *ok = nullptr);
    // -1 when the character has no byte in the code page.
    static int byteOf(QChar c);
};
