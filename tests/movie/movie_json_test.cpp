// The loader's JSON reader: strict about the grammar, exact about numbers and strings,
// and able to say where each value sits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "movie/Json.h"

namespace {

using movie::json::Document;
using movie::json::Value;

// The document keeps reading from `text` after this returns, so a caller that goes on to read
// values must keep the string alive. The defaults allow 1 MiB of container records and 96 levels.
Document::Stop Parse(Document& doc, const std::string& text, size_t maxBytes = 1 << 20, int maxDepth = 96) {
    return doc.Parse(text, maxBytes, maxDepth);
}

// Offsets count bytes from 0. A bad literal, an unterminated string or a bad escape is reported
// where it begins, so "[tru]" gives 1. A missing part is reported at the character found in its
// place: in "[1.]" that is the bracket at 3.
TEST(JsonReader, RefusesWhatStrictJsonRefusesAndSaysWhere) {
    const struct {
        const char* text;
        size_t offset;  // where the error is reported
        // Only a fragment of the message, so the rest of its wording may change.
        const char* reason;
    } cases[] = {
        {"", 0, "end of the text"},
        {"[1,2,]", 5, "expected a value"},
        {"{\"a\":1,}", 7, "member name"},
        {"{\"a\" 1}", 5, "':'"},
        {"{'a':1}", 1, "member name"},
        {"[1 2]", 3, "',' or ']'"},
        {"{\"a\":1 \"b\":2}", 7, "',' or '}'"},
        {"[01]", 2, "leading zeros"},
        {"[1.]", 3, "decimal point"},
        {"[1e]", 3, "exponent"},
        {"[-]", 2, "expected a digit"},
        {"[.5]", 1, "expected a value"},
        {"[+1]", 1, "expected a value"},
        {"[tru]", 1, "literal"},
        {"[nul", 1, "literal"},
        {"[NaN]", 1, "expected a value"},
        {"[\"abc", 1, "unterminated"},
        {"[\"a\tb\"]", 3, "control character"},
        {"[\"a\\xb\"]", 3, "invalid escape"},
        {"[\"\\u12G4\"]", 2, "four hexadecimal"},
        {"[\"\\uDC00\"]", 2, "lone low surrogate"},
        {"[\"\\uD800x\"]", 2, "followed by a low one"},
        {"[\"\xC3\"]", 2, "UTF-8"},
        {"[\"\xC0\xAF\"]", 2, "UTF-8"},          // overlong
        {"[\"\xED\xA0\x80\"]", 2, "UTF-8"},      // an encoded surrogate
        {"[\"\xF4\x90\x80\x80\"]", 2, "UTF-8"},  // past U+10FFFF
        {"[1] x", 4, "after the end"},
        {"// note\n{}", 0, "expected a value"},
    };
    for (const auto& c : cases) {
        Document doc;
        // The string made from c.text lasts only for this call, which is enough because the checks
        // after it ask for the error and an empty root, not for values.
        EXPECT_EQ(Parse(doc, c.text), Document::Stop::Syntax) << c.text;
        EXPECT_EQ(doc.ErrorOffset(), c.offset) << c.text << ": " << doc.ErrorMessage();
        EXPECT_NE(doc.ErrorMessage().find(c.reason), std::string::npos) << c.text << ": " << doc.ErrorMessage();
        EXPECT_FALSE(doc.Root()) << c.text;
    }
}

TEST(JsonReader, ReadsNumbersAsTheStandardLibraryDoes) {
    const char* numbers[] = {"0", "-0", "7", "-12", "0.5", "3.14159265358979", "1e3", "1E-3", "2.5e+10", "-0.000123",
                             "123456789012", "9007199254740993", "1.7976931348623157e308", "4.9e-324", "0.1",
                             "1234567890123456789012345", "0.30000000000000004", "1e22", "1e23", "6.02214076e23",
                             "1e400", "-1e400", "1e-400", "12.3456789e-5", "18.328904629791932", "1234567890123456789",
                             "0.1234567890123456789", "9007199254740993e10",
                             // Rounded to 64 bits first, these would land on a double's halfway point.
                             "82692278069.54582977", "464542141344.7534485", "3262396408895906427e-22"};
    for (const char* n : numbers) {
        Document doc;
        const std::string text = std::string("[") + n + "]";  // the document reads from it
        ASSERT_EQ(Parse(doc, text), Document::Stop::None) << n;
        const Value v = doc.Root().Front();
        ASSERT_TRUE(v.IsNumber()) << n;
        // Equal to the last bit, not merely near. 9007199254740993 is 2^53 + 1, which no double
        // holds, and must round to 9007199254740992; 1e400 must come out as infinity and 1e-400 as
        // zero. The comparison cannot tell -0 from 0.
        EXPECT_EQ(v.Number(), std::strtod(n, nullptr)) << n;
    }
    // Numbers of 15 to 19 digits, as exporters write them, over the exponents where they
    // are read with 64-bit precision: rounded as the standard library rounds them.
    uint64_t state = 12345;
    auto next = [&state] {
        // Unsigned arithmetic wraps at 64 bits, which serves as the generator's modulus. The
        // lowest bits of such a generator repeat quickly, hence the shift below.
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;
    };
    for (int i = 0; i < 4000; ++i) {
        // The first digit is 1 to 9, as the grammar refuses leading zeros.
        std::string digits = std::to_string(next() % 9 + 1);
        const size_t length = 15 + next() % 5;
        while (digits.size() < length) digits += static_cast<char>('0' + next() % 10);
        const int exponent = static_cast<int>(next() % 55) - 27 - static_cast<int>(length);
        // From 1 to length - 1, so there is a digit on both sides of the point, as the grammar
        // demands.
        const size_t point = next() % (length - 1) + 1;
        std::string text = "[";
        text.append(digits, 0, point).append(".").append(digits, point);
        // Adding back the digits after the point keeps the value at digits * 10^exponent wherever
        // the point falls. With 15 digits, the point after 3 and exponent -20, 12 digits follow
        // the point and e-8 is written.
        text.append("e").append(std::to_string(exponent + static_cast<int>(length - point))).append("]");
        Document doc;
        ASSERT_EQ(Parse(doc, text), Document::Stop::None) << text;
        // The + 1 skips the opening bracket; strtod stops by itself at the closing one.
        ASSERT_EQ(doc.Root().Front().Number(), std::strtod(text.c_str() + 1, nullptr)) << text;
    }
    // The same numbers, all in one array read in one pass.
    std::string list = "[";
    for (const char* n : numbers) list.append(list.size() > 1 ? " ,\n " : " ").append(n);
    list += " ]";
    Document doc;
    ASSERT_EQ(Parse(doc, list), Document::Stop::None);
    const size_t count = std::size(numbers);
    // One slot more than the numbers need, holding -1 to show whether anything is written past the
    // end.
    std::vector<double> read(count + 1, -1);
    ASSERT_EQ(doc.Root().Numbers(read.data(), count), count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(read[i], std::strtod(numbers[i], nullptr)) << numbers[i];
    EXPECT_EQ(read[count], -1);  // nothing past `max`
}

TEST(JsonReader, ReadsOnlyArraysOfNumbersInOnePass) {
    struct Case {
        const char* text;
        size_t length;
        double first;
    };
    const Case cases[] = {
        {"[]", 0, -1},
        {"[ ]", 0, -1},
        {"[4]", 1, 4},
        {"[ -2.5e1 , 3, 7 ]", 3, -25},
        {"[1, \"a\"]", Value::kNotNumbers, 0},
        {"[1, [2]]", Value::kNotNumbers, 0},
        {"[true]", Value::kNotNumbers, 0},
        {"{\"a\": 1}", Value::kNotNumbers, 0},
        {"5", Value::kNotNumbers, 0},
    };
    for (const Case& c : cases) {
        Document doc;
        const std::string text = c.text;  // the document reads from it
        ASSERT_EQ(Parse(doc, text), Document::Stop::None) << c.text;
        double first = -1;
        // The buffer has room for one number, yet the result is the whole array's length: "[
        // -2.5e1 , 3, 7 ]" gives 3 and writes only -25. Callers must compare the result with their
        // own maximum before they read that many.
        EXPECT_EQ(doc.Root().Numbers(&first, 1), c.length) << c.text;
        // After kNotNumbers the buffer's content is left open, since numbers ahead of the odd
        // element may already have been stored.
        if (c.length != Value::kNotNumbers) {
            EXPECT_EQ(first, c.first) << c.text;
        }
        // A value that is not a container, such as 5, counts as empty too.
        EXPECT_EQ(doc.Root().Empty(), c.length == 0 || text == "5") << c.text;
    }
}

TEST(JsonReader, UnescapesStringsAndKeepsTheLastOfARepeatedKey) {
    Document doc;
    const std::string text = R"({"plain": "abc", "esc": "a\"b\\c\/d\b\f\n\r\t", "u": "\u00e9\u20AC\ud83d\ude00",)"
                             R"( "utf8": "é€😀", "a": 1, "a": 2, "": [], "x/y~": {}})";
    ASSERT_EQ(Parse(doc, text), Document::Stop::None) << doc.ErrorMessage();
    const Value root = doc.Root();
    EXPECT_EQ(root.Find("plain").String(), "abc");
    EXPECT_EQ(root.Find("esc").String(), "a\"b\\c/d\b\f\n\r\t");
    EXPECT_EQ(root.Find("u").String(), "é€😀");
    EXPECT_EQ(root.Find("utf8").String(), "é€😀");
    EXPECT_EQ(root.Find("a").Number(), 2);
    EXPECT_TRUE(root.Find("").IsArray());
    EXPECT_TRUE(root.Find("").Empty());
    EXPECT_FALSE(root.Find("missing"));
    // A value that was not found can still be asked for its type, and answers no.
    EXPECT_FALSE(root.Find("missing").IsNumber());
    // Both members named "a" are counted, though Find reaches only the last.
    EXPECT_EQ(root.Size(), 8u);
    // JSON Pointer writes "/" inside a key as ~1 and "~" as ~0, so that a key cannot be taken for
    // two steps.
    EXPECT_EQ(root.Find("x/y~").Pointer(), "/x~1y~0");
    // Several keys in one pass: the same answers.
    const std::string_view keys[] = {"a", "missing", "esc", "", "a"};
    Value found[5];
    root.FindAll(keys, 5, found);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(found[i].Offset(), root.Find(keys[i]).Offset()) << keys[i];
    EXPECT_EQ(found[0].Number(), 2);
    EXPECT_FALSE(found[1]);
}

TEST(JsonReader, FindsKeysWithEscapesFarFromTheirValuesOrLong) {
    // Longer than 16 bits can count, as the 300 spaces before a colon are more than 8 bits can.
    const std::string longKey(70000, 'k');
    const std::string text = R"({"a\"b": 1, "q\\": 2, "\u0041": 3, "far")" + std::string(300, ' ') + R"(: 4, ")" +
                             longKey + R"(": 5, "n": 6})";
    Document doc;
    ASSERT_EQ(Parse(doc, text), Document::Stop::None) << doc.ErrorMessage();
    const Value root = doc.Root();
    const struct {
        std::string key;
        double value;
        std::string pointer;
    } cases[] = {{"a\"b", 1, "/a\"b"}, {"q\\", 2, "/q\\"},          {"A", 3, "/A"},
                 {"far", 4, "/far"},   {longKey, 5, "/" + longKey}, {"n", 6, "/n"}};
    for (const auto& c : cases) {
        const Value v = root.Find(c.key);
        // Cut short so that a failure does not print the 70000-character key.
        ASSERT_TRUE(v.IsNumber()) << c.pointer.substr(0, 20);
        EXPECT_EQ(v.Number(), c.value);
        EXPECT_EQ(v.Pointer(), c.pointer);
    }
    // The start of the key a"b must not match, nor a key of the same letters that is one shorter.
    EXPECT_FALSE(root.Find("a"));
    EXPECT_FALSE(root.Find(longKey.substr(1)));
}

TEST(JsonReader, KnowsWhereEachValueSitsAndItsPointer) {
    Document doc;
    const std::string text = "\xEF\xBB\xBF"
                             R"({"a": [10, {"b": "x"}, [1, [true, null]]], "c": {"d": false}})";
    ASSERT_EQ(Parse(doc, text), Document::Stop::None) << doc.ErrorMessage();
    const Value root = doc.Root();
    EXPECT_EQ(root.Pointer(), "");
    EXPECT_EQ(root.Offset(), 3u);  // after the byte order mark
    std::vector<std::string> pointers;
    for (Value e : root.Find("a")) pointers.push_back(e.Pointer());
    EXPECT_EQ(pointers, (std::vector<std::string>{"/a/0", "/a/1", "/a/2"}));
    // The second element of the array, reached by stepping the iterator once.
    const Value b = (*++root.Find("a").begin()).Find("b");
    // A string's offset is that of its opening quote.
    EXPECT_EQ(text.substr(b.Offset(), 3), "\"x\"");
    EXPECT_EQ(b.Pointer(), "/a/1/b");
    Value inner;
    for (Value e : root.Find("a")) inner = e;
    // A range-based for takes begin and end once, before its first round, so assigning to `inner`
    // in the body does not restart the walk. It ends on the last element, [true, null].
    for (Value e : inner) inner = e;
    EXPECT_EQ(inner.Pointer(), "/a/2/1");
    EXPECT_EQ(inner.Front().Pointer(), "/a/2/1/0");
    EXPECT_TRUE(inner.Front().Bool());
    const Value d = root.Find("c").Find("d");
    EXPECT_EQ(d.Pointer(), "/c/d");
    EXPECT_TRUE(d.IsBool());
    EXPECT_FALSE(d.Bool());
}

TEST(JsonReader, FindsItsWayPastLargeContainers) {
    // Longer than 64 KB, or holding more than 65535 containers: recorded apart in full.
    std::string text = R"({"long": [")" + std::string(70000, 'x') + R"(", [1]], "many": [)";
    // Each round adds two containers, an object and its array, so "many" needs far more records
    // than the other tests; the limit is raised to 10 MiB below.
    for (int i = 0; i < 70000; ++i) text += R"({"b":[1]},)";
    text += R"({"b":[7]}], "last": {"c": [2]}})";
    Document doc;
    ASSERT_EQ(Parse(doc, text, 10 << 20), Document::Stop::None);
    const Value root = doc.Root();
    EXPECT_EQ(root.Find("long").Size(), 2u);
    EXPECT_EQ((*++root.Find("long").begin()).Front().Number(), 1);
    EXPECT_EQ(root.Find("many").Size(), 70001u);
    Value lastOfMany;
    for (Value e : root.Find("many")) lastOfMany = e;
    // Only the last object holds 7, so stopping one element early would show.
    EXPECT_EQ(lastOfMany.Find("b").Front().Number(), 7);
    EXPECT_EQ(lastOfMany.Pointer(), "/many/70000");
    // Reaching this key means stepping over all of "many" first.
    EXPECT_EQ(root.Find("last").Find("c").Front().Number(), 2);
    EXPECT_EQ(root.Find("last").Find("c").Pointer(), "/last/c");
}

TEST(JsonReader, KeepsItsLimitsWhileParsing) {
    Document doc;
    // The 97th bracket is the first one too deep, and its offset is 96. The same document is then
    // parsed again, so a failed parse must leave nothing behind that spoils the next.
    EXPECT_EQ(Parse(doc, std::string(97, '[') + std::string(97, ']')), Document::Stop::TooDeep);
    EXPECT_EQ(doc.ErrorOffset(), 96u);
    EXPECT_EQ(Parse(doc, std::string(96, '[') + std::string(96, ']')), Document::Stop::None);
    // Only containers are recorded: numbers and strings cost nothing.
    const size_t container = Document::kContainerBytes;
    std::string many = "[";
    for (int i = 0; i < 1000; ++i) many += "[1, \"text\"],";
    many += "[]]";
    // There are 1002 containers: the outer array, 1000 pairs and the empty array at the end. Room
    // for 1001 runs out at that last one, whose bracket is third from the end of the text.
    EXPECT_EQ(Parse(doc, many, 1001 * container), Document::Stop::TooLarge);
    EXPECT_EQ(doc.ErrorOffset(), many.size() - 3);
    // The limit is inclusive: room for exactly 1002 is enough.
    EXPECT_EQ(Parse(doc, many, 1002 * container), Document::Stop::None);
    EXPECT_EQ(doc.Root().Size(), 1001u);
}

}  // namespace
