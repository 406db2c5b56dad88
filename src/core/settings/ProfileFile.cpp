#include "core/settings/ProfileFile.h"

#include "core/common/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <utility>

namespace {
const QByteArray kBom("\xEF\xBB\xBF");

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
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kBom)) {
        m_bom = true;
        bytes.remove(0, kBom.size());
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        m_encoding = Encoding::Windows1252;
        text = Windows1252::decode(bytes);
    }
    const qsizetype firstLf = text.indexOf(u'\n');
    m_crlf = firstLf > 0 && text.at(firstLf - 1) == u'\r';
    if (text.isEmpty())
        return;
    m_finalLineEnd = text.endsWith(u'\n');
    if (m_finalLineEnd)
        text.chop(1);
    m_lines = text.split(u'\n');
    for (QString &line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
}

qsizetype ProfileFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (isHeader(m_lines[i]) && sameName(headerName(m_lines[i]), section))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i]))
        ++i;
    return i;
}

ProfileFile::KeyLine ProfileFile::findKey(qsizetype header, const QString &key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        QStringView k;
        QStringView v;
        if (splitKeyLine(m_lines[i], &k, &v) && sameName(k, key))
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
        m_lines.append(u'[' + section + u']');
        m_lines.append(key + u'=' + clean);
    } else if (const KeyLine found = findKey(header, key); found.line >= 0) {
        QStringView k;
        QStringView v;
        splitKeyLine(m_lines[found.line], &k, &v);
        m_lines[found.line] = k.toString() + u'=' + clean;
    } else {
        // After the last non-blank line of the section, so the blank lines that
        // set off the next section stay where they are.
        qsizetype at = sectionEnd(header);
        while (at > header + 1 && trimmed(m_lines[at - 1]).isEmpty())
            --at;
        m_lines.insert(at, key + u'=' + clean);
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
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = m_lines.join(eol);
    if (!m_lines.isEmpty() && m_finalLineEnd)
        text += eol;

    QByteArray bytes;
    bool fits = false;
    if (m_encoding == Encoding::Windows1252)
        bytes = Windows1252::encode(text, &fits);
    if (!fits) {
        // A value the old code page cannot hold turns the file into UTF-8
        // rather than losing characters.
        m_encoding = Encoding::Utf8;
        bytes = text.toUtf8();
        if (m_bom)
            bytes.prepend(kBom);
    }

    // A file nobody may write is read-only, as the Windows attribute is; as
    // root the rename of QSaveFile would replace it all the same.
    const QFileInfo existing(m_path);
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (existing.isFile() && !(existing.permissions() & write)) {
        m_error = QStringLiteral("Unable to write to %1: the file is read-only").arg(m_path);
        return false;
    }
    QSaveFile file(m_path);
    bool opened = file.open(QIODevice::WriteOnly);
    // A new file gives others no rights (owner and group keep what the umask
    // gives them); a rewrite keeps the file's own, which QSaveFile copies.
    if (opened && !existing.exists())
        opened = file.setPermissions(file.permissions() & ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("Unable to write to %1: %2").arg(m_path, file.errorString());
        return false;
    }
    m_exists = true;
    m_error.clear();
    return true;
}
