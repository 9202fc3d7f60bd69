// The JSON reader (see Json.h). Parsing is RFC 8259 strictly (no comments, no trailing
// commas, no leading zeros, UTF-8 checked) and iterative, so deep nesting costs no stack;
// reading trusts the text the parse has checked.
#include "movie/Json.h"

#include "movie/Decimal.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace movie::json {
namespace {

// Most characters are above the space: one comparison tells them apart.
bool IsSpace(char c) {
    // The cast matters where char is signed: bytes of 0x80 and up would be negative there and pass
    // the first comparison.
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\n' || c == '\r' || c == '\t');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// mantissa * 10^exponent rounded to a double, for a mantissa of up to 19 digits (the
// exporters' 17-digit numbers among them), when the x87's 64-bit precision allows: the
// mantissa and the power of ten are exact in it, so the product or quotient is rounded
// once there, and its rounding to a double is right unless it lies within that first
// rounding's reach of a double's halfway point. False when it cannot tell.
bool ExtendedRound(uint64_t mantissa, int exponent, double& out) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER)
    // The memcpy below reads the significand from the first eight bytes of the long double, which
    // holds only for the 64-bit x87 format.
    static_assert(std::numeric_limits<long double>::digits == 64);
    static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                              1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                              1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    if (exponent < -27 || exponent > 27) return false;  // 10^27 is the last power of ten exact in 64 bits
    long double r = static_cast<long double>(mantissa);
    r = exponent < 0 ? r / kPowers[-exponent] : r * kPowers[exponent];
    uint64_t bits = 0;  // the x87 format's 64-bit significand, its leading 1 included
    std::memcpy(&bits, &r, sizeof bits);
    // With exponents limited to 27 either way, the result stays in the normal range of a double,
    // so exactly 11 bits are dropped. Halfway is 0x400, and the first rounding may be off by half
    // a unit, so 0x3FF to 0x401 cannot be decided here. At 0x3FE the true value is surely below
    // halfway.
    const uint64_t dropped = bits & 0x7FF;  // the 11 bits a double has no room for
    if (dropped >= 0x3FF && dropped <= 0x401) return false;
    out = static_cast<double>(r);
    return true;
#else
    (void)mantissa;
    (void)exponent;
    (void)out;
    // Without that format the answer is always "cannot tell", and ReadNumber falls through to
    // from_chars.
    return false;
#endif
}

// The value of a number the parse has checked, correctly rounded; `past` is set past it.
double ReadNumber(const char* p, const char* end, const char*& past) {
    const char* const start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Up to 19 significant digits are gathered exactly; most numbers end there and take
    // the exact fast path below.
    uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    bool exact = true;
    auto gather = [&](bool fraction) {
        for (; p < end && IsDigit(*p); ++p) {
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                if (mantissa != 0) ++digits;
                if (fraction) --exponent;
            } else {
                exact = false;
                if (!fraction) ++exponent;
            }
        }
    };
    gather(false);
    if (p < end && *p == '.') {
        ++p;
        gather(true);
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool minus = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        int e = 0;
        for (; p < end && IsDigit(*p); ++p)
            if (e < 100000) e = e * 10 + (*p - '0');
        exponent += minus ? -e : e;
    }
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = 0;
    if (exact && mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
        // Both the mantissa and the power of ten are exact doubles: one rounding.
        v = static_cast<double>(mantissa);
        v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
    } else if (exact && ExtendedRound(mantissa, exponent, v)) {
    } else {
        const char* const magnitude = start + (negative ? 1 : 0);
        v = DecimalToDouble({magnitude, static_cast<size_t>(p - magnitude)});
    }
    past = p;
    return negative ? -v : v;
}

// The code point must not be a surrogate, which is not checked here; Unescape joins pairs first.
// For example, U+00E9 becomes the bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Four hexadecimal digits at `p` (the text has at least four bytes there), or false.
bool Hex4(const char* p, uint32_t& code) {
    code = 0;
    for (int k = 0; k < 4; ++k) {
        const char h = p[k];
        // 16 marks a character that is not a hexadecimal digit. On a false return, code holds only
        // the digits read before it.
        const uint32_t v = h >= '0' && h <= '9'   ? static_cast<uint32_t>(h - '0')
                           : h >= 'a' && h <= 'f' ? static_cast<uint32_t>(h - 'a' + 10)
                           : h >= 'A' && h <= 'F' ? static_cast<uint32_t>(h - 'A' + 10)
                                                  : 16u;
        if (v > 15) return false;
        code = code * 16 + v;
    }
    return true;
}

// The contents of a checked string (between its quotes), unescaped.
std::string Unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        const char e = raw[++i];
        if (e != 'u') {
            static const char kFrom[] = "\"\\/bfnrt", kTo[] = "\"\\/\b\f\n\r\t";
            // The two strings run in parallel, so the position in kFrom picks the result from kTo.
            // strchr cannot return null because the parse accepts no other escape letters.
            out.push_back(kTo[std::strchr(kFrom, e) - kFrom]);
            continue;
        }
        uint32_t code = 0;
        Hex4(raw.data() + i + 1, code);
        // i was on the 'u' and is now on the last hexadecimal digit; the loop's own increment
        // steps past it.
        i += 4;
        if (code >= 0xD800 && code <= 0xDBFF) {  // the parse checked that a low surrogate follows
            uint32_t low = 0;
            // From the last digit of the high half, the next backslash is at i + 1, its 'u' at i +
            // 2 and the low digits at i + 3. For example, D83D followed by DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            Hex4(raw.data() + i + 3, low);
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// The contents of the checked string at `at` (its opening quote), still escaped.
std::string_view RawString(std::string_view text, uint32_t at) {
    // A backslash is skipped together with the character after it, so an escaped quote does not
    // end the string. The scan has no bounds check: the parse has made sure of a closing quote.
    size_t i = at + 1;
    while (text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return text.substr(at + 1, i - at - 1);
}

bool RawEquals(std::string_view raw, std::string_view key) {
    if (raw.find('\\') == std::string_view::npos) return raw == key;
    return Unescape(raw) == key;
}

}  // namespace

// ---- Reading ----

uint32_t Document::SkipSpace(uint32_t at) const {
    while (at < m_text.size() && IsSpace(m_text[at])) ++at;
    return at;
}

uint32_t Document::Skip(uint32_t at, uint32_t& container) const {
    const char c = m_text[at];
    if (c == '{' || c == '[') {
        if (!Recorded(at, container)) return LeafEnd(at);
        const Container& k = m_containers[container];
        container += 1 + k.descendants;
        return k.end;
    }
    if (c == '"') return at + static_cast<uint32_t>(RawString(m_text, at).size()) + 2;
    if (c == 't' || c == 'n') return at + 4;
    if (c == 'f') return at + 5;
    auto inNumber = [](char n) { return IsDigit(n) || n == '-' || n == '+' || n == '.' || n == 'e' || n == 'E'; };
    while (at < m_text.size() && inNumber(m_text[at])) ++at;
    return at;
}

double Value::Number() const {
    // A value of another type also reads as 0, so a caller that must tell it from a real 0 has to
    // check the type.
    if (!IsNumber()) return 0;
    const std::string_view text = m_doc->m_text;
    const char* stop = nullptr;
    return ReadNumber(text.data() + m_offset, text.data() + text.size(), stop);
}

// Returns how many numbers the array holds, even when that is more than max; only the first max
// are stored. The first element that is not a number ends the reading with kNotNumbers, and out
// may be partly filled by then.
size_t Value::Numbers(double* out, size_t max) const {
    if (!IsArray()) return kNotNumbers;
    const std::string_view text = m_doc->m_text;
    const char* const end = text.data() + text.size();
    uint32_t at = m_doc->SkipSpace(m_offset + 1);
    size_t count = 0;
    while (text[at] != ']') {
        const char c = text[at];
        if (c != '-' && !IsDigit(c)) return kNotNumbers;
        const char* stop = nullptr;
        const double v = ReadNumber(text.data() + at, end, stop);
        if (count < max) out[count] = v;
        ++count;
        at = m_doc->SkipSpace(static_cast<uint32_t>(stop - text.data()));
        if (text[at] == ',') at = m_doc->SkipSpace(at + 1);  // checked: a value follows
    }
    return count;
}

bool Value::Empty() const {
    if (!IsArray() && !IsObject()) return true;
    // No element or key begins with a closing bracket, so the first character after the opening
    // one settles it.
    const char c = m_doc->m_text[m_doc->SkipSpace(m_offset + 1)];
    return c == ']' || c == '}';
}

bool Value::Bool() const { return m_doc && GetType() == Type::True; }

std::string Value::String() const {
    if (!IsString()) return {};
    const std::string_view raw = RawString(m_doc->m_text, m_offset);
    return raw.find('\\') == std::string_view::npos ? std::string(raw) : Unescape(raw);  // most have no escapes
}

bool Value::StringIs(std::string_view text) const {
    return IsString() && RawEquals(RawString(m_doc->m_text, m_offset), text);
}

uint32_t Document::LeafEnd(uint32_t at) const {
    // No container inside: the first closing bracket outside a string closes it.
    for (uint32_t i = at + 1;; ++i) {
        // A string is jumped over whole, so brackets in it do not count: in ["]"] the jump goes
        // from offset 1 to the closing quote at 3, and the result is 5. The loop needs no bound
        // because the parse has matched the brackets.
        const char c = m_text[i];
        if (c == '"')
            i += static_cast<uint32_t>(RawString(m_text, i).size()) + 1;
        else if (c == ']' || c == '}')
            return i + 1;
    }
}

size_t Value::Size() const {
    if (IsObject() || (IsArray() && m_doc->Recorded(m_offset, m_container)))
        return m_doc->m_containers[m_container].count;
    size_t count = 0;
    for (Iterator it = begin(), stop = end(); it != stop; ++it) ++count;
    return count;
}

Value Value::Iterator::operator*() const {
    if (!m_members) return {m_doc, m_at, m_container};
    const Document::Member& m = m_doc->m_members[m_at];
    return {m_doc, m.value, m.ordinal};
}

Value::Iterator& Value::Iterator::operator++() {
    if (m_members) {
        ++m_at;
        return *this;
    }
    const uint32_t after = m_doc->SkipSpace(m_doc->Skip(m_at, m_container));
    m_at = m_doc->m_text[after] == ',' ? m_doc->SkipSpace(after + 1) : after;
    return *this;
}

// Objects are walked by their members, arrays element by element through the text.
Value::Iterator Value::begin() const {
    if (IsObject()) return {m_doc, m_doc->m_containers[m_container].first, 0, true};
    if (!IsArray()) return end();
    return {m_doc, m_doc->SkipSpace(m_offset + 1), m_doc->FirstInside(m_offset, m_container), false};
}

Value::Iterator Value::end() const {
    if (IsObject()) {
        const Document::Container& k = m_doc->m_containers[m_container];
        return {m_doc, k.first + k.count, 0, true};
    }
    if (!IsArray()) return {m_doc, 0, 0, false};
    const uint32_t past =
        m_doc->Recorded(m_offset, m_container) ? m_doc->m_containers[m_container].end : m_doc->LeafEnd(m_offset);
    return {m_doc, past - 1, 0, false};
}

std::string_view Document::RawKey(const Member& m) const { return RawString(m_text, m.key - 1); }

bool Document::IrregularKeyIs(const Member& m, std::string_view key) const {
    const std::string_view raw = RawKey(m);
    return raw.find('\\') == std::string_view::npos ? raw == key : Unescape(raw) == key;
}

Value Document::FindIn(uint32_t object, std::string_view key) const {
    const Container& k = m_containers[object];
    const uint32_t tag = Tag(key.data(), key.size());
    if (!(k.keys & KeyBit(tag))) return {};
    for (uint32_t i = k.first + k.count; i-- > k.first;) {  // the last of a repeated key counts
        const Member& m = m_members[i];
        if (Matches(m, tag, key)) return Value(this, m.value, m.ordinal);
    }
    return {};
}

Value Value::Find(std::string_view key) const { return IsObject() ? m_doc->FindIn(m_container, key) : Value(); }

void Value::FindAll(const std::string_view* keys, size_t count, Value* found) const {
    const bool object = IsObject();
    for (size_t j = 0; j < count; ++j) found[j] = object ? m_doc->FindIn(m_container, keys[j]) : Value();
}

Value Value::Front() const { return IsArray() && !Empty() ? *begin() : Value(); }

std::string Value::Pointer() const {
    if (!m_doc) return {};
    std::string pointer;
    Value at = m_doc->Root();
    for (bool found = true; found && at.m_offset != m_offset;) {
        found = false;
        size_t position = 0;
        for (Iterator it = at.begin(), stop = at.end(); it != stop; ++it, ++position) {
            const Value child = *it;
            uint32_t ordinal = child.m_container;
            if (m_offset >= m_doc->Skip(child.m_offset, ordinal)) continue;
            pointer += '/';
            if (at.IsObject()) {
                for (char c : Unescape(m_doc->RawKey(m_doc->m_members[it.m_at]))) {  // "~" and "/" are escaped
                    if (c == '~')
                        pointer += "~0";
                    else if (c == '/')
                        pointer += "~1";
                    else
                        pointer += c;
                }
            } else {
                pointer += std::to_string(position);
            }
            at = child;
            found = true;
            break;
        }
    }
    return pointer;
}

// ---- Parsing ----

class Document::Parser {
public:
    Parser(Document& doc, size_t maxTreeBytes, int maxDepth)
        : m_doc(doc), m_begin(doc.m_text.data()), m_end(m_begin + doc.m_text.size()), m_maxTreeBytes(maxTreeBytes),
          m_maxDepth(maxDepth) {}

    // The scanning goes by a cursor handed from step to step (null after an error): kept
    // in a register, where a member would be read again after every store into the record.
    Stop Run() {
        const char* p = m_begin;
        if (m_end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;  // a UTF-8 byte order mark
        p = SkipSpace(p);
        m_doc.m_root = Offset(p);
        for (;;) {
            if (!(p = ParseValue(p))) return m_stop;
            // After a value: close the containers it ends, or go on to the next element.
            for (;;) {
                p = SkipSpace(p);
                if (m_open.empty()) {
                    if (p != m_end) return Syntax("unexpected text after the end of the JSON value", p);
                    return Stop::None;
                }
                const bool object = m_open.back().object;
                const char c = p < m_end ? *p : '\0';
                if (c == ',') {
                    p = SkipSpace(p + 1);
                    if (object && !(p = Key(p))) return m_stop;
                    break;
                }
                if (c == (object ? '}' : ']')) {
                    Close(++p);
                    continue;
                }
                return Syntax(object ? "expected ',' or '}' after an object member"
                                     : "expected ',' or ']' after an array element",
                              p);
            }
        }
    }

private:
    uint32_t Offset(const char* p) const { return static_cast<uint32_t>(p - m_begin); }

    MOVIE_INLINE const char* SkipSpace(const char* p) const {
        const char* const end = m_end;
        while (p < end && IsSpace(*p)) ++p;
        return p;
    }

    MOVIE_RARELY_CALLED Stop Syntax(const char* why, const char* at) {
        m_doc.m_error = why;
        m_doc.m_errorOffset = Offset(at);
        return m_stop = Stop::Syntax;
    }
    const char* Bad(const char* why, const char* at) {
        Syntax(why, at);
        return nullptr;
    }
    bool Fail(Stop stop, const char* at) {
        m_doc.m_errorOffset = Offset(at);
        m_stop = stop;
        return false;
    }

    MOVIE_INLINE bool Spend(size_t bytes, const char* at) {
        m_treeBytes += bytes;
        return m_treeBytes <= m_maxTreeBytes || Fail(Stop::TooLarge, at);
    }

    // Room for `more` entries in a vector of the record, grown by half again up to what
    // the record's bound allows of it, `most` (left to double, it could take twice that).
    template <class T> MOVIE_INLINE static void Room(std::vector<T>& v, size_t more, size_t most) {
        if (v.capacity() - v.size() < more) Grow(v, more, most);
    }
    template <class T> static void Grow(std::vector<T>& v, size_t more, size_t most) {
        v.reserve(std::min(most, std::max(v.size() + more, v.capacity() + v.capacity() / 2 + 16)));
    }

    MOVIE_INLINE bool Open(bool object, const char* at) {
        if (static_cast<int>(m_open.size()) >= m_maxDepth) return Fail(Stop::TooDeep, at);
        if (!Spend(kContainerBytes, at)) return false;
        if (!m_open.empty()) m_open.back().leaf = false;
        m_open.push_back({static_cast<uint32_t>(m_doc.m_containers.size()), static_cast<uint32_t>(m_pending.size()), 0,
                          0, object, true});
        Room(m_doc.m_containers, 1, m_maxTreeBytes / kContainerBytes + 1);
        m_doc.m_containers.push_back({Offset(at), 0, 0, 0, 0, 0});
        return true;
    }

    // An array without containers inside is dropped from the record: it is the last one.
    // An object's members go to the record together. `past`: past the closing bracket.
    MOVIE_INLINE void Close(const char* past) {
        const OpenContainer& open = m_open.back();
        if (open.leaf && !open.object) {
            m_doc.m_containers.pop_back();
        } else {
            Container& k = m_doc.m_containers[open.ordinal];
            k.end = Offset(past);
            k.descendants = static_cast<uint32_t>(m_doc.m_containers.size()) - open.ordinal - 1;
            k.count = open.count;
            k.keys = open.keys;
            if (open.object) {
                k.first = static_cast<uint32_t>(m_doc.m_members.size());
                Room(m_doc.m_members, m_pending.size() - open.members, m_maxTreeBytes / kMemberBytes + 1);
                m_doc.m_members.insert(m_doc.m_members.end(), m_pending.begin() + open.members, m_pending.end());
                m_pending.resize(open.members);
            }
        }
        m_open.pop_back();
    }

    // An object's key and its colon, at the key's opening quote; the member is noted.
    // Returns where its value starts.
    MOVIE_INLINE const char* Key(const char* p) {
        if (p >= m_end || *p != '"') return Bad("expected a member name in double quotes", p);
        const char* const key = p + 1;
        bool escaped = false;
        if (!(p = String(p, escaped))) return nullptr;
        const uint32_t tag = escaped ? kIrregular : Tag(key, static_cast<size_t>(p - 1 - key));
        p = SkipSpace(p);
        if (p >= m_end || *p != ':') return Bad("expected ':' after a member name", p);
        p = SkipSpace(p + 1);
        if (!Spend(kMemberBytes, p)) return nullptr;
        Room(m_pending, 1, m_maxTreeBytes / kMemberBytes + 1);
        m_pending.push_back({tag, Offset(key), Offset(p), static_cast<uint32_t>(m_doc.m_containers.size())});
        m_open.back().keys |= tag == kIrregular ? ~uint32_t{0} : KeyBit(tag);  // an irregular key may be any
        return p;
    }

    // One value at `p`; a container is opened and left for Run to fill. Returns past it
    // (or past the container's opening).
    MOVIE_INLINE const char* ParseValue(const char* p) {
        for (;;) {
            if (!m_open.empty()) ++m_open.back().count;
            if (p >= m_end) return Bad("unexpected end of the text, expected a value", p);
            const char c = *p;
            if (c == '{' || c == '[') {
                if (!Open(c == '{', p)) return nullptr;
                p = SkipSpace(p + 1);
                if (p < m_end && *p == (c == '{' ? '}' : ']')) {
                    Close(++p);
                    return p;
                }
                if (c == '{' && !(p = Key(p))) return nullptr;
                continue;  // the first element
            }
            if (c == '"') {
                bool escaped = false;
                return String(p, escaped);
            }
            if (c == '-' || IsDigit(c)) return Number(p);
            if (c == 't') return Literal(p, "true");
            if (c == 'f') return Literal(p, "false");
            if (c == 'n') return Literal(p, "null");
            return Bad("expected a value (an object, array, string, number, true, false or null)", p);
        }
    }

    const char* Literal(const char* p, std::string_view word) {
        if (static_cast<size_t>(m_end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
            return Bad("invalid literal, expected true, false or null", p);
        return p + word.size();
    }

    MOVIE_INLINE const char* Number(const char* p) {
        const char* const end = m_end;
        auto digit = [end](const char* at) { return at < end && IsDigit(*at); };
        if (*p == '-') ++p;
        if (!digit(p)) return Bad("invalid number: expected a digit", p);
        if (*p == '0') {
            ++p;
            if (digit(p)) return Bad("invalid number: leading zeros are not allowed", p);
        } else {
            while (digit(p)) ++p;
        }
        if (p < end && *p == '.') {
            ++p;
            if (!digit(p)) return Bad("invalid number: expected a digit after the decimal point", p);
            while (digit(p)) ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (!digit(p)) return Bad("invalid number: expected a digit in the exponent", p);
            while (digit(p)) ++p;
        }
        return p;
    }

    // A string at its opening quote: escapes, control characters and UTF-8 are checked.
    // Returns past its closing quote; `escaped` tells whether it had escapes.
    MOVIE_INLINE const char* String(const char* p, bool& escaped) {
        const char* const start = p;
        const char* const end = m_end;
        const char* i = start + 1;
        for (;;) {
            if (i >= end) return Bad("unterminated string", start);
            const unsigned char c = static_cast<unsigned char>(*i);
            if (c == '"') break;
            if (c < 0x20) return Bad("control character in a string (escape it)", i);
            if (c >= 0x80) {
                const size_t length = Utf8Length(i);
                if (!length) return Bad("invalid UTF-8 in a string", i);
                i += length;
                continue;
            }
            if (c != '\\') {
                ++i;
                continue;
            }
            escaped = true;
            const char e = end - i > 1 ? i[1] : '\0';
            if (e != '\0' && std::strchr("\"\\/bfnrt", e)) {
                i += 2;
                continue;
            }
            if (e != 'u') return Bad("invalid escape in a string", i);
            uint32_t code = 0;
            if (end - i < 6 || !Hex4(i + 2, code))
                return Bad("invalid \\u escape: expected four hexadecimal digits", i);
            if (code >= 0xDC00 && code <= 0xDFFF) return Bad("invalid \\u escape: a lone low surrogate", i);
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low = 0;
                if (end - i < 12 || i[6] != '\\' || i[7] != 'u' || !Hex4(i + 8, low) || low < 0xDC00 || low > 0xDFFF)
                    return Bad("invalid \\u escape: a high surrogate must be followed by a low one", i);
                i += 6;
            }
            i += 6;
        }
        return i + 1;
    }

    // The length of the well-formed UTF-8 sequence at `at` (no overlongs, no surrogates,
    // nothing past U+10FFFF), or 0.
    size_t Utf8Length(const char* at) const {
        const size_t left = static_cast<size_t>(m_end - at);
        auto byte = [&](size_t k) { return k < left ? static_cast<unsigned char>(at[k]) : 0u; };
        auto tail = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
        const unsigned b0 = byte(0), b1 = byte(1);
        if (b0 >= 0xC2 && b0 <= 0xDF) return tail(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!tail(1) || !tail(2)) return 0;
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return 0;
            return 3;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!tail(1) || !tail(2) || !tail(3)) return 0;
            if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return 0;
            return 4;
        }
        return 0;
    }

    Document& m_doc;
    const char* const m_begin;
    const char* const m_end;
    const size_t m_maxTreeBytes;
    const int m_maxDepth;
    struct OpenContainer {
        uint32_t ordinal;
        uint32_t members;  // an object's first member in m_pending
        uint32_t count;    // its elements or members so far
        uint32_t keys;     // an object's key bits so far
        bool object;
        bool leaf;  // no container inside, so far
    };
    std::vector<OpenContainer> m_open;  // the containers being filled, outermost first
    std::vector<Member> m_pending;      // the members of the objects being filled
    size_t m_treeBytes = 0;             // the record's bytes: every container met, recorded or not
    Stop m_stop = Stop::None;
};

Document::Stop Document::Parse(std::string_view text, size_t maxTreeBytes, int maxDepth) {
    static_assert(sizeof(Container) == kContainerBytes && sizeof(Member) == kMemberBytes,
                  "the limits count what the record takes");
    m_text = text;
    m_containers.clear();
    m_members.clear();
    m_parsed = false;
    m_error.clear();
    m_errorOffset = 0;
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        m_error = "the text is too long";
        return Stop::TooLarge;
    }
    // Lottie files have about one object per 20 bytes and one member per 8: the record
    // rarely grows.
    m_containers.reserve(std::min(text.size() / 16 + 16, maxTreeBytes / kContainerBytes + 1));
    m_members.reserve(std::min(text.size() / 7 + 16, maxTreeBytes / kMemberBytes + 1));
    const Stop stop = Parser(*this, maxTreeBytes, maxDepth).Run();
    if (stop != Stop::None) {
        m_containers.clear();
        m_members.clear();
    } else {
        m_parsed = true;
    }
    return stop;
}

}  // namespace movie::json
