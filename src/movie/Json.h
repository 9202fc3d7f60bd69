// A strict JSON reader made for loading movies. One pass over the text checks it and
// records where each object and each array that holds others starts and ends, and where
// each object member's key and value sit (nothing for numbers, strings, or the many small
// arrays of numbers). Values are then read in place, straight from the text, when the
// loader asks for them: a member is found among its object's without reading the text
// again. An error can say where its element sits, with the JSON pointer worked out only
// then. Nesting depth and the size of the record are limits checked while parsing.
// Internal to the movie library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie/Hints.h"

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
    // Find for each of `count` keys at once.
    void FindAll(const std::string_view* keys, size_t count, Value* found) const;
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
        uint32_t m_at;         // an element's offset or, at the end, the closing bracket's; a member's index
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
    // the first syntax error, at nesting deeper than `maxDepth`, or when the record would
    // take more than `maxTreeBytes` (every container counts, recorded or not).
    Stop Parse(std::string_view text, size_t maxTreeBytes, int maxDepth);

    Value Root() const { return m_parsed ? Value(this, m_root, 0) : Value(); }
    size_t ErrorOffset() const { return m_errorOffset; }         // after a stop
    const std::string& ErrorMessage() const { return m_error; }  // a syntax error's reason

    // What the record costs, for callers that size limits: each object and array, and
    // each member of an object.
    static constexpr size_t kContainerBytes = 24, kMemberBytes = 16;

private:
    friend class Value;
    class Parser;

    // An object, or an array with containers inside. An array without (a leaf: numbers,
    // strings) is not recorded: its end is found by scanning to its closing bracket.
    struct Container {
        uint32_t start;        // the offset of its opening bracket
        uint32_t end;          // past its closing bracket
        uint32_t descendants;  // recorded containers nested inside it
        uint32_t first;        // an object's first member in m_members
        uint32_t count;        // its members, or elements
        uint32_t keys;         // an object's: KeyBit of each of its keys (most Finds look for one it has not)
    };
    // An object's member, as the parse met it: where its key's characters and its value
    // start, the ordinal its value has if it is a container (else the next one's), and a
    // tag that tells most keys apart at once: their length and first character. A key
    // with escapes, or as long as kLongKey or longer, is kIrregular: compared in full.
    struct Member {
        uint32_t tag, key, value, ordinal;
    };
    static constexpr size_t kLongKey = 0xFFFFFF;
    static constexpr uint32_t kIrregular = 0xFFFFFFFF;
    static uint32_t Tag(const char* key, size_t length) {
        if (length >= kLongKey) return kIrregular;
        return length == 0 ? 0 : static_cast<uint32_t>(length) << 8 | static_cast<unsigned char>(key[0]);
    }
    static uint32_t KeyBit(uint32_t tag) { return uint32_t{1} << ((tag ^ (tag >> 8)) & 31); }

    bool Recorded(uint32_t offset, uint32_t ordinal) const {
        return ordinal < m_containers.size() && m_containers[ordinal].start == offset;
    }
    uint32_t LeafEnd(uint32_t at) const;
    // The ordinal the first container inside the one at `offset` has.
    uint32_t FirstInside(uint32_t offset, uint32_t ordinal) const {
        return Recorded(offset, ordinal) ? ordinal + 1 : ordinal;
    }
    // Whether the member's key is `key`, whose Tag is `tag`.
    bool Matches(const Member& m, uint32_t tag, std::string_view key) const {
        if (m.tag != tag || m.tag == kIrregular) return m.tag == kIrregular && IrregularKeyIs(m, key);
        const char* text = m_text.data() + m.key;
        for (size_t c = 1; c < key.size(); ++c)  // keys are a few letters, the first one matched
            if (text[c] != key[c]) return false;
        return true;
    }
    MOVIE_RARELY_CALLED bool IrregularKeyIs(const Member& m, std::string_view key) const;
    // The member `key` of the object with ordinal `object` (the last when a key repeats).
    MOVIE_INLINE Value FindIn(uint32_t object, std::string_view key) const;
    std::string_view RawKey(const Member& m) const;  // still escaped

    // The offset past the value at `at`; `container` is the ordinal the value has if it is
    // a container, and is moved past it and its descendants.
    uint32_t Skip(uint32_t at, uint32_t& container) const;
    uint32_t SkipSpace(uint32_t at) const;

    std::string_view m_text;
    std::vector<Container> m_containers;  // in the order their opening brackets appear
    std::vector<Member> m_members;        // each object's together, the objects in the order they close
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
