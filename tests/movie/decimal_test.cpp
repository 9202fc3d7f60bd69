// Decimal text to double, for the numbers the JSON reader's fast paths leave: the
// same bits as the C++ library's correctly rounded std::from_chars, on the hard
// cases (ties, the edges of the range, subnormals, long digit strings) and on many
// random ones.
#include "movie/Decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The library's answer, with what it cannot represent as the reader takes it:
// infinity for too large, zero for too small.
double Library(const std::string& text) {
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error == std::errc::result_out_of_range) {
        const size_t e = text.find_first_of("eE");
        const bool large = e == std::string::npos ? true : text[e + 1] != '-';
        v = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return v;
}

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(Decimal, HardCasesRoundAsTheLibraryDoes) {
    const char* const cases[] = {
        "0",
        "0.0",
        "000.000",
        "1",
        "0.1",
        "0.3",
        "1e23",
        "8.98846567431158e307",
        "1.7976931348623157e308",   // the largest double
        "1.7976931348623158e308",   // rounds down to it
        "1.7976931348623159e308",   // past the halfway point: infinity
        "2.2250738585072014e-308",  // the smallest normal
        "2.2250738585072011e-308",  // the largest subnormal, nearly
        "4.9406564584124654e-324",  // the smallest subnormal
        "2.4703282292062327e-324",  // just below half of it: zero
        "2.4703282292062328e-324",  // just above half: the smallest subnormal
        "1e-400",
        "1e400",
        "9007199254740993",                         // 2^53 + 1: a tie, to even
        "9007199254740993.0000000000000000000001",  // just above the tie
        "9007199254740995",                         // a tie, to even (up)
        "12345678901234567890123456789",
        "0.00000000000000000000000000000000123456789012345678901234567890",
        "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803482534211706798",
        "1.00000000000000011102230246251565404236316680908203125",  // exactly halfway between 1 and the next
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "100000000000000000000000e-23",
        "7.2057594037927933e16",
        "123456789012345678901e-300",
    };
    for (const char* text : cases) {
        const double ours = movie::DecimalToDouble(text);
        EXPECT_EQ(Bits(ours), Bits(Library(text))) << text << ": " << ours << " vs " << Library(text);
    }
    // A thousand digits of a tie, the last one breaking it: only the whole text says.
    std::string tie = "1.00000000000000011102230246251565404236316680908203125";
    tie += std::string(1000, '0');
    EXPECT_EQ(Bits(movie::DecimalToDouble(tie)), Bits(1.0)) << "a tie to even, down";
    EXPECT_EQ(Bits(movie::DecimalToDouble(tie + "1")), Bits(Library(tie + "1"))) << "past the tie: up";
    EXPECT_GT(movie::DecimalToDouble(tie + "1"), 1.0);
}

TEST(Decimal, RandomNumbersRoundAsTheLibraryDoes) {
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<int> digits(1, 40), exponent(-345, 330), digit(0, 9);
    int tested = 0;
    for (int n = 0; n < 60000; ++n) {
        std::string text;
        const int count = digits(random);
        const int point = std::uniform_int_distribution<int>(0, count)(random);
        for (int i = 0; i < count; ++i) {
            if (i == point && i > 0) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        if (n % 3 != 0) {
            text += 'e';
            text += std::to_string(exponent(random));
        }
        const double ours = movie::DecimalToDouble(text), theirs = Library(text);
        if (Bits(ours) != Bits(theirs)) {
            ADD_FAILURE() << text << ": " << ours << " vs " << theirs;
            if (++tested > 10) break;
        }
    }
}

}  // namespace
