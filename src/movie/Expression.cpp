// The expression forms of Expression.h: a tokenizer and a recursive-descent parser into
// steps in postfix order, and a stack machine that works them out at a frame.
#include "movie/Expression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "movie/Animation.h"

namespace movie {

namespace {

// Turns a property's expression text into a short list of steps once, so that working out a frame
// needs no text. Expression::Parse lets the parser pull tokens with one token of lookahead and
// emit a step as soon as its operands have been emitted, while counting the values the steps will
// hold. Evaluate relies on that count: it runs the steps over a fixed array without checking
// bounds. It reads the property's keys through the Keys passed in, and the loops, wiggle and
// `value` build on them. Text outside the known forms makes Parse return false and leaves its
// output alone.
constexpr size_t kMaxText = 4096;  // longer texts are rigs, never one of the forms
constexpr size_t kMaxSteps = 256;
// Counted in Unary, so a chain of signs uses it up as well as brackets do; it bounds the parser's
// recursion.
constexpr int kMaxDepth = 32;   // of nested brackets and calls
// Also the size of Evaluate's array: Emit refuses a step that would go past it.
constexpr int kMaxStack = 64;   // values the steps hold at once
// Applied to number literals by the parser and to computed values by Finite.
constexpr float kLimit = 1e6f;  // what a value may reach, as the loader's coordinates

using Op = Expression::Step::Op;

// The text is a view into the parsed string, for a String without its quotes, so a token must not
// outlive that string.
struct Token {
    enum class Kind { End, Number, String, Name, Symbol, Bad } kind = Kind::End;
    std::string_view text;
    double number = 0;
};

class Tokens {
public:
    // Reads the first token at once, so Peek has one from the start.
    explicit Tokens(std::string_view text) : m_text(text) { Next(); }
    const Token& Peek() const { return m_token; }
    Token Take() {
        Token t = m_token;
        Next();
        return t;
    }
    // Moves on only when the symbol matches, so a caller can try one alternative after another on
    // the same token.
    bool TakeSymbol(char c) {
        if (m_token.kind != Token::Kind::Symbol || m_token.text[0] != c) return false;
        Next();
        return true;
    }
    // Compares the whole name: `valueAt` is not taken for `value`.
    bool TakeName(std::string_view name) {
        if (m_token.kind != Token::Kind::Name || m_token.text != name) return false;
        Next();
        return true;
    }

private:
    // The casts matter: the <cctype> functions are undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    static bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
    // The dot belongs to the name, so `value.x` is one name, which matches nothing in the parser
    // and makes it fail.
    static bool NamePart(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

    void Next() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
        // A reset token has kind End, so reaching the end of the text needs nothing more.
        m_token = {};
        if (m_at == m_text.size()) return;
        const size_t from = m_at;
        const char c = m_text[m_at];
        if (NameStart(c)) {
            while (m_at < m_text.size() && NamePart(m_text[m_at])) ++m_at;
            m_token = {Token::Kind::Name, m_text.substr(from, m_at - from)};
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && m_at + 1 < m_text.size() &&
                    std::isdigit(static_cast<unsigned char>(m_text[m_at + 1])))) {
            Number(from);
        } else if (c == '\'' || c == '"') {
            // The string runs to the next quote of the same kind; a backslash does not escape it.
            const size_t end = m_text.find(c, m_at + 1);
            if (end == std::string_view::npos) {
                // A Bad token fits no rule, so the parse fails on it; moving to the end of the
                // text means nothing after it is read.
                m_token.kind = Token::Kind::Bad;
                m_at = m_text.size();
                return;
            }
            m_token = {Token::Kind::String, m_text.substr(m_at + 1, end - m_at - 1)};
            m_at = end + 1;
        } else if (std::strchr("()[],;=+-*/", c)) {
            m_token = {Token::Kind::Symbol, m_text.substr(m_at, 1)};
            ++m_at;
        } else {
            m_token.kind = Token::Kind::Bad;
            m_at = m_text.size();
        }
    }

    // Digits, a fraction and an exponent, as JSON writes them; nothing in it may overflow.
    void Number(size_t from) {
        double v = 0, scale = 1;
        bool fraction = false;
        int digits = 0;
        for (; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '.' && !fraction) {
                fraction = true;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // Leading zeros count too. Thirty digits keep v below 1e30, far inside a double.
                if (++digits > 30) return Bad();
                if (fraction) scale /= 10;
                // For 1.25, v goes 1, then 1 + 2 * 0.1 = 1.2, then 1.2 + 5 * 0.01 = 1.25.
                v = fraction ? v + (c - '0') * scale : v * 10 + (c - '0');
            } else {
                break;
            }
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            int sign = 1, exponent = 0;
            if (m_at < m_text.size() && (m_text[m_at] == '-' || m_text[m_at] == '+'))
                sign = m_text[m_at++] == '-' ? -1 : 1;
            // An exponent needs at least one digit: `2e` and `2e+` are refused.
            if (m_at == m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[m_at]))) return Bad();
            for (; m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])); ++m_at)
                exponent = std::min(exponent * 10 + (m_text[m_at] - '0'), 400);
            // The exponent stops at 400, so the int cannot overflow. 10^400 is infinity as a
            // double, which the test below turns into Bad, even for 0e400 (zero times infinity is
            // NaN); 10^-400 just gives 0.
            v *= std::pow(10.0, sign * exponent);
        }
        if (!std::isfinite(v)) return Bad();
        m_token = {Token::Kind::Number, m_text.substr(from, m_at - from), v};
    }
    void Bad() {
        m_token = {};
        m_token.kind = Token::Kind::Bad;
        m_at = m_text.size();
    }

    std::string_view m_text;
    size_t m_at = 0;
    Token m_token;
};

// For the loop type only; names of functions are matched with their case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// One method per level of the grammar; a method returning false ends the whole parse, since
// nothing backs up to try another reading. Steps go straight into the caller's vector, which is
// left half filled on failure.
class ExpressionParser {
public:
    ExpressionParser(std::string_view text, std::vector<Expression::Step>& steps) : m_tokens(text), m_steps(steps) {}

    // program := ["var" "$bm_rt" ";"] ("$bm_rt" "=" expr | expr) [";"]
    bool Program() {
        // `var` is accepted only as the bare declaration: `var $bm_rt = 1` fails for want of the
        // semicolon.
        if (m_tokens.TakeName("var") && !(m_tokens.TakeName("$bm_rt") && m_tokens.TakeSymbol(';'))) return false;
        if (m_tokens.TakeName("$bm_rt") && !m_tokens.TakeSymbol('=')) return false;
        if (!Sum()) return false;
        m_tokens.TakeSymbol(';');
        // Anything left over, such as a second statement, refuses the text. Exactly one value must
        // remain, as Evaluate returns the bottom of its stack.
        return m_tokens.Peek().kind == Token::Kind::End && m_stack == 1;
    }

private:
    // Keeps m_stack at the depth the stack will have after this step. For [1, 2, 3] it goes 1, 2,
    // 3, and the Array step, popping 3 and pushing 1, brings it back to 1.
    bool Emit(Expression::Step step, int pops, int pushes = 1) {
        if (m_steps.size() >= kMaxSteps) return false;
        m_stack += pushes - pops;
        if (m_stack > kMaxStack || m_stack < 1) return false;
        m_steps.push_back(step);
        return true;
    }
    bool Emit(Op op, int pops) { return Emit(Expression::Step{op}, pops); }

    // One level of operators that take their left operand first: operands parsed by
    // `operand`, joined by `a` (op `opA`) or `b` (op `opB`).
    template <class Operand> bool Level(char a, Op opA, char b, Op opB, Operand operand) {
        if (!operand()) return false;
        for (;;) {
            // Op::Number stands for "no operator here", as it is never a joining operator.
            const Op op = m_tokens.TakeSymbol(a) ? opA : m_tokens.TakeSymbol(b) ? opB : Op::Number;
            if (op == Op::Number) return true;
            // Emitting before the next operator is read makes the level left-associative: 8 - 3 -
            // 2 becomes 8 3 Sub 2 Sub, which is 3.
            if (!operand() || !Emit(op, 2)) return false;
        }
    }
    bool Sum() {
        return Level('+', Op::Add, '-', Op::Sub, [this] { return Product(); });
    }
    bool Product() {
        return Level('*', Op::Mul, '/', Op::Div, [this] { return Unary(); });
    }
    bool Unary() {
        // Nested brackets, array items and arguments all come back through here, so this one count
        // bounds them: ((1)) reaches depth 3. The early return leaves the count raised, which is
        // harmless as the parse is over.
        if (++m_depth > kMaxDepth) return false;
        bool ok;
        if (m_tokens.TakeSymbol('-'))
            ok = Unary() && Emit(Op::Neg, 1);
        else if (m_tokens.TakeSymbol('+'))
            ok = Unary();
        else
            ok = Primary();
        --m_depth;
        return ok;
    }
    bool Primary() {
        const Token t = m_tokens.Take();
        switch (t.kind) {
        case Token::Kind::Number: {
            Expression::Step s{Op::Number};
            // A literal has no sign of its own (the minus is Unary's), so an upper limit is
            // enough.
            s.number = static_cast<float>(std::min(t.number, static_cast<double>(kLimit)));
            return Emit(s, 0);
        }
        case Token::Kind::Symbol:
            if (t.text[0] == '(') return Sum() && m_tokens.TakeSymbol(')');
            if (t.text[0] == '[') return Array();
            return false;
        case Token::Kind::Name:
            return Named(t.text);
        // A string is valid only as a loop's type, where Loop takes it itself.
        default:
            return false;
        }
    }
    bool Array() {
        int n = 0;
        do {
            // Four is all a Vec holds. An empty [] fails too, as Sum finds no operand.
            if (++n > 4 || !Sum()) return false;
        } while (m_tokens.TakeSymbol(','));
        Expression::Step s{Op::Array};
        s.count = static_cast<uint8_t>(n);
        return m_tokens.TakeSymbol(']') && Emit(s, n);
    }
    // Arguments of a call: `count` expressions (the open bracket taken).
    bool Arguments(int count) {
        for (int i = 0; i < count; ++i)
            if ((i > 0 && !m_tokens.TakeSymbol(',')) || !Sum()) return false;
        return m_tokens.TakeSymbol(')');
    }
    // `time` and `value` stand alone; the other names must be followed by a bracket, taken here
    // before the name is looked up.
    bool Named(std::string_view name) {
        if (name == "time") return Emit(Op::Time, 0);
        if (name == "value") return Emit(Op::Value, 0);
        if (!m_tokens.TakeSymbol('(')) return false;
        static constexpr struct {
            std::string_view name;
            Op op;
        } kOperators[] = {{"sum", Op::Add},     {"$bm_sum", Op::Add}, {"add", Op::Add},
                          {"sub", Op::Sub},     {"$bm_sub", Op::Sub}, {"mul", Op::Mul},
                          {"$bm_mul", Op::Mul}, {"div", Op::Div},     {"$bm_div", Op::Div}};
        // The call forms emit the same steps as the symbols, so sum(a, b) behaves exactly as a +
        // b.
        for (const auto& o : kOperators)
            if (name == o.name) return Arguments(2) && Emit(o.op, 2);
        if (name == "$bm_neg") return Arguments(1) && Emit(Op::Neg, 1);
        if (name == "loopOut" || name == "loopIn") return Loop(name == "loopOut");
        if (name == "wiggle") return Arguments(2) && Emit(Op::Wiggle, 2);
        if (name == "clamp") return Arguments(3) && Emit(Op::Clamp, 3);
        // The index is stored as the step's ease and selects the curve in EaseOf, so the two
        // orders must agree.
        static constexpr std::string_view kEases[] = {"linear", "ease", "easeIn", "easeOut"};
        for (uint8_t e = 0; e < 4; ++e) {
            if (name != kEases[e]) continue;
            int n = 0;
            do {
                if (++n > 5 || !Sum()) return false;
            } while (m_tokens.TakeSymbol(','));
            // Three arguments are (t, v1, v2), with t already a progress from 0 to 1; five are (t,
            // lo, hi, v1, v2). The count tells Evaluate which.
            if ((n != 3 && n != 5) || !m_tokens.TakeSymbol(')')) return false;
            Expression::Step s{Op::Linear};
            s.count = static_cast<uint8_t>(n);
            s.ease = e;
            return Emit(s, n);
        }
        return false;
    }
    // loopOut(type, keys) / loopIn(...): both optional, both literal.
    bool Loop(bool out) {
        Expression::Step s{Op::Loop};
        s.out = out;
        if (m_tokens.Peek().kind == Token::Kind::String) {
            const std::string_view type = m_tokens.Take().text;
            // The index is cast to LoopKind, so this must stay in the enum's order.
            static constexpr std::string_view kKinds[] = {"cycle", "pingpong", "offset", "continue"};
            size_t k = 0;
            while (k < 4 && !EqualsIgnoringCase(type, kKinds[k])) ++k;
            if (k == 4) return false;
            s.loop = static_cast<LoopKind>(k);
            if (m_tokens.TakeSymbol(',')) {
                const Token n = m_tokens.Take();
                if (n.kind != Token::Kind::Number || n.number > 1e6) return false;
                // Capped before the narrowing: 256 would wrap to 0, which LoopAt reads as all the
                // keys.
                s.count = static_cast<uint8_t>(std::min(n.number, 255.0));
            }
        }
        // Type and count live in the step, so nothing is popped. With no arguments the step keeps
        // its defaults.
        return m_tokens.TakeSymbol(')') && Emit(s, 0);
    }

    Tokens m_tokens;
    std::vector<Expression::Step>& m_steps;
    int m_stack = 0, m_depth = 0;
};

bool Expression::Parse(std::string_view text, float frameRate, Expression& out) {
    // Written as a negation so that a NaN frame rate is refused too.
    if (text.size() > kMaxText || !(frameRate > 0)) return false;
    Expression e;
    e.m_secondsPerFrame = 1 / frameRate;
    // Parsed into a local, so a failure leaves `out` as it was.
    if (!ExpressionParser(text, e.m_steps).Program()) return false;
    out = std::move(e);
    return true;
}

// A lone cycle or ping-pong only replays the keys at another frame, so LoopedFrame can stand in
// for Evaluate. Offset and continue give values the keys do not hold.
bool Expression::IsTimeLoop() const {
    return m_steps.size() == 1 && m_steps[0].op == Op::Loop &&
           (m_steps[0].loop == LoopKind::Cycle || m_steps[0].loop == LoopKind::PingPong);
}

namespace {

struct Value {
    Vec v{};
    int n = 1;  // components: 1 for a number
};

// NaN becomes 0 and infinities the limit, so one bad operation does not spread through the later
// steps.
float Finite(float v) { return v == v ? std::clamp(v, -kLimit, kLimit) : 0.0f; }

float Apply(Op op, float x, float y) {
    switch (op) {
    case Op::Add:
        return x + y;
    case Op::Sub:
        return x - y;
    case Op::Mul:
        return x * y;
    // Div: dividing by zero gives 0 instead of infinity.
    default:
        return y != 0 ? x / y : 0;
    }
}

// A number multiplies or divides every component: 2 * [1, 2] is [2, 4], while 5 + [1, 2] is [6,
// 2]. Two arrays combine component by component, a missing one counting as 0. An array of one item
// has n = 1 and is treated as a number.
Value Combine(Op op, const Value& a, const Value& b) {
    Value r;
    if ((op == Op::Add || op == Op::Sub) && (a.n == 1) != (b.n == 1)) {
        // A number added to an array, or an array to a number, goes to its first component.
        r = a.n == 1 ? b : a;
        r.v[0] = Finite(Apply(op, a.v[0], b.v[0]));
        return r;
    }
    r.n = std::max(a.n, b.n);
    for (size_t i = 0; i < 4; ++i) r.v[i] = Finite(Apply(op, a.n == 1 ? a.v[0] : a.v[i], b.n == 1 ? b.v[0] : b.v[i]));
    return r;
}

// A smooth pseudo-random wave in -1..1, one per component, the same at every play.
float Noise(float x, int component) {
    const auto hash = [component](int64_t i) {
        uint64_t h =
            static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(component) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 29;
        // The top 24 bits, 0 to 2^24 - 1, divided by 2^23 give 0 to just under 2, shifted to -1 to
        // just under 1.
        return static_cast<float>(h >> 40) / static_cast<float>(1 << 23) - 1.0f;
    };
    // Keeps the conversion to an integer in range.
    x = std::clamp(x, -1e7f, 1e7f);
    const float cell = std::floor(x), f = x - cell;
    const int64_t i = static_cast<int64_t>(cell);
    // Smoothstep: 0 at f = 0, 0.5 at 0.5, 1 at 1, with no slope at either end, so the wave runs on
    // from cell to cell without a kink.
    const float u = f * f * (3 - 2 * f);
    return hash(i) + (hash(i + 1) - hash(i)) * u;
}

float EaseOf(uint8_t ease, float p) {
    switch (ease) {
    case 1:
        return EaseProgress(0.33f, 0, 0.667f, 1, p);
    case 2:
        return EaseProgress(0.333f, 0, 0.833f, 0.833f, p);
    case 3:
        return EaseProgress(0.167f, 0.167f, 0.667f, 1, p);
    default:
        return p;
    }
}

struct Loop {
    bool looping = false;  // false: the keys play as they are at this frame
    float first = 0, last = 0;
    float played = 0;  // the frame of the keys that plays
    float loops = 0;   // whole loops from `first` (negative before it)
};

// Finds which frame of the keys plays at `frame`. With keys from 10 to 30, loopOut at 75 has d =
// 65, so 3 whole loops and r = 5: a cycle plays 15, a ping-pong, on an odd loop, 25.
Loop LoopAt(const Expression::Step& s, const Expression::Keys& keys, float frame) {
    Loop l;
    const size_t n = keys.Count();
    if (n < 2) return l;
    const float kFirst = keys.Time(0), kLast = keys.Time(n - 1);
    // The count is of spans between keys, not of keys: with 5 keys and a count of 2, loopOut
    // repeats from the third key to the last.
    const bool whole = s.count == 0 || s.count >= n - 1;
    if (s.out ? !(frame > kLast) : !(frame < kFirst)) return l;
    l.first = s.out && !whole ? keys.Time(n - 1 - s.count) : kFirst;
    l.last = !s.out && !whole ? keys.Time(s.count) : kLast;
    l.looping = true;
    const float length = l.last - l.first;
    // Keys all at one frame would divide by zero below; that frame is held instead.
    if (!(length > 0)) {
        l.played = s.out ? l.last : l.first;
        return l;
    }
    const float d = frame - l.first;
    l.loops = std::floor(d / length);
    // Clamped because rounding can put the remainder slightly outside the loop.
    const float r = std::clamp(d - l.loops * length, 0.0f, length);
    // Loop 0 is the keys' own pass, so the first repeat runs backwards. Before the first key the
    // loops count -1, -2, hence the fabs.
    const bool back = s.loop == LoopKind::PingPong && std::fmod(std::fabs(l.loops), 2.0f) == 1;
    l.played = back ? l.last - r : l.first + r;
    return l;
}

}  // namespace

// Stands for the whole expression only when IsTimeLoop holds, as just the first step is looked at.
float Expression::LoopedFrame(const Keys& keys, float frame) const {
    const Loop l = LoopAt(m_steps[0], keys, frame);
    return l.looping ? l.played : frame;
}

Vec Expression::Evaluate(const Keys& keys, float frame) const {
    std::array<Value, kMaxStack> stack;
    int top = 0;  // the parser made sure the steps stay within the stack
    // The reference is to a slot the next push overwrites, so operands still needed after a push
    // must be copied.
    const auto pop = [&]() -> Value& { return stack[static_cast<size_t>(--top)]; };
    const auto push = [&](const Value& v) { stack[static_cast<size_t>(top++)] = v; };
    const auto keyed = [&](float at) {
        // Keyed values count as arrays of 4 whatever the property, so `value + 10` changes only
        // the first component.
        Value v{keys.At(at), 4};
        return v;
    };
    for (const Step& s : m_steps) {
        switch (s.op) {
        case Op::Number:
            push({{s.number, 0, 0, 0}, 1});
            break;
        case Op::Array: {
            Value a;
            a.n = s.count;
            // The last item is on top, so the array fills from its end. An item that is itself an
            // array gives only its first component.
            for (int i = s.count; i-- > 0;) a.v[static_cast<size_t>(i)] = pop().v[0];
            push(a);
            break;
        }
        case Op::Time:
            push({{Finite(frame * m_secondsPerFrame), 0, 0, 0}, 1});
            break;
        case Op::Value:
            push(keyed(frame));
            break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div: {
            const Value b = pop();
            const Value a = pop();
            push(Combine(s.op, a, b));
            break;
        }
        case Op::Neg: {
            // Changed in place; a sign flip cannot leave the limits, so Finite is not needed.
            Value& a = stack[static_cast<size_t>(top - 1)];
            for (float& c : a.v) c = -c;
            break;
        }
        case Op::Loop: {
            const Loop l = LoopAt(s, keys, frame);
            if (!l.looping) {
                push(keyed(frame));
            } else if (s.loop == LoopKind::Continue) {
                // On along the keys' own speed at the end they leave.
                const float edge = s.out ? l.last : l.first;
                // A hundredth of a frame, or of the loop when that is shorter than a frame, so the
                // speed is measured right at the edge and inside the keys.
                const float h = std::min(1.0f, std::max(l.last - l.first, 1e-3f)) * 0.01f;
                const Vec a = keys.At(s.out ? edge - h : edge), b = keys.At(s.out ? edge : edge + h);
                const Vec from = s.out ? b : a;
                Value v{{}, 4};
                // If the last key is 100 at frame 30 and the value was rising by 2 a frame, frame
                // 40 gives 100 + 2 * 10 = 120. Before the first key, frame - edge is negative and
                // the line runs backwards.
                for (size_t i = 0; i < 4; ++i) v.v[i] = Finite(from[i] + (b[i] - a[i]) / h * (frame - edge));
                push(v);
            } else {
                Value v = keyed(l.played);
                if (s.loop == LoopKind::Offset) {
                    const Vec a = keys.At(l.first), b = keys.At(l.last);
                    // Each whole loop adds the loop's total change: keys going from 0 to 100 add
                    // 300 in the third loop. Before the first key, loops is negative and the
                    // change is taken away.
                    for (size_t i = 0; i < 4; ++i) v.v[i] = Finite(v.v[i] + l.loops * (b[i] - a[i]));
                }
                push(v);
            }
            break;
        }
        case Op::Wiggle: {
            // Arguments come off in reverse, the last one first; the declarators run left to
            // right, so their order here matters.
            const float amplitude = pop().v[0], frequency = pop().v[0];
            Value v = keyed(frame);
            // Seconds times frequency: the noise reaches a new random value `frequency` times a
            // second.
            const float x = frame * m_secondsPerFrame * frequency;
            for (size_t i = 0; i < 4; ++i) v.v[i] = Finite(v.v[i] + amplitude * Noise(x, static_cast<int>(i)));
            push(v);
            break;
        }
        case Op::Linear: {
            const Value v2 = pop(), v1 = pop();
            float p = 0;
            if (s.count == 5) {
                const float hi = pop().v[0], lo = pop().v[0], t = pop().v[0];
                // linear(time, 1, 3, 0, 100) at 1.5 seconds has p = 0.25 and gives 25. With lo
                // equal to hi it is a step from v1 to v2 at that point.
                p = hi != lo ? (t - lo) / (hi - lo) : (t < lo ? 0.0f : 1.0f);
            } else {
                p = pop().v[0];
            }
            // Outside lo..hi the progress stays at 0 or 1, so the end values hold.
            p = EaseOf(s.ease, std::clamp(Finite(p), 0.0f, 1.0f));
            Value r;
            r.n = std::max(v1.n, v2.n);
            for (size_t i = 0; i < 4; ++i) {
                const float a = v1.n == 1 ? v1.v[0] : v1.v[i], b = v2.n == 1 ? v2.v[0] : v2.v[i];
                r.v[i] = Finite(a + (b - a) * p);
            }
            push(r);
            break;
        }
        case Op::Clamp: {
            const Value hi = pop(), lo = pop();
            Value v = pop();
            for (size_t i = 0; i < 4; ++i) {
                const float l = lo.n == 1 ? lo.v[0] : lo.v[i], h = hi.n == 1 ? hi.v[0] : hi.v[i];
                // The lower bound is applied last and wins when the bounds are crossed.
                v.v[i] = std::max(l, std::min(v.v[i], h));
            }
            push(v);
            break;
        }
        }
    }
    Vec result = stack[0].v;
    // A number stands for every component a property has (a rotation, an opacity).
    if (stack[0].n == 1) result = {result[0], result[0], result[0], result[0]};
    return result;
}

}  // namespace movie
