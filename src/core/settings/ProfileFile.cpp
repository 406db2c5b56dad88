#include "core/settings/ProfileFile.h"

#include "core/common/PrivateFile.h"

#include "core/common/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {
const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// Takes every leading `mark` off `bytes`: an editor that adds a mark to a file
// that has one leaves two, and both are still marks, not text.
QByteArray stripMarks(QByteArray &bytes, const QByteArray &mark)
{
    qsizetype length = 0;
    while (QByteArrayView(bytes).sliced(length).startsWith(mark))
        length += mark.size();
    QByteArray marks = bytes.left(length);
    bytes.remove(0, length);
    return marks;
}

// By code unit, so that unpaired surrogates survive a save; a last odd byte
// is half a character and is dropped.
QString decodeUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return text;
}

QByteArray encodeUtf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(2 * text.size());
    for (const QChar c : text) {
        const auto high = static_cast<char>(c.unicode() >> 8);
        const auto low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// False when the bytes are no valid UTF-8.
bool decodeUtf8(const QByteArray &bytes, QString *text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(bytes);
    return !utf8.hasError();
}

// True when Windows-1252 bytes would read back as different text.
bool readsAsOtherUtf8(const QByteArray &bytes)
{
    const bool ascii
        = std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    QString text;
    return !ascii && decodeUtf8(bytes, &text);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

bool isHeader(const QString &line)
{
    return trimmed(line).startsWith(u'[');
}

QStringView headerName(const QString &line)
{
    QStringView inner = trimmed(line).mid(1);
    const qsizetype close = inner.indexOf(u']');
    if (close >= 0)
        inner = inner.left(close);
    return trimmed(inner);
}

bool splitKeyLine(const QString &line, QStringView *key, QStringView *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = trimmed(QStringView(line).left(eq));
    *value = trimmed(QStringView(line).mid(eq + 1));
    return !key->isEmpty();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isValidName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'\n') && !name.contains(u'\r') && !name.contains(u'=')
           && !name.contains(u'[') && !name.contains(u']');
}
} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.exists())
        return;
    m_exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readFailed = true;
        m_error = QStringLiteral("Unable to read %1: %2").arg(m_path, file.errorString());
        return;
    }
    decode(file.readAll());
}

void ProfileFile::decode(QByteArray bytes)
{
    QString text;
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        const bool bigEndian = bytes.startsWith(kUtf16BeBom);
        m_encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        m_bom = stripMarks(bytes, bigEndian ? kUtf16BeBom : kUtf16LeBom);
        text = decodeUtf16(bytes, bigEndian);
    } else {
        m_bom = stripMarks(bytes, kBom);
        if (!decodeUtf8(bytes, &text)) {
            m_encoding = Encoding::Windows1252;
            text = Windows1252::decode(bytes);
        }
    }
    splitLines(text);
}

void ProfileFile::splitLines(const QString &text)
{
    // Any run of CR and LF ends a line. CR LF and CR CR LF (a CR LF file
    // converted once more) are one line end each; the rest of a run makes
    // blank lines, which the lookup skips and a save writes back.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') {
            ++i;
            continue;
        }
        qsizetype length = 1;
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            length = 2;
        else if (c == u'\r' && i + 2 < text.size() && text.at(i + 1) == u'\r' && text.at(i + 2) == u'\n')
            length = 3;
        m_lines.append({text.mid(start, i - start), text.mid(i, length)});
        if (m_lines.size() == 1)
            m_lineEnd = m_lines.first().end;
        i += length;
        start = i;
    }
    if (start < text.size())
        m_lines.append({text.mid(start), QString()});
}

void ProfileFile::insertLine(qsizetype at, const QString &text)
{
    Line line{text, m_lineEnd};
    // A file without a final line end keeps it that way.
    if (at > 0 && m_lines[at - 1].end.isEmpty())
        std::swap(line.end, m_lines[at - 1].end);
    m_lines.insert(at, line);
}

QByteArray ProfileFile::encode()
{
    QString text;
    for (const Line &line : std::as_const(m_lines))
        text += line.text + line.end;
    if (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE)
        return m_bom + encodeUtf16(text, m_encoding == Encoding::Utf16BE);
    if (m_encoding == Encoding::Windows1252) {
        bool fits = false;
        const QByteArray bytes = Windows1252::encode(text, &fits);
        // Code-page bytes that happen to be valid UTF-8 would read back as
        // UTF-8 next time.
        if (fits && !readsAsOtherUtf8(bytes))
            return m_bom + bytes;
        // A value the old code page cannot hold turns the file into UTF-8
        // rather than losing characters.
        m_encoding = Encoding::Utf8;
    }
    return m_bom + text.toUtf8();
}

qsizetype ProfileFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (isHeader(m_lines[i].text) && sameName(headerName(m_lines[i].text), section))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i].text))
        ++i;
    return i;
}

ProfileFile::KeyLine ProfileFile::findKey(qsizetype header, const QString &key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        QStringView k;
        QStringView v;
        if (splitKeyLine(m_lines[i].text, &k, &v) && sameName(k, key))
            return {i, v.toString()};
    }
    return {};
}

bool ProfileFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

bool ProfileFile::hasKey(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    return header >= 0 && findKey(header, key).line >= 0;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return defaultValue;
    const KeyLine found = findKey(header, key);
    if (found.line < 0)
        return defaultValue;
    QString value = found.value;
    if (value.size() > MaxValueLength) {
        qsizetype cut = MaxValueLength;
        // Never leave half of a surrogate pair behind.
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

int ProfileFile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!isValidName(section) || !isValidName(key)) {
        m_error = QStringLiteral("Invalid section or key name [%1] %2").arg(section, key);
        return false;
    }
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');

    const qsizetype header = findSection(section);
    if (header < 0) {
        insertLine(m_lines.size(), u'[' + section + u']');
        insertLine(m_lines.size(), key + u'=' + clean);
    } else if (const KeyLine found = findKey(header, key); found.line >= 0) {
        QStringView k;
        QStringView v;
        QString &text = m_lines[found.line].text;
        splitKeyLine(text, &k, &v);
        text = k.toString() + u'=' + clean;
    } else {
        // After the last non-blank line of the section, so the blank lines that
        // set off the next section stay where they are.
        qsizetype at = sectionEnd(header);
        while (at > header + 1 && trimmed(m_lines[at - 1].text).isEmpty())
            --at;
        insertLine(at, key + u'=' + clean);
    }
    return m_updateDepth > 0 ? true : save();
}

void ProfileFile::beginUpdate()
{
    ++m_updateDepth;
}

bool ProfileFile::commit()
{
    if (m_updateDepth > 0)
        --m_updateDepth;
    return m_updateDepth > 0 ? true : save();
}

bool ProfileFile::saveAs(const QString &path)
{
    m_path = path;
    return save();
}

bool ProfileFile::save()
{
    if (m_readFailed) {
        // Writing now would drop every line we could not read.
        m_error = QStringLiteral("Unable to read %1").arg(m_path);
        return false;
    }
    const QByteArray bytes = encode();

    // A file nobody may write is read-only, as the Windows attribute is; as
    // root the rename of QSaveFile would replace it all the same.
    const QFileInfo existing(m_path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (existing.isFile() && !(existing.permissions() & write)) {
        m_error = QStringLiteral("Unable to write to %1: the file is read-only").arg(m_path);
        return false;
    }
    // QSaveFile writes through a link; one planted by another user in a
    // shared folder would choose the file that gets replaced.
    if (PrivateFile::isForeignLink(m_path)) {
        m_error = QStringLiteral("Unable to write to %1: %2").arg(m_path, PrivateFile::foreignLinkMessage(m_path));
        return false;
    }
    QSaveFile file(m_path);
    bool opened = file.open(QIODevice::WriteOnly);
    // A new file gives others no rights (owner and group keep what the umask
    // gives them); a rewrite keeps the file's own, which QSaveFile copies.
    if (opened && !existing.exists())
        opened = PrivateFile::restrictNew(file);
    QString reason;
    if (!opened) {
        m_error = QStringLiteral("Unable to write to %1: %2").arg(m_path, file.errorString());
        return false;
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("Unable to write to %1: %2").arg(m_path, PrivateFile::writeFailure(file));
        return false;
    }
    if (!PrivateFile::commit(file, &reason)) {
        m_error = QStringLiteral("Unable to write to %1: %2").arg(m_path, reason);
        return false;
    }
    m_exists = true;
    m_error.clear();
    return true;
}
