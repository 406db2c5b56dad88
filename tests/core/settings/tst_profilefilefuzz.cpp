#include "core/common/Windows1252.h"
#include "core/settings/ProfileFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Random keys and values written into settings files of every encoding and
// line-end style the profile functions read, saved, and read back. The seed is
// random each run; VANTREL_FUZZ_SEED=<n> repeats a failed run.
namespace {

enum class Style { Utf8, Utf8Marked, Windows1252, Windows1252Marked, Utf16LE, Utf16BE };
constexpr int StyleCount = 6;

const QStringList kLineEnds
    = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\r\r\n")};

QString withoutBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

class Generator
{
public:
    Generator(quint32 seed) : m_random(seed) {}

    int bounded(int n) { return m_random.bounded(n); }
    bool chance(int percent) { return bounded(100) < percent; }
    template<typename T> const T &pick(const QList<T> &list) { return list.at(bounded(int(list.size()))); }

    void setStyle(Style style) { m_codePage = style == Style::Windows1252 || style == Style::Windows1252Marked; }

    // A section or key name: no blanks at its ends, none of "=[]", no comment mark.
    QString name()
    {
        static const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const QString letters = ascii + QStringLiteral("\u00E9\u00DC\u00E7\u0153\u0160\u00FF")
                                + (m_codePage ? QString() : QStringLiteral("\u0141\u03C9\u0416"));
        const QString inner = letters + QStringLiteral("0123456789 _.-");
        QString name(1, letters.at(bounded(int(letters.size()))));
        const int length = bounded(10);
        for (int i = 0; i < length; ++i)
            name += inner.at(bounded(int(inner.size())));
        return withoutBlanks(name);
    }

    // The same name in another mix of upper and lower case.
    QString anyCase(const QString &name)
    {
        QString mixed = name;
        for (QChar &c : mixed)
            c = chance(50) ? c.toUpper() : c.toLower();
        return mixed;
    }

    QString value()
    {
        if (chance(3)) {
            // Past the length the profile functions give back.
            QString longValue;
            const int length = 2000 + bounded(100);
            for (int i = 0; i < length; ++i)
                longValue += QChar(u'a' + bounded(26));
            return longValue;
        }
        QStringList pieces
            = {"a",      "Z",      "7",      "=",     ";", "[", "]", " ", " ", "\\n", ",", "\u00E9", "\u00C3\u00A9",
               "\u20AC", "\u0153", "\u00FF", "\u00A0"};
        if (!m_codePage)
            pieces << "\u0141"
                   << "\u65E5\u672C"
                   << "\U0001F600"
                   << "\u00E4\u0301";
        QString value;
        const int length = bounded(12);
        for (int i = 0; i < length; ++i)
            value += pick(pieces);
        return value;
    }

    QString lineEnd(const QString &style) { return style.isEmpty() ? pick(kLineEnds) : style; }

private:
    QRandomGenerator m_random;
    bool m_codePage = false;
};

// What the file should give back: sections and keys by their folded names.
struct Model
{
    struct Section
    {
        QString name;
        QMap<QString, QPair<QString, QString>> keys; // folded key → (key, value)
    };
    QMap<QString, Section> sections;

    static QString expected(const QString &written) { return withoutBlanks(written).left(ProfileFile::MaxValueLength); }
};

QByteArray encode(const QString &text, Style style, int marks)
{
    QByteArray bytes;
    switch (style) {
    case Style::Utf8:
        return text.toUtf8();
    case Style::Utf8Marked:
        return QByteArray("\xEF\xBB\xBF").repeated(marks) + text.toUtf8();
    case Style::Windows1252:
    case Style::Windows1252Marked:
        return QByteArray("\xEF\xBB\xBF").repeated(marks) + Windows1252::encode(text);
    case Style::Utf16LE:
    case Style::Utf16BE:
        for (const QChar c : QString(marks, QChar(0xFEFF)) + text) {
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(style == Style::Utf16BE ? high : low);
            bytes.append(style == Style::Utf16BE ? low : high);
        }
        return bytes;
    }
    return bytes;
}

QString decode(const QByteArray &bytes, ProfileFile::Encoding encoding)
{
    switch (encoding) {
    case ProfileFile::Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case ProfileFile::Encoding::Windows1252:
        return Windows1252::decode(bytes);
    case ProfileFile::Encoding::Utf16LE:
    case ProfileFile::Encoding::Utf16BE:
        break;
    }
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += QChar(static_cast<char16_t>(encoding == ProfileFile::Encoding::Utf16BE ? first << 8 | second
                                                                                       : second << 8 | first));
    }
    return text;
}

ProfileFile::Encoding encodingOf(Style style)
{
    switch (style) {
    case Style::Utf8:
    case Style::Utf8Marked:
        return ProfileFile::Encoding::Utf8;
    case Style::Windows1252:
    case Style::Windows1252Marked:
        return ProfileFile::Encoding::Windows1252;
    case Style::Utf16LE:
        return ProfileFile::Encoding::Utf16LE;
    case Style::Utf16BE:
        return ProfileFile::Encoding::Utf16BE;
    }
    return ProfileFile::Encoding::Utf8;
}

} // namespace

class TestProfileFileFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedValuesReadBack();
};

void TestProfileFileFuzz::savedValuesReadBack()
{
    const QByteArray fixed = qgetenv("VANTREL_FUZZ_SEED");
    const quint32 seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
    Generator gen(seed);
    // Every save syncs the file to disk; in memory that costs nothing.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    QTemporaryDir dir(shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/vantrel-fuzz-XXXXXX")
                                                      : QDir::tempPath() + QStringLiteral("/vantrel-fuzz-XXXXXX"));
    QVERIFY(dir.isValid());

    // Bounded by count and, on a slow disk, by time.
    constexpr int Files = 250;
    constexpr int MinimumFiles = 25;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < Files && (round < MinimumFiles || clock.elapsed() < 3000); ++round) {
        const auto style = static_cast<Style>(gen.bounded(StyleCount));
        const bool codePage = style == Style::Windows1252 || style == Style::Windows1252Marked;
        gen.setStyle(style);
        const int marks = style == Style::Utf8 || style == Style::Windows1252 ? 0 : 1 + int(gen.chance(25));
        // Empty: a different line end on every line.
        const QString lineStyle = gen.chance(20) ? QString() : gen.pick(kLineEnds);
        const QString path = dir.filePath(QStringLiteral("fuzz%1.ini").arg(round));
        const auto where = [&](const QString &what) {
            return QStringLiteral("seed %1 (VANTREL_FUZZ_SEED=%1 repeats it), file %2: %3")
                .arg(seed)
                .arg(round)
                .arg(what);
        };

        Model model;
        QString text;
        qsizetype lastEnd = 0;
        const auto addLine = [&](const QString &line) {
            const QString end = gen.lineEnd(lineStyle);
            text += line + end;
            lastEnd = end.size();
        };
        if (gen.chance(30))
            addLine(QStringLiteral("; written by hand"));
        if (gen.chance(20))
            addLine(gen.name() + u'=' + gen.value());
        // The code page shows in the bytes only with a character UTF-8 cannot
        // be; once the writes replace it, the file may turn into UTF-8.
        if (codePage) {
            addLine(QStringLiteral("[Marker]"));
            addLine(QStringLiteral("m=\u00E9"));
            model.sections[QStringLiteral("marker")] = {QStringLiteral("Marker"), {{"m", {"m", "\u00E9"}}}};
        }
        const int sections = gen.bounded(4);
        for (int s = 0; s < sections; ++s) {
            const QString section = gen.name();
            if (model.sections.contains(section.toCaseFolded()))
                continue;
            Model::Section &entry = model.sections[section.toCaseFolded()];
            entry.name = section;
            addLine(QString(gen.bounded(2), u' ') + u'[' + QString(gen.bounded(2), u' ') + section + u']');
            const int keys = gen.bounded(5);
            for (int k = 0; k < keys; ++k) {
                const QString key = gen.name();
                if (entry.keys.contains(key.toCaseFolded()))
                    continue;
                const QString value = gen.value();
                entry.keys.insert(key.toCaseFolded(), {key, Model::expected(value)});
                addLine(key + QString(gen.bounded(2), u' ') + u'=' + value);
            }
            if (gen.chance(30))
                addLine(QString());
        }
        if (gen.chance(20))
            text.chop(lastEnd);
        // A file without line ends has no style: new lines get LF.
        const QString newLineEnd = text.contains(u'\n') || text.contains(u'\r') ? lineStyle : QStringLiteral("\n");
        {
            QFile file(path);
            const QByteArray bytes = encode(text, style, marks);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QByteArray prefix = encode(QString(), style, marks);

        for (int pass = 0; pass < 4; ++pass) {
            ProfileFile profile(path);
            const ProfileFile::Encoding encoding = profile.encoding();
            if (pass == 0 || !codePage)
                QVERIFY2(encoding == encodingOf(style), qPrintable(where("read in another encoding")));
            QVERIFY2(profile.hasByteOrderMark() == (marks > 0), qPrintable(where("byte-order mark lost")));
            for (const Model::Section &section : std::as_const(model.sections)) {
                for (const auto &[key, value] : section.keys) {
                    const QString read = profile.readString(gen.anyCase(section.name), gen.anyCase(key), "(none)");
                    QVERIFY2(
                        read == value,
                        qPrintable(where(
                            QStringLiteral("[%1] %2 read \"%3\", not \"%4\"").arg(section.name, key, read, value))));
                }
            }
            if (!model.sections.isEmpty())
                QVERIFY2(!profile.hasKey(gen.pick(model.sections.values()).name, gen.name() + u'#'),
                         qPrintable(where("found a key that was never written")));

            const bool batch = gen.chance(50);
            if (batch)
                profile.beginUpdate();
            const int writes = 1 + gen.bounded(6);
            for (int w = 0; w < writes; ++w) {
                QString section;
                QString key;
                const int what = gen.bounded(4);
                if (what < 3 && !model.sections.isEmpty()) {
                    section = gen.pick(model.sections.values()).name;
                    const auto &keys = model.sections[section.toCaseFolded()].keys;
                    key = what < 2 && !keys.isEmpty() ? gen.pick(keys.values()).first : gen.name();
                } else {
                    section = gen.name();
                    key = gen.name();
                }
                const QString value = gen.value();
                QVERIFY2(profile.writeString(gen.anyCase(section), gen.anyCase(key), value),
                         qPrintable(where(profile.errorString())));
                Model::Section &entry = model.sections[section.toCaseFolded()];
                if (entry.name.isEmpty())
                    entry.name = section;
                const auto known = entry.keys.constFind(key.toCaseFolded());
                entry.keys.insert(key.toCaseFolded(),
                                  {known == entry.keys.cend() ? key : known->first, Model::expected(value)});
            }
            if (batch)
                QVERIFY2(profile.commit(), qPrintable(where(profile.errorString())));

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.startsWith(prefix), qPrintable(where("byte-order marks changed")));
            const QString saved = decode(bytes.mid(prefix.size()), profile.encoding());
            if (!newLineEnd.isEmpty()) {
                QString rest = saved;
                rest.remove(newLineEnd);
                QVERIFY2(!rest.contains(u'\r') && !rest.contains(u'\n'),
                         qPrintable(where("a line end of another style was written")));
            }
            qsizetype headers = 0;
            for (const QString &line : saved.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
                if (line.trimmed().startsWith(u'['))
                    ++headers;
            }
            const qsizetype expectedHeaders = model.sections.size();
            QVERIFY2(headers == expectedHeaders,
                     qPrintable(where(QStringLiteral("%1 section headers, not %2").arg(headers).arg(expectedHeaders))));
        }
    }
}

QTEST_GUILESS_MAIN(TestProfileFileFuzz)
#include "tst_profilefilefuzz.moc"
