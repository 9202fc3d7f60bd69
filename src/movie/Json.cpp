// The JSON reader (see Json.h). Parsing is RFC 8259 strictly (no comments, no trailing
// commas, no leading zeros, UTF-8 checked) and iterative, so deep nesting costs no stack;
// reading trusts the text the parse has checked.
#include "movie/Json.h"

#include <algorithm>
#include <charconv>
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
                // Leading zeros are not counted as digits, but those in the fraction still lower
                // the exponent: 0.00123 gives mantissa 123, three digits and exponent -5.
                if (mantissa != 0) ++digits;
                if (fraction) --exponent;
            } else {
                // A digit beyond the 19th is dropped. In the integer part it still scales the
                // value by ten, so the exponent grows; in the fraction it changes nothing. The
                // mantissa is now incomplete, so both fast paths are closed to it.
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
        // Reading *p without a bounds check relies on the parse having found a digit after the
        // exponent letter and its optional sign.
        if (*p == '+' || *p == '-') ++p;
        int e = 0;
        // The digits are all consumed, but e stops growing once it reaches 100000, so it stays
        // below a million and cannot overflow an int.
        for (; p < end && IsDigit(*p); ++p)
            if (e < 100000) e = e * 10 + (*p - '0');
        exponent += minus ? -e : e;
    }
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = 0;
    // For example, 12.5 arrives as mantissa 125 with exponent -1 and becomes 125 / 10.
    if (exact && mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
        // Both the mantissa and the power of ten are exact doubles: one rounding.
        v = static_cast<double>(mantissa);
        v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
    } else if (exact && ExtendedRound(mantissa, exponent, v)) {
    } else {
        // The digits are read again from the text, after the minus sign, because the sign is
        // applied once at the end. On a range error from_chars leaves v alone, so the gathered
        // exponent decides: 1e400 becomes infinity and 1e-400 becomes 0.
        const auto [stop, error] = std::from_chars(start + (negative ? 1 : 0), p, v);
        if (error == std::errc::result_out_of_range)  // too large or too small for a double
            v = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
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

const Document::Large& Document::LargeOne(uint32_t ordinal) const {
    // The binary search needs m_large in ordinal order, which Parse establishes at its end. The
    // result is used unchecked, so this may be called only for a container whose length is kLarge;
    // Close adds a record for each of those.
    return *std::lower_bound(m_large.begin(), m_large.end(), ordinal,
                             [](const Large& l, uint32_t o) { return l.ordinal < o; });
}

uint32_t Document::End(uint32_t ordinal) const {
    const Container& k = m_containers[ordinal];
    // The end is the offset just past the closing bracket, whether it comes from the short form or
    // from the large record.
    return k.length != kLarge ? k.start + k.length : LargeOne(ordinal).end;
}

uint32_t Document::Descendants(uint32_t ordinal) const {
    const Container& k = m_containers[ordinal];
    return k.length != kLarge ? k.descendants : LargeOne(ordinal).descendants;
}

// Returns the offset just past the value at `at`. container goes in as the ordinal of the next
// recorded container and comes out past those the value holds, so the two must advance together.
// In [[[1]],2], skipping from offset 1 with ordinal 1 returns 6 and leaves ordinal 2, since the
// innermost array is not recorded.
uint32_t Document::Skip(uint32_t at, uint32_t& container) const {
    const char c = m_text[at];
    if (c == '{' || c == '[') {
        if (!Recorded(at, container)) return LeafEnd(at);
        const uint32_t ordinal = container;
        container += 1 + Descendants(ordinal);
        return End(ordinal);
    }
    if (c == '"') return at + static_cast<uint32_t>(RawString(m_text, at).size()) + 2;
    if (c == 't' || c == 'n') return at + 4;
    if (c == 'f') return at + 5;
    // The characters can be taken in any order because the parse has checked the number, and what
    // follows it is a space, a comma, a closing bracket or the end of the text.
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
    // Elements are counted by walking them all, so the cost grows with the container's text; keep
    // the result rather than asking again in a loop.
    size_t count = 0;
    for (Iterator it = begin(), stop = end(); it != stop; ++it) ++count;
    return count;
}

Value Value::Iterator::operator*() const {
    if (!m_members) return {m_doc, m_at, m_container};
    // In an object m_at is at the key's quote, so the value lies past the key and the colon. A key
    // contains no containers, and the ordinal needed for skipping it can be thrown away.
    uint32_t ignored = 0;
    const uint32_t colon = m_doc->SkipSpace(m_doc->Skip(m_at, ignored));
    return {m_doc, m_doc->SkipSpace(colon + 1), m_container};
}

Value::Iterator& Value::Iterator::operator++() {
    const Value v = **this;
    // Skip also moves m_container past whatever the value held, which keeps it in step with m_at.
    // After the last element there is no comma and m_at rests on the closing bracket, the position
    // end() gives.
    const uint32_t after = m_doc->SkipSpace(m_doc->Skip(v.m_offset, m_container));
    m_at = m_doc->m_text[after] == ',' ? m_doc->SkipSpace(after + 1) : after;
    return *this;
}

Value::Iterator Value::begin() const {
    if (!IsArray() && !IsObject()) return end();
    return {m_doc, m_doc->SkipSpace(m_offset + 1), m_doc->FirstInside(m_offset, m_container), IsObject()};
}

Value::Iterator Value::end() const {
    // For a value that is no container, begin() returns this same iterator, so a loop over it does
    // nothing.
    if (!IsArray() && !IsObject()) return {m_doc, 0, 0, false};
    const uint32_t past = m_doc->Recorded(m_offset, m_container) ? m_doc->End(m_container) : m_doc->LeafEnd(m_offset);
    return {m_doc, past - 1, 0, false};
}

// Lists an object's members once, so that repeated lookups need not walk it again. Though const,
// it changes m_tables and m_nextTable. The returned table stays valid only until a later call
// reuses its slot, and null means that Find must walk the object itself.
const Document::MemberTable* Document::Members(uint32_t offset, uint32_t container) const {
    for (const MemberTable& table : m_tables)
        if (table.object == offset) return &table;
    MemberTable& table = m_tables[m_nextTable++ % kTables];
    // The slot stays marked as unused until the list is complete, so giving up halfway leaves no
    // partial table to be found later. No object can have this offset, because Parse rejects texts
    // that long.
    table.object = UINT32_MAX;
    table.count = 0;
    uint32_t at = SkipSpace(offset + 1), ordinal = FirstInside(offset, container);
    while (m_text[at] == '"') {
        uint32_t i = at + 1;
        while (m_text[i] != '"') {
            if (m_text[i] == '\\') return nullptr;  // rare: Find compares such keys unescaped
            ++i;
        }
        if (table.count == MemberTable::kCapacity) return nullptr;
        const uint32_t value = SkipSpace(SkipSpace(i + 1) + 1);  // past the colon
        // The ordinal must be stored before Skip below advances it, or the member would get that
        // of a later container.
        table.members[table.count++] = {at + 1, i - at - 1, value, ordinal};
        const uint32_t after = SkipSpace(Skip(value, ordinal));
        if (m_text[after] != ',') break;
        at = SkipSpace(after + 1);
    }
    table.object = offset;
    return &table;
}

Value Value::Find(std::string_view key) const {
    if (!IsObject()) return {};
    const Document& doc = *m_doc;
    if (const Document::MemberTable* table = doc.Members(m_offset, m_container)) {
        // The test before the decrement lets the unsigned index run down to 0 and makes an empty
        // table end at once.
        for (uint32_t k = table->count; k-- > 0;) {  // the last of a repeated key counts
            const auto& m = table->members[k];
            if (m.keyLength != key.size()) continue;
            const char* text = doc.m_text.data() + m.key;
            size_t c = 0;
            while (c < key.size() && text[c] == key[c]) ++c;  // keys are a few letters
            if (c == key.size()) return Value(m_doc, m.value, m.ordinal);
        }
        return {};
    }
    // The walk goes on after a match, so here too the last of a repeated key wins.
    Value found;
    for (Iterator it = begin(), stop = end(); it != stop; ++it)
        if (RawEquals(RawString(doc.m_text, it.m_at), key)) found = *it;
    return found;
}

Value Value::Front() const { return IsArray() && !Empty() ? *begin() : Value(); }

// Walks down from the root, at each level entering the first child that ends beyond this value's
// offset. In {"a":[5,6]} the 6 is at offset 8: the array ends at 10, giving /a, then the 5 ends at
// 7 and is passed over, giving /a/1. The root itself and a value without a document give an empty
// string.
std::string Value::Pointer() const {
    if (!m_doc) return {};
    std::string pointer;
    Value at = m_doc->Root();
    for (bool found = true; found && at.m_offset != m_offset;) {
        found = false;
        size_t position = 0;
        for (Iterator it = at.begin(), stop = at.end(); it != stop; ++it, ++position) {
            const Value child = *it;
            // Skip advances the ordinal it is given, so it gets a copy; child keeps its own for
            // the next level down.
            uint32_t ordinal = child.m_container;
            if (m_offset >= m_doc->Skip(child.m_offset, ordinal)) continue;
            pointer += '/';
            if (at.IsObject()) {
                for (char c : Unescape(RawString(m_doc->m_text, it.m_at))) {  // "~" and "/" are escaped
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
        : m_doc(doc), m_text(doc.m_text), m_maxContainers(maxTreeBytes / kContainerBytes), m_maxDepth(maxDepth) {}

    // Each round of the outer loop reads one value; the inner loop then closes finished containers
    // until a comma asks for another value or the text ends. m_open takes the place of recursion.
    // A trailing comma fails by itself, since a key or a value must follow it.
    Stop Run() {
        // The mark is stepped over, not removed, so offsets still count from the start of the
        // text.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;  // a UTF-8 byte order mark
        SkipSpace();
        m_doc.m_root = static_cast<uint32_t>(m_pos);
        for (;;) {
            if (!ParseValue()) return m_stop;
            // After a value: close the containers it ends, or go on to the next element.
            for (;;) {
                SkipSpace();
                if (m_open.empty()) {
                    if (m_pos != m_text.size()) return Syntax("unexpected text after the end of the JSON value");
                    return Stop::None;
                }
                const bool object = m_open.back().object;
                const char c = Peek();
                if (c == ',') {
                    ++m_pos;
                    SkipSpace();
                    if (object && !Key()) return m_stop;
                    break;
                }
                if (c == (object ? '}' : ']')) {
                    ++m_pos;
                    Close();
                    continue;
                }
                return Syntax(object ? "expected ',' or '}' after an object member"
                                     : "expected ',' or ']' after an array element");
            }
        }
    }

private:
    // The '\0' at the end of the text matches no expected character, so callers can compare
    // without checking bounds.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    void SkipSpace() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    }

    Stop Syntax(const char* why) { return Syntax(why, m_pos); }
    MOVIE_RARELY_CALLED Stop Syntax(const char* why, size_t at) {
        m_doc.m_error = why;
        m_doc.m_errorOffset = at;
        return m_stop = Stop::Syntax;
    }
    // Always returns false, so a parsing step can record its error and give up in one statement.
    bool Bad(const char* why) { return Bad(why, m_pos); }
    bool Bad(const char* why, size_t at) {
        Syntax(why, at);
        return false;
    }
    // Unlike Syntax, this leaves m_error empty; the Stop value alone tells which limit was hit.
    bool Fail(Stop stop) {
        m_doc.m_errorOffset = m_pos;
        m_stop = stop;
        return false;
    }

    bool Open(bool object) {
        if (static_cast<int>(m_open.size()) >= m_maxDepth) return Fail(Stop::TooDeep);
        // Containers that Close later drops are counted as well, so the limit bounds all
        // containers in the text and not just the recorded ones.
        if (++m_opened > m_maxContainers) return Fail(Stop::TooLarge);
        // The parent must now stay on record even if this child is dropped: LeafEnd would take the
        // child's closing bracket for the parent's.
        if (!m_open.empty()) m_open.back().leaf = false;
        m_open.push_back({static_cast<uint32_t>(m_doc.m_containers.size()), object, true});
        // m_pos is still at the opening bracket, so Open has to run before the caller steps over
        // it.
        m_doc.m_containers.push_back({static_cast<uint32_t>(m_pos), 0, 0});
        return true;
    }

    // A container without others inside is dropped from the record: it is the last one.
    void Close() {
        const uint32_t ordinal = m_open.back().ordinal;
        if (m_open.back().leaf) {
            // Its ordinal becomes free for the next container opened, which keeps the ordinals of
            // recorded containers without gaps.
            m_doc.m_containers.pop_back();
        } else {
            Container& k = m_doc.m_containers[ordinal];
            // m_pos must already be past the closing bracket, so that start + length is the offset
            // after the container.
            const uint32_t length = static_cast<uint32_t>(m_pos) - k.start;
            const uint32_t descendants = static_cast<uint32_t>(m_doc.m_containers.size()) - ordinal - 1;
            // The comparisons are strict because kLarge itself is the marker that sends End and
            // Descendants to the m_large record.
            if (length < kLarge && descendants < kLarge) {
                k.length = static_cast<uint16_t>(length);
                k.descendants = static_cast<uint16_t>(descendants);
            } else {
                k.length = k.descendants = kLarge;
                m_doc.m_large.push_back({ordinal, static_cast<uint32_t>(m_pos), descendants});
            }
        }
        m_open.pop_back();
    }

    // An object's key and its colon, at the key's opening quote.
    bool Key() {
        if (Peek() != '"') return Bad("expected a member name in double quotes");
        if (!String()) return false;
        SkipSpace();
        if (Peek() != ':') return Bad("expected ':' after a member name");
        ++m_pos;
        SkipSpace();
        return true;
    }

    // One value at m_pos; a container is opened and left for Run to fill.
    bool ParseValue() {
        // Each turn goes one container deeper, so [[[1 opens three of them without recursion
        // before the number is read.
        for (;;) {
            const char c = Peek();
            if (c == '{' || c == '[') {
                if (!Open(c == '{')) return false;
                ++m_pos;
                SkipSpace();
                // An empty container has to be closed here, because Run looks for a closing
                // bracket only after a value.
                if (Peek() == (c == '{' ? '}' : ']')) {
                    ++m_pos;
                    Close();
                    return true;
                }
                if (c == '{' && !Key()) return false;
                continue;  // the first element
            }
            if (c == '"') return String();
            if (c == '-' || IsDigit(c)) return Number();
            if (c == 't') return Literal("true");
            if (c == 'f') return Literal("false");
            if (c == 'n') return Literal("null");
            if (m_pos >= m_text.size()) return Bad("unexpected end of the text, expected a value");
            return Bad("expected a value (an object, array, string, number, true, false or null)");
        }
    }

    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        // compare stops at the end of the text, so a cut-off word simply differs. Letters after a
        // full word, as in truex, are left for Run to reject.
        if (m_text.compare(m_pos, n, word) != 0) return Bad("invalid literal, expected true, false or null");
        m_pos += n;
        return true;
    }

    bool Number() {
        size_t i = m_pos;
        const size_t size = m_text.size();
        auto digit = [&](size_t at) { return at < size && IsDigit(m_text[at]); };
        if (m_text[i] == '-') ++i;
        if (!digit(i)) return Bad("invalid number: expected a digit", i);
        // After a first 0 only a point, an exponent or the end of the number may come: 0.5 and -0
        // pass, 01 does not.
        if (m_text[i] == '0') {
            ++i;
            if (digit(i)) return Bad("invalid number: leading zeros are not allowed", i);
        } else {
            while (digit(i)) ++i;
        }
        if (i < size && m_text[i] == '.') {
            ++i;
            if (!digit(i)) return Bad("invalid number: expected a digit after the decimal point", i);
            while (digit(i)) ++i;
        }
        if (i < size && (m_text[i] == 'e' || m_text[i] == 'E')) {
            ++i;
            if (i < size && (m_text[i] == '+' || m_text[i] == '-')) ++i;
            if (!digit(i)) return Bad("invalid number: expected a digit in the exponent", i);
            while (digit(i)) ++i;
        }
        m_pos = i;
        return true;
    }

    // A string at its opening quote: escapes, control characters and UTF-8 are checked.
    bool String() {
        // Kept so that a missing closing quote is reported where the string begins rather than at
        // the end of the text.
        const size_t start = m_pos;
        const size_t size = m_text.size();
        size_t i = start + 1;
        for (;;) {
            if (i >= size) return Bad("unterminated string", start);
            const unsigned char c = static_cast<unsigned char>(m_text[i]);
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
            const char e = i + 1 < size ? m_text[i + 1] : '\0';
            // strchr also finds the terminating '\0' of its list, so a NUL or the end of the text
            // has to be excluded first.
            if (e != '\0' && std::strchr("\"\\/bfnrt", e)) {
                i += 2;
                continue;
            }
            if (e != 'u') return Bad("invalid escape in a string", i);
            uint32_t code = 0;
            // The length test comes first because Hex4 reads four bytes without checking bounds.
            // Unescape later relies on these checks and ignores its result.
            if (i + 6 > size || !Hex4(m_text.data() + i + 2, code))
                return Bad("invalid \\u escape: expected four hexadecimal digits", i);
            if (code >= 0xDC00 && code <= 0xDFFF) return Bad("invalid \\u escape: a lone low surrogate", i);
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low = 0;
                if (i + 12 > size || m_text[i + 6] != '\\' || m_text[i + 7] != 'u' ||
                    !Hex4(m_text.data() + i + 8, low) || low < 0xDC00 || low > 0xDFFF)
                    return Bad("invalid \\u escape: a high surrogate must be followed by a low one", i);
                // With the 6 added below, the whole pair of twelve characters is passed, so the
                // low half is never seen as a lone surrogate.
                i += 6;
            }
            i += 6;
        }
        m_pos = i + 1;
        return true;
    }

    // The length of the well-formed UTF-8 sequence at `at` (no overlongs, no surrogates,
    // nothing past U+10FFFF), or 0.
    size_t Utf8Length(size_t at) const {
        // Reading 0 past the end fails the tail test, so a sequence cut off by the end of the text
        // is rejected without a separate check.
        auto byte = [&](size_t k) { return at + k < m_text.size() ? static_cast<unsigned char>(m_text[at + k]) : 0u; };
        auto tail = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
        const unsigned b0 = byte(0), b1 = byte(1);
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (b0 >= 0xC2 && b0 <= 0xDF) return tail(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!tail(1) || !tail(2)) return 0;
            // E0 followed by less than A0 would be an overlong form, and ED followed by more than
            // 9F would encode a surrogate.
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return 0;
            return 3;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!tail(1) || !tail(2) || !tail(3)) return 0;
            // F0 followed by less than 90 would be overlong, and F4 90 80 80 would already be
            // U+110000.
            if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return 0;
            return 4;
        }
        return 0;
    }

    Document& m_doc;
    std::string_view m_text;
    size_t m_pos = 0;
    const size_t m_maxContainers;
    const int m_maxDepth;
    struct OpenContainer {
        uint32_t ordinal;
        bool object;
        bool leaf;  // no container inside, so far
    };
    std::vector<OpenContainer> m_open;  // the containers being filled, outermost first
    size_t m_opened = 0;                // containers met, recorded or not
    Stop m_stop = Stop::None;
};

Document::Stop Document::Parse(std::string_view text, size_t maxTreeBytes, int maxDepth) {
    m_text = text;
    m_containers.clear();
    m_large.clear();
    // The tables are found by offset alone, so those of an earlier text would otherwise answer for
    // objects in this one.
    for (MemberTable& table : m_tables) table.object = UINT32_MAX;
    m_parsed = false;
    m_error.clear();
    m_errorOffset = 0;
    // Offsets are stored in 32 bits, and the largest value has to stay free as the mark of an
    // unused table.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        m_error = "the text is too long";
        return Stop::TooLarge;
    }
    // Lottie files have about one container per 13 bytes, so the record rarely grows.
    m_containers.reserve(std::min(text.size() / 10 + 16, maxTreeBytes / kContainerBytes + 1));
    const Stop stop = Parser(*this, maxTreeBytes, maxDepth).Run();
    if (stop != Stop::None) {
        // After a failure no partial record remains, while m_error and m_errorOffset keep what the
        // parser reported.
        m_containers.clear();
        m_large.clear();
    } else {
        // Closed innermost first: put in the order of their ordinals.
        std::sort(m_large.begin(), m_large.end(), [](const Large& a, const Large& b) { return a.ordinal < b.ordinal; });
        m_parsed = true;
    }
    return stop;
}

}  // namespace movie::json
