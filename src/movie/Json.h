// A strict JSON reader made for loading movies. One pass over the text checks it and
// records only where each object and array that holds others ends (8 bytes each;
// nothing for numbers, strings, or the many small arrays of numbers). Values are then
// read in place, straight from the text, when the loader asks for them. So a load
// touches little memory beyond the text and the model it builds, and an error can say
// where its element sits, with the JSON pointer worked out only then. Nesting depth and
// the size of the record are limits checked while parsing. Internal to the movie library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// For error paths: the compiler keeps such calls, and the words built for them, apart from
// the code that reads a good file, which then spans fewer pages.
#if defined(__GNUC__)
#define MOVIE_RARELY_CALLED [[gnu::cold]]
#else
#define MOVIE_RARELY_CALLED
#endif

namespace movie::json {

enum class Type : uint8_t { Null, False, True, Number, String, Array, Object };

class Document;

// A view of one value of a parsed document; a default one stands for an absent value
// (what Find returns for a missing key) and answers false to every Is* question.
class Value {
public:
    Value() = default;

    explicit operator bool() const { return m_doc != nullptr; }
    Type GetType() const;
    bool IsBool() const { return m_doc && (GetType() == Type::True || GetType() == Type::False); }
    bool IsNumber() const { return m_doc && GetType() == Type::Number; }
    bool IsString() const { return m_doc && GetType() == Type::String; }
    bool IsArray() const { return m_doc && GetType() == Type::Array; }
    bool IsObject() const { return m_doc && GetType() == Type::Object; }

    double Number() const;       // 0 unless a number
    bool Bool() const;           // true only for true
    std::string String() const;  // unescaped; empty unless a string
    bool StringIs(std::string_view text) const;
    size_t Size() const;  // elements of an array, members of an object, else 0 (counted)
    bool Empty() const;   // Size() == 0, without counting
    // An array of numbers only, read in one pass: its length, with its first `max` numbers
    // put in `out`; kNotNumbers for anything else (then `out` holds nothing to rely on).
    static constexpr size_t kNotNumbers = SIZE_MAX;
    size_t Numbers(double* out, size_t max) const;

    // An object's member by key (the last one when a key repeats), or absent.
    Value Find(std::string_view key) const;
    bool Has(std::string_view key) const { return static_cast<bool>(Find(key)); }
    // An array's first element, or absent.
    Value Front() const;

    size_t Offset() const { return m_offset; }  // where the value starts in the text
    std::string Pointer() const;                // its JSON pointer ("" for the root), e.g. "/layers/3/ks"

    // Walks an array's elements, or an object's member values, in order.
    class Iterator {
    public:
        Value operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        friend class Value;
        Iterator(const Document* doc, uint32_t at, uint32_t container, bool members)
            : m_doc(doc), m_at(at), m_container(container), m_members(members) {}
        const Document* m_doc;
        uint32_t m_at;         // the element's offset (a member's key) or, at the end, the closing bracket's
        uint32_t m_container;  // the ordinal the next container met will have
        bool m_members;
    };
    Iterator begin() const;
    Iterator end() const;

private:
    friend class Document;
    Value(const Document* doc, uint32_t offset, uint32_t container)
        : m_doc(doc), m_offset(offset), m_container(container) {}

    const Document* m_doc = nullptr;
    uint32_t m_offset = 0;
    uint32_t m_container = 0;  // this value's ordinal among recorded containers, or the next one's
};

class Document {
public:
    enum class Stop { None, Syntax, TooDeep, TooLarge };

    // Checks `text`, which must outlive the document: values are read from it. Stops at
    // the first syntax error, at nesting deeper than `maxDepth`, or when the record of
    // containers would take more than `maxTreeBytes` (every container counts, recorded or not).
    Stop Parse(std::string_view text, size_t maxTreeBytes, int maxDepth);

    Value Root() const { return m_parsed ? Value(this, m_root, 0) : Value(); }
    size_t ErrorOffset() const { return m_errorOffset; }         // after a stop
    const std::string& ErrorMessage() const { return m_error; }  // a syntax error's reason

    // What a container costs in the record, for callers that size limits.
    static constexpr size_t kContainerBytes = 8;

private:
    friend class Value;
    class Parser;

    // A container with others inside it. One without (a leaf) is not recorded: its end is
    // found by scanning to its closing bracket.
    // Its length and its count of descendants take 16 bits each: the few containers that
    // need more (a file's outer lists) have both kept in full apart, in m_large.
    struct Container {
        uint32_t start;        // the offset of its opening bracket
        uint16_t length;       // to past its closing bracket, or kLarge
        uint16_t descendants;  // recorded containers nested inside it, or kLarge
    };
    static constexpr uint16_t kLarge = UINT16_MAX;
    struct Large {
        uint32_t ordinal, end, descendants;
    };
    // Where the recorded container `ordinal` ends, and how many recorded ones it holds.
    uint32_t End(uint32_t ordinal) const;
    uint32_t Descendants(uint32_t ordinal) const;
    const Large& LargeOne(uint32_t ordinal) const;
    bool Recorded(uint32_t offset, uint32_t ordinal) const {
        return ordinal < m_containers.size() && m_containers[ordinal].start == offset;
    }
    uint32_t LeafEnd(uint32_t at) const;
    // The ordinal the first container inside the one at `offset` has.
    uint32_t FirstInside(uint32_t offset, uint32_t ordinal) const {
        return Recorded(offset, ordinal) ? ordinal + 1 : ordinal;
    }

    // The members of an object that Find has read, kept for the next lookups in it: the
    // loader reads an object's keys one after another. Small and fixed, so not thread-safe;
    // a document is read by one loader.
    struct MemberTable {
        struct Member {
            uint32_t key, keyLength, value, ordinal;
        };
        static constexpr uint32_t kCapacity = 40;
        uint32_t object = UINT32_MAX, count = 0;
        Member members[kCapacity];
    };
    static constexpr unsigned kTables = 8;
    // The member table of the object at `offset` (its ordinal `container`), or null when
    // its members do not fit one or have escaped keys.
    const MemberTable* Members(uint32_t offset, uint32_t container) const;

    // The offset past the value at `at`; `container` is the ordinal the value has if it is
    // a container, and is moved past it and its descendants.
    uint32_t Skip(uint32_t at, uint32_t& container) const;
    uint32_t SkipSpace(uint32_t at) const;

    std::string_view m_text;
    std::vector<Container> m_containers;  // in the order their opening brackets appear
    std::vector<Large> m_large;           // by ordinal
    mutable MemberTable m_tables[kTables];
    mutable unsigned m_nextTable = 0;
    uint32_t m_root = 0;
    bool m_parsed = false;
    size_t m_errorOffset = 0;
    std::string m_error;
};

inline Type Value::GetType() const {
    switch (m_doc->m_text[m_offset]) {
    case '{':
        return Type::Object;
    case '[':
        return Type::Array;
    case '"':
        return Type::String;
    case 't':
        return Type::True;
    case 'f':
        return Type::False;
    case 'n':
        return Type::Null;
    default:
        return Type::Number;
    }
}

}  // namespace movie::json
