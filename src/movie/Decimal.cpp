// Decimal text to double; see Decimal.h.
//
// The digits are kept exactly, as a decimal fraction 0.d1 d2 d3 ... x 10^point (up
// to kMaxDigits of them, and whether nonzero digits beyond those were dropped). The
// value is scaled by powers of two, each an exact operation on the digits, until it
// lies in [1/2, 1), the binary exponent being the sum of the shifts; shifted up by
// 53 bits more, its integer part rounded half to even is the double's significand.
// The classic method (Go's strconv uses it as its last resort too): slow, and only
// the numbers the reader's fast paths leave come here.
#include "movie/Decimal.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace movie {

namespace {

constexpr int kMaxDigits = 800;  // enough for the right rounding of any double
constexpr int kMaxShift = 60;    // bits one step moves: its carries stay below 2^64

class Decimal {
public:
    explicit Decimal(std::string_view text);

    bool Zero() const { return m_count == 0; }
    int Point() const { return m_point; }
    int Lead() const { return m_digits[0]; }

    // Multiplies the value by 2^bits (bits > 0) or divides it by 2^-bits.
    void Shift(int bits);
    // The integer part, rounded half to even (the value below 2^64).
    uint64_t Rounded() const;

private:
    void ShiftLeft(int bits);  // 0 < bits <= kMaxShift
    void ShiftRight(int bits);
    bool RoundsUp(int at) const;
    void Trim();

    // Room for the digits a left shift adds before they are cut back to kMaxDigits.
    uint8_t m_digits[kMaxDigits + 24] = {};
    int m_count = 0;         // digits held
    int m_point = 0;         // the value is 0.digits x 10^point
    bool m_dropped = false;  // nonzero digits past the last one held
};

Decimal::Decimal(std::string_view text) {
    size_t i = 0;
    int seen = 0;  // significant digits read, held or not
    bool dot = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            dot = true;
            m_point = seen;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (c == '0' && seen == 0) {
            --m_point;  // a leading zero (only the ones after the point count)
            continue;
        }
        ++seen;
        if (m_count < kMaxDigits)
            m_digits[m_count++] = static_cast<uint8_t>(c - '0');
        else if (c != '0')
            m_dropped = true;
    }
    if (!dot) m_point = seen;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        int exponent = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        m_point += minus ? -exponent : exponent;
    }
    Trim();
}

void Decimal::Trim() {
    while (m_count > 0 && m_digits[m_count - 1] == 0) --m_count;
    if (m_count == 0) m_point = 0;
}

void Decimal::Shift(int bits) {
    if (m_count == 0) return;
    for (; bits > kMaxShift; bits -= kMaxShift) ShiftLeft(kMaxShift);
    if (bits > 0) ShiftLeft(bits);
    for (; bits < -kMaxShift; bits += kMaxShift) ShiftRight(kMaxShift);
    if (bits < 0) ShiftRight(-bits);
}

// Digit by digit from the last, carrying; the product has at most one digit more
// than bits x log10(2) in front, so it is written that far to the right and moved
// back to the start.
void Decimal::ShiftLeft(int bits) {
    const int extra = bits * 30103 / 100000 + 1;
    int w = m_count + extra;
    uint64_t n = 0;
    for (int r = m_count - 1; r >= 0; --r) {
        n += static_cast<uint64_t>(m_digits[r]) << bits;
        const uint64_t quotient = n / 10;
        m_digits[--w] = static_cast<uint8_t>(n - 10 * quotient);
        n = quotient;
    }
    for (; n > 0; n /= 10) m_digits[--w] = static_cast<uint8_t>(n % 10);
    const int count = m_count + extra - w;
    std::memmove(m_digits, m_digits + w, static_cast<size_t>(count));
    m_point += count - m_count;
    m_count = count;
    if (m_count > kMaxDigits) {
        for (int i = kMaxDigits; i < m_count; ++i) m_dropped |= m_digits[i] != 0;
        m_count = kMaxDigits;
    }
    Trim();
}

// Long division by 2^bits, from the first digit: enough digits are read to make a
// quotient digit, and each step's remainder carries into the next digit.
void Decimal::ShiftRight(int bits) {
    int r = 0, w = 0;
    uint64_t n = 0;
    for (; (n >> bits) == 0; ++r) {
        if (r >= m_count) {
            while ((n >> bits) == 0) {
                n *= 10;
                ++r;
            }
            break;
        }
        n = n * 10 + m_digits[r];
    }
    m_point -= r - 1;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    for (; r < m_count; ++r) {
        const uint64_t next = m_digits[r];
        m_digits[w++] = static_cast<uint8_t>(n >> bits);
        n = (n & mask) * 10 + next;
    }
    while (n > 0) {
        const uint64_t digit = n >> bits;
        n = (n & mask) * 10;
        if (w < kMaxDigits)
            m_digits[w++] = static_cast<uint8_t>(digit);
        else if (digit > 0)
            m_dropped = true;
    }
    m_count = w;
    Trim();
}

// Whether the digits from `at` on make at least a half: more than half, or exactly
// half (as far as held) with dropped digits behind it or an odd digit before it.
bool Decimal::RoundsUp(int at) const {
    if (at < 0 || at >= m_count) return false;
    if (m_digits[at] == 5 && at + 1 == m_count) return m_dropped || (at > 0 && m_digits[at - 1] % 2 == 1);
    return m_digits[at] >= 5;
}

uint64_t Decimal::Rounded() const {
    if (m_point > 20) return std::numeric_limits<uint64_t>::max();
    uint64_t n = 0;
    int i = 0;
    for (; i < m_point && i < m_count; ++i) n = n * 10 + m_digits[i];
    for (; i < m_point; ++i) n *= 10;
    return RoundsUp(m_point) ? n + 1 : n;
}

}  // namespace

double DecimalToDouble(std::string_view text) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr int kBias = -1023, kMantissaBits = 52, kMaxField = 0x7FF;
    Decimal d(text);
    if (d.Zero() || d.Point() < -330) return 0.0;
    if (d.Point() > 310) return kInfinity;
    // Scaled into [1/2, 1) by powers of two; 2^kStep[i] is the largest below 10^i.
    static constexpr int kStep[] = {1, 3, 6, 9, 13, 16, 19, 23, 26};
    constexpr int kSteps = static_cast<int>(sizeof kStep / sizeof kStep[0]);
    int exponent = 0;
    while (d.Point() > 0) {
        const int n = d.Point() >= kSteps ? 27 : kStep[d.Point()];
        d.Shift(-n);
        exponent += n;
    }
    while (d.Point() < 0 || (d.Point() == 0 && d.Lead() < 5)) {
        const int n = d.Point() == 0 ? 1 : -d.Point() >= kSteps ? 27 : kStep[-d.Point()];
        d.Shift(n);
        exponent -= n;
    }
    --exponent;                  // as 1.f x 2^exponent
    if (exponent < kBias + 1) {  // subnormal: fewer bits of significand
        const int n = kBias + 1 - exponent;
        d.Shift(-n);
        exponent += n;
    }
    if (exponent - kBias >= kMaxField) return kInfinity;
    d.Shift(1 + kMantissaBits);
    uint64_t mantissa = d.Rounded();
    if (mantissa == uint64_t{2} << kMantissaBits) {  // rounded up into the next power of two
        mantissa >>= 1;
        if (++exponent - kBias >= kMaxField) return kInfinity;
    }
    if ((mantissa & (uint64_t{1} << kMantissaBits)) == 0) exponent = kBias;  // still subnormal
    const uint64_t bits = (mantissa & ((uint64_t{1} << kMantissaBits) - 1)) |
                          static_cast<uint64_t>((exponent - kBias) & kMaxField) << kMantissaBits;
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

}  // namespace movie
