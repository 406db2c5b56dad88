#include "core/common/PictureMask.h"

#include <QChar>
#include <QList>

#include <vector>

namespace {

// Pictures are program constants; these limits only stop a broken one from exhausting the stack or memory.
constexpr int kMaxDepth = 100;
constexpr std::size_t kMaxStates = 100000;
constexpr int kCountCap = 1000000;

struct Node
{
    enum class Kind { Digit, Letter, Any, Literal, Sequence, Choice, Optional, Repeat };
    Kind kind = Kind::Sequence;
    char32_t ch = 0;
    int count = -1; // Repeat: -1 for any number
    std::vector<Node> children;
};

class Parser
{
public:
    explicit Parser(const QString &picture) : m_text(picture.toUcs4()) {}

    bool parse(Node &root)
    {
        root.kind = Node::Kind::Sequence;
        return parseSequence(root, 0, false);
    }

    QString error;

private:
    bool fail(const QString &message, qsizetype at)
    {
        error = QStringLiteral("%1 at character %2").arg(message).arg(at + 1);
        return false;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char32_t peek() const { return m_text.at(m_pos); }

    bool parseSequence(Node &seq, int depth, bool inGroup)
    {
        while (!atEnd()) {
            const char32_t c = peek();
            if (c == U'}' || c == U']') {
                if (inGroup)
                    return true;
                return fail(QStringLiteral("\"%1\" without its opening bracket").arg(QChar(c)), m_pos);
            }
            if (c == U',' && inGroup)
                return true;
            Node item;
            if (!parseItem(item, depth))
                return false;
            seq.children.push_back(std::move(item));
        }
        return true;
    }

    bool parseGroup(Node &choice, int depth)
    {
        const qsizetype open = m_pos;
        const char32_t closer = peek() == U'{' ? U'}' : U']';
        ++m_pos;
        choice.kind = Node::Kind::Choice;
        ++m_groupDepth;
        for (;;) {
            Node alternative;
            if (!parseSequence(alternative, depth + 1, true))
                return false;
            choice.children.push_back(std::move(alternative));
            if (atEnd())
                return fail(QStringLiteral("\"%1\" is never closed").arg(QChar(m_text.at(open))), open);
            const char32_t c = peek();
            ++m_pos;
            if (c == closer) {
                --m_groupDepth;
                return true;
            }
            if (c != U',')
                return fail(QStringLiteral("\"%1\" closed by \"%2\"").arg(QChar(m_text.at(open)), QChar(c)), m_pos - 1);
        }
    }

    bool parseItem(Node &item, int depth)
    {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("Nested too deeply"), m_pos);
        const char32_t c = peek();
        switch (c) {
        case U'#':
            item.kind = Node::Kind::Digit;
            ++m_pos;
            return true;
        case U'?':
            item.kind = Node::Kind::Letter;
            ++m_pos;
            return true;
        case U'@':
            item.kind = Node::Kind::Any;
            ++m_pos;
            return true;
        case U';':
            if (m_pos + 1 >= m_text.size())
                return fail(QStringLiteral("\";\" without a character to take literally"), m_pos);
            item.kind = Node::Kind::Literal;
            item.ch = m_text.at(m_pos + 1);
            m_pos += 2;
            return true;
        case U'*': {
            const qsizetype star = m_pos++;
            item.kind = Node::Kind::Repeat;
            while (!atEnd() && peek() >= U'0' && peek() <= U'9') {
                const int digit = int(peek() - U'0');
                item.count = item.count < 0 ? digit : std::min(kCountCap, item.count * 10 + digit);
                ++m_pos;
            }
            if (atEnd() || (peek() == U',' && m_groupDepth > 0) || peek() == U'}' || peek() == U']')
                return fail(QStringLiteral("\"*\" without anything to repeat"), star);
            Node child;
            if (!parseItem(child, depth + 1))
                return false;
            item.children.push_back(std::move(child));
            return true;
        }
        case U'[': {
            Node choice;
            if (!parseGroup(choice, depth))
                return false;
            item.kind = Node::Kind::Optional;
            item.children.push_back(std::move(choice));
            return true;
        }
        case U'{':
            return parseGroup(item, depth);
        default:
            item.kind = Node::Kind::Literal;
            item.ch = c;
            ++m_pos;
            return true;
        }
    }

    QList<uint> m_text;
    qsizetype m_pos = 0;
    int m_groupDepth = 0; // a comma separates alternatives only inside a group
};

} // namespace

struct PictureMask::Program
{
    enum class Op : quint8 { Digit, Letter, Any, Literal, Split, Match };
    struct State
    {
        Op op;
        char32_t ch;
        int out;
        int out2;
    };

    std::vector<State> states;
    int start = 0;
    bool tooLarge = false;

    Program() { states.push_back({Op::Match, 0, -1, -1}); }

    int add(Op op, char32_t ch, int out, int out2 = -1)
    {
        if (states.size() >= kMaxStates) {
            tooLarge = true;
            return -1;
        }
        states.push_back({op, ch, out, out2});
        return int(states.size() - 1);
    }

    // Builds back to front: every node is compiled knowing the state that follows it.
    int compile(const Node &node, int next)
    {
        switch (node.kind) {
        case Node::Kind::Digit:
            return add(Op::Digit, 0, next);
        case Node::Kind::Letter:
            return add(Op::Letter, 0, next);
        case Node::Kind::Any:
            return add(Op::Any, 0, next);
        case Node::Kind::Literal:
            return add(Op::Literal, node.ch, next);
        case Node::Kind::Sequence:
            for (auto it = node.children.rbegin(); it != node.children.rend() && next >= 0; ++it)
                next = compile(*it, next);
            return next;
        case Node::Kind::Choice: {
            int start = compile(node.children.back(), next);
            for (auto it = node.children.rbegin() + 1; it != node.children.rend() && start >= 0; ++it) {
                const int alternative = compile(*it, next);
                start = alternative < 0 ? -1 : add(Op::Split, 0, alternative, start);
            }
            return start;
        }
        case Node::Kind::Optional: {
            const int body = compile(node.children.front(), next);
            return body < 0 ? -1 : add(Op::Split, 0, body, next);
        }
        case Node::Kind::Repeat:
            if (node.count < 0) {
                const int loop = add(Op::Split, 0, -1, next);
                if (loop < 0)
                    return -1;
                const int body = compile(node.children.front(), loop);
                if (body < 0)
                    return -1;
                states[std::size_t(loop)].out = body;
                return loop;
            }
            for (int i = 0; i < node.count && next >= 0; ++i) {
                const std::size_t before = states.size();
                const int body = compile(node.children.front(), next);
                if (body >= 0 && states.size() == before)
                    break; // the part is empty: repeating it changes nothing
                next = body;
            }
            return next;
        }
        return -1;
    }

    static bool accepts(const State &state, char32_t c)
    {
        switch (state.op) {
        case Op::Digit:
            return c >= U'0' && c <= U'9';
        case Op::Letter:
            return QChar::isLetter(c);
        case Op::Any:
            return true;
        case Op::Literal:
            return c == state.ch;
        case Op::Split:
        case Op::Match:
            break;
        }
        return false;
    }
};

PictureMask::PictureMask() : PictureMask(QString()) {}

PictureMask::PictureMask(const QString &picture) : m_picture(picture)
{
    Parser parser(picture);
    Node root;
    if (!parser.parse(root)) {
        m_error = parser.error;
        return;
    }
    auto program = std::make_shared<Program>();
    program->start = program->compile(root, 0);
    if (program->tooLarge) {
        m_error = QStringLiteral("The mask expands to more than %1 places").arg(kMaxStates);
        return;
    }
    m_program = std::move(program);
}

bool PictureMask::matches(const QString &text) const
{
    if (!m_program)
        return false;
    const auto &states = m_program->states;
    using Op = Program::Op;

    // mark[s] holds the last step whose set already contains s; the split closure uses its own stack,
    // so long chains of alternatives cannot overflow the call stack.
    std::vector<qsizetype> mark(states.size(), -1);
    std::vector<int> current, next, pending;
    auto addClosure = [&](int from, qsizetype step, std::vector<int> &set) {
        pending.push_back(from);
        while (!pending.empty()) {
            const int s = pending.back();
            pending.pop_back();
            if (mark[std::size_t(s)] == step)
                continue;
            mark[std::size_t(s)] = step;
            const auto &state = states[std::size_t(s)];
            if (state.op == Op::Split) {
                pending.push_back(state.out2);
                pending.push_back(state.out);
            } else {
                set.push_back(s);
            }
        }
    };

    addClosure(m_program->start, 0, current);
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        next.clear();
        for (const int s : current) {
            const auto &state = states[std::size_t(s)];
            if (Program::accepts(state, chars.at(i)))
                addClosure(state.out, i + 1, next);
        }
        if (next.empty())
            return false;
        current.swap(next);
    }
    for (const int s : current) {
        if (states[std::size_t(s)].op == Op::Match)
            return true;
    }
    return false;
}
