#include "core/common/PictureMask.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {

// A picture built independently of the parser, so it can be written both as a mask and as a regular
// expression, and can produce texts that fit it.
struct Pattern
{
    enum class Kind { Digit, Letter, Any, Literal, Sequence, Choice, Optional, Repeat };
    Kind kind = Kind::Sequence;
    QChar ch;
    int count = -1;
    std::vector<Pattern> children;
};

const QString kLiterals = QStringLiteral("abA-.x#?@;*[]{},5 ");
const QString kSyntax = QStringLiteral("#?@;*[]{},0123456789");
const QStringList kTextPieces
    = {QStringLiteral("a"),      QStringLiteral("A"),         QStringLiteral("5"), QStringLiteral("-"),
       QStringLiteral("."),      QStringLiteral("#"),         QStringLiteral(","), QStringLiteral(" "),
       QStringLiteral("\u00e9"), QStringLiteral("\U0001F600")};

class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random.bounded(n)); }

    Pattern sequence(int depth)
    {
        Pattern seq;
        const int n = below(depth > 2 ? 3 : 5);
        for (int i = 0; i < n; ++i)
            seq.children.push_back(item(depth));
        return seq;
    }

    Pattern item(int depth)
    {
        Pattern p;
        const int pick = below(depth > 2 ? 4 : 8);
        switch (pick) {
        case 0:
            p.kind = Pattern::Kind::Digit;
            break;
        case 1:
            p.kind = Pattern::Kind::Letter;
            break;
        case 2:
            p.kind = Pattern::Kind::Any;
            break;
        case 3:
            p.kind = Pattern::Kind::Literal;
            p.ch = kLiterals.at(below(int(kLiterals.size())));
            break;
        case 4:
        case 5: {
            p.kind = pick == 4 ? Pattern::Kind::Choice : Pattern::Kind::Optional;
            const int n = 1 + below(3);
            for (int i = 0; i < n; ++i)
                p.children.push_back(sequence(depth + 1));
            break;
        }
        default:
            p.kind = Pattern::Kind::Repeat;
            p.count = below(3) == 0 ? -1 : below(4);
            p.children.push_back(item(depth + 1));
            break;
        }
        return p;
    }

    QString sample(const Pattern &p)
    {
        switch (p.kind) {
        case Pattern::Kind::Digit:
            return QString(QChar(u'0' + below(10)));
        case Pattern::Kind::Letter:
            return QStringList{QStringLiteral("q"), QStringLiteral("Z"), QStringLiteral("\u00e9")}.at(below(3));
        case Pattern::Kind::Any:
            return kTextPieces.at(below(int(kTextPieces.size())));
        case Pattern::Kind::Literal:
            return QString(p.ch);
        case Pattern::Kind::Sequence: {
            QString text;
            for (const auto &child : p.children)
                text += sample(child);
            return text;
        }
        case Pattern::Kind::Choice:
            return sample(p.children.at(std::size_t(below(int(p.children.size())))));
        case Pattern::Kind::Optional:
            return below(2) ? QString() : sample(p.children.at(std::size_t(below(int(p.children.size())))));
        case Pattern::Kind::Repeat: {
            QString text;
            const int n = p.count < 0 ? below(4) : p.count;
            for (int i = 0; i < n; ++i)
                text += sample(p.children.front());
            return text;
        }
        }
        return QString();
    }

    // Works on code points so that no half of a surrogate pair is left behind.
    QString mutate(const QString &text)
    {
        QList<uint> chars = text.toUcs4();
        const qsizetype at = chars.isEmpty() ? 0 : below(int(chars.size()));
        const QList<uint> piece = kTextPieces.at(below(int(kTextPieces.size()))).toUcs4();
        switch (below(3)) {
        case 0:
            chars.remove(at, chars.isEmpty() ? 0 : 1);
            break;
        case 1:
            chars.insert(at, piece.front());
            break;
        default:
            if (chars.isEmpty())
                chars = piece;
            else
                chars[at] = piece.front();
            break;
        }
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size());
    }

    QString randomPicture()
    {
        QString picture;
        const int n = below(25);
        for (int i = 0; i < n; ++i)
            picture += below(4) ? kSyntax.at(below(int(kSyntax.size()))) : kLiterals.at(below(int(kLiterals.size())));
        return picture;
    }

    QString randomText()
    {
        QString text;
        const int n = below(12);
        for (int i = 0; i < n; ++i)
            text += kTextPieces.at(below(int(kTextPieces.size())));
        return text;
    }

private:
    QRandomGenerator m_random;
};

QString alternatives(const Pattern &p, QString (*write)(const Pattern &), const QString &separator)
{
    QStringList parts;
    for (const auto &child : p.children)
        parts << write(child);
    return parts.join(separator);
}

QString toPicture(const Pattern &p)
{
    switch (p.kind) {
    case Pattern::Kind::Digit:
        return QStringLiteral("#");
    case Pattern::Kind::Letter:
        return QStringLiteral("?");
    case Pattern::Kind::Any:
        return QStringLiteral("@");
    case Pattern::Kind::Literal:
        // Digits need the escape too: after a "*" they would be read as a count.
        return QStringLiteral("#?@;*[]{},0123456789").contains(p.ch) ? QStringLiteral(";") + p.ch : QString(p.ch);
    case Pattern::Kind::Sequence:
        return alternatives(p, toPicture, QString());
    case Pattern::Kind::Choice:
        return u'{' + alternatives(p, toPicture, QStringLiteral(",")) + u'}';
    case Pattern::Kind::Optional:
        return u'[' + alternatives(p, toPicture, QStringLiteral(",")) + u']';
    case Pattern::Kind::Repeat:
        return u'*' + (p.count < 0 ? QString() : QString::number(p.count)) + toPicture(p.children.front());
    }
    return QString();
}

QString toRegex(const Pattern &p)
{
    switch (p.kind) {
    case Pattern::Kind::Digit:
        return QStringLiteral("[0-9]");
    case Pattern::Kind::Letter:
        return QStringLiteral("\\p{L}");
    case Pattern::Kind::Any:
        return QStringLiteral(".");
    case Pattern::Kind::Literal:
        return QRegularExpression::escape(QString(p.ch));
    case Pattern::Kind::Sequence:
        return alternatives(p, toRegex, QString());
    case Pattern::Kind::Choice:
        return QStringLiteral("(?:") + alternatives(p, toRegex, QStringLiteral("|")) + u')';
    case Pattern::Kind::Optional:
        return QStringLiteral("(?:") + alternatives(p, toRegex, QStringLiteral("|")) + QStringLiteral(")?");
    case Pattern::Kind::Repeat:
        return QStringLiteral("(?:") + toRegex(p.children.front()) + u')'
               + (p.count < 0 ? QStringLiteral("*") : QStringLiteral("{%1}").arg(p.count));
    }
    return QString();
}

} // namespace

class TestMaskFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomPicturesNeverCrash();
    void agreesWithRegularExpressions();
};

void TestMaskFuzz::randomPicturesNeverCrash()
{
    Generator generator(20020204);
    int valid = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString picture = generator.randomPicture();
        const PictureMask mask(picture);
        QVERIFY2(mask.isValid() != !mask.errorString().isEmpty(), qPrintable(picture));
        valid += mask.isValid() ? 1 : 0;
        for (int t = 0; t < 3; ++t) {
            const QString text = t == 0 ? picture : generator.randomText();
            if (!mask.isValid())
                QVERIFY2(!mask.matches(text), qPrintable(picture));
            else
                mask.matches(text);
        }
    }
    // The alphabet must keep producing a fair share of valid pictures, or the matcher goes unexercised.
    QVERIFY2(valid > 2000, qPrintable(QString::number(valid)));
}

void TestMaskFuzz::agreesWithRegularExpressions()
{
    Generator generator(8022);
    for (int i = 0; i < 5000; ++i) {
        const Pattern pattern = generator.sequence(0);
        const QString picture = toPicture(pattern);
        const PictureMask mask(picture);
        QVERIFY2(mask.isValid(), qPrintable(picture + QStringLiteral(": ") + mask.errorString()));
        const QRegularExpression regex(QStringLiteral("\\A(?:") + toRegex(pattern) + QStringLiteral(")\\z"),
                                       QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(regex.isValid(), qPrintable(regex.pattern()));

        const QString fitting = generator.sample(pattern);
        QVERIFY2(mask.matches(fitting), qPrintable(picture + QStringLiteral(" / ") + fitting));
        for (int m = 0; m < 6; ++m) {
            const QString text = generator.mutate(m < 3 ? fitting : generator.randomText());
            QVERIFY2(mask.matches(text) == regex.match(text).hasMatch(),
                     qPrintable(picture + QStringLiteral(" / ") + text + QStringLiteral(" / ") + regex.pattern()));
        }
    }
}

QTEST_GUILESS_MAIN(TestMaskFuzz)
#include "tst_maskfuzz.moc"
