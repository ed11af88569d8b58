// Map handles and the table they share: changes through one handle are seen
// through every copy, also once the table grows past the block it was read
// into; null and empty stay apart; a table moved or copied out of a map's
// block keeps its entries and look-ups; maps read at their final size keep
// each other's entries apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Json/Json.h"

namespace gorvane::json {

namespace {

using Counts = Map<std::string, std::int32_t>;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Works on a Map handle as well as on a bare OrderedMap. Entries are kept in iteration order, so
// comparing the result checks order and duplicates along with the values.
template <class Table>
Entries EntriesOf(const Table& table) {
    Entries out;
    for (const auto& [key, value] : table) {
        out.emplace_back(key, value);
    }
    return out;
}

// `count` entries "k0".."k<count-1>" with values 0..count-1.
Entries Numbered(int count) {
    Entries out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back("k" + std::to_string(i), i);
    }
    return out;
}

// A map of counts read from a string while the outer document is read.
struct Embedded {
    Counts Inner;
};

// Combines the ways maps can be nested: maps as values of a map, maps as elements of a list, and
// maps read by a separate FromJson call while the outer document is still open.
struct Sheet {
    Map<std::int32_t, Map<std::string, List<std::int32_t>>> Pages;
    List<Counts> Rows;
    List<Embedded> Embeds;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Sheet::Pages, "pages"}, Field{&Sheet::Rows, "rows"},
                          Field{&Sheet::Embeds, "embeds"}};
    }
};

}  // namespace

namespace detail {
// The specialization has to be declared before anything instantiates the codec for Embedded, so it
// stands ahead of the tests that read a Sheet.
template <>
struct Codec<Embedded> : CodecBase<Codec<Embedded>, Embedded> {
    static constexpr std::string_view Expected = "a string";
    static void OnString(void* target, std::string& value, ReadContext&) {
        static_cast<Embedded*>(target)->Inner = FromJson<Counts>(value);
    }
    // Writing is not the mirror of reading: the counts go out as a plain JSON object, not as a
    // string holding one. An embed read from "{}" in quotes is therefore written as {} without
    // them.
    static void Write(std::string& out, const Embedded& value, const WriteOptions& options) {
        Codec<Counts>::Write(out, value.Inner, options);
    }
};
}  // namespace detail

namespace {

TEST(JsonMap, ChangesThroughOneHandleAreSeenThroughEveryCopy) {
    struct Case {
        const char* name;
        std::function<void(Counts&)> change;
        Entries expected;
    };
    // The expected order is the order of insertion: the three entries that were read come first,
    // then k0 to k19, 23 in all.
    Entries grown = {{"a", 1}, {"b", 2}, {"c", 3}};
    for (const auto& entry : Numbered(20)) {
        grown.push_back(entry);
    }
    // The operator[] case relies on a missing key starting at zero, so "d" ends as 4. Assigning a
    // whole table must replace the contents of the shared table, not give this handle another one,
    // or the other handle would still show a, b and c.
    const std::vector<Case> cases = {
        {"insert past the block and the hashed index",
         [](Counts& m) {
             for (const auto& [key, value] : Numbered(20)) {
                 m.insert_or_assign(key, value);
             }
         },
         grown},
        {"replace in place",
         [](Counts& m) { m.insert_or_assign("a", 10); },
         {{"a", 10}, {"b", 2}, {"c", 3}}},
        {"add through operator[]",
         [](Counts& m) { m["d"] += 4; },
         {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
        {"erase the first", [](Counts& m) { EXPECT_TRUE(m.erase("a")); }, {{"b", 2}, {"c", 3}}},
        {"erase a missing key",
         [](Counts& m) { EXPECT_FALSE(m.erase("z")); },
         {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"assign a whole table",
         [](Counts& m) {
             m.Entries() = OrderedMap<std::string, std::int32_t>{{"x", 9}};
         },
         {{"x", 9}}},
        {"clear", [](Counts& m) { m.clear(); }, {}},
    };
    for (const Case& c : cases) {
        Counts read = FromJson<Counts>(R"({"a":1,"b":2,"c":3})");
        Counts copy = read;
        c.change(copy);
        EXPECT_EQ(EntriesOf(read), c.expected) << c.name;
        // Equal begin iterators show that both handles still reach the same table, which matching
        // entries alone would not prove.
        EXPECT_EQ(read.begin(), copy.begin()) << c.name;
        EXPECT_FALSE(read.IsNull()) << c.name;
        // Iteration and look-up can disagree if positions go stale after an erase or a growth, so
        // every expected key is also looked up by name.
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(read.at(key), value) << c.name << " " << key;
        }
        EXPECT_THROW(read.at("missing"), std::out_of_range) << c.name;
    }
}

TEST(JsonMap, NullAndEmptyStayApart) {
    Counts null;
    // The const handle puts the const overloads of begin, end and at through the same null checks
    // as the mutable ones.
    const Counts& constNull = null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.begin(), null.end());
    EXPECT_EQ(constNull.begin(), constNull.end());
    EXPECT_THROW(null.at("a"), std::out_of_range);
    EXPECT_THROW(constNull.at("a"), std::out_of_range);
    // A missing key is reported in three ways on a null map: at() throws, TryGet() returns a null
    // pointer, and contains() and erase() return false.
    EXPECT_EQ(null.TryGet("a"), nullptr);
    EXPECT_FALSE(null.contains("a"));
    EXPECT_FALSE(null.erase("a"));
    null.clear();
    EXPECT_TRUE(null.IsNull()) << "looking and clearing create no table";
    EXPECT_EQ(ToJson(null), "null");

    Counts copy = null;
    copy["a"] = 1;  // a table only this handle refers to
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(EntriesOf(copy), (Entries{{"a", 1}}));

    Counts empty = FromJson<Counts>("{}");
    Counts shared = empty;
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsNullOrEmpty());
    EXPECT_EQ(ToJson(empty), "{}");
    // The empty map already has a table, so an entry added through the copy shows up in `empty`
    // too, unlike with the null pair above.
    shared.insert_or_assign("b", 2);
    EXPECT_EQ(EntriesOf(empty), (Entries{{"b", 2}}));
    shared.SetNull();
    EXPECT_TRUE(shared.IsNull());
    EXPECT_EQ(empty.size(), 1u) << "only that handle lets go";
    // The argument adds no entries: the result is empty, yet it is not null.
    EXPECT_FALSE(Counts::Empty(4).IsNull());
    EXPECT_TRUE(Counts::Empty(4).empty());
}

TEST(JsonMap, TablesLeaveTheBlockWithTheirEntriesAndLookups) {
    for (int size : {3, 12}) {  // past eight entries the table looks keys up by hash
        Entries expected = Numbered(size);
        // Starts from an empty table instead of a default-constructed handle, which would be null.
        Counts map(OrderedMap<std::string, std::int32_t>{});
        for (const auto& [key, value] : expected) {
            map.insert_or_assign(key, value);
        }
        // Writing and reading back gives a map whose table was built by the reader, while `map`
        // was filled by inserts; both ways of building are then compared.
        Counts read = FromJson<Counts>(ToJson(map));

        OrderedMap<std::string, std::int32_t> copied = read.Entries();
        copied.insert_or_assign("k0", 100);
        EXPECT_EQ(read.at("k0"), 0) << size << ": a copied table is its own";

        // Moving the entries out empties the table but leaves the handle attached to it, so `read`
        // is empty and not null. The moved table must find each key by itself, without relying on
        // the block it came from.
        OrderedMap<std::string, std::int32_t> moved = std::move(read.Entries());
        EXPECT_EQ(EntriesOf(moved), expected) << size;
        EXPECT_TRUE(read.empty()) << size;
        EXPECT_FALSE(read.IsNull()) << size;
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(moved.at(key), value) << size << " " << key;
        }
        // The emptied table has to be usable again: no earlier entry or look-up position may
        // remain, so this key ends up as the only entry.
        read.insert_or_assign("again", 1);
        EXPECT_EQ(EntriesOf(read), (Entries{{"again", 1}})) << size;

        // The opposite direction: a free-standing table is moved into a new map. Looking up the
        // last key (k2 or k11) checks the far end of the table at both sizes.
        Counts made(std::move(moved));
        EXPECT_EQ(EntriesOf(made), expected) << size;
        EXPECT_EQ(made.at("k" + std::to_string(size - 1)), size - 1) << size;
        EXPECT_EQ(ToJson(made), ToJson(map)) << size;
    }
}

TEST(JsonMap, ValuesLiveUntilTheLastHandleGoes) {
    auto tracker = std::make_shared<int>(0);
    Map<std::int32_t, std::shared_ptr<int>> first{{1, tracker}, {2, tracker}};
    {
        Map<std::int32_t, std::shared_ptr<int>> second = first;
        // Assigning nullptr lets go of this handle only. `second` keeps both values alive, so the
        // count is still 3; erasing key 1 brings it to 2, and the end of the scope to 1.
        first = nullptr;
        EXPECT_EQ(tracker.use_count(), 3);
        second.erase(1);
        EXPECT_EQ(tracker.use_count(), 2);
    }
    EXPECT_EQ(tracker.use_count(), 1);
}

TEST(JsonMap, MapsReadAtTheirFinalSizeKeepTheirEntriesApart) {
    struct Case {
        std::string_view text;
        std::string_view written;  // empty: the document fails
    };
    // Failing documents stand between good ones so that entries left from an aborted read, such as
    // "a":1, would show up in the next result. A repeated key keeps its first place but takes the
    // last value whole: page "1" becomes {"c":[5]} with nothing of its earlier "a". In the last
    // case the embedded documents are read between two "rows" members, the second of which
    // replaces the first.
    const std::vector<Case> cases = {
        {R"({"pages":{"1":{"a":[1],"b":[]},"2":{}},"rows":[{"x":1},{},{"y":2,"z":3}]})",
         R"({"pages":{"1":{"a":[1],"b":[]},"2":{}},"rows":[{"x":1},{},{"y":2,"z":3}],)"
         R"("embeds":null})"},
        {R"({"pages":{"1":{"a":[1],"a":[2,3]},"2":{"b":[4]},"1":{"c":[5]}}})",
         R"({"pages":{"1":{"c":[5]},"2":{"b":[4]}},"rows":null,"embeds":null})"},
        {R"({"pages":{"1":{"a":[1]},"x":{"b":[2]}}})", ""},  // fails at a key
        {R"({"rows":[{"a":1,"b":"two"}]})", ""},             // fails at a value
        {R"({"rows":[{"c":3}]})", R"({"pages":null,"rows":[{"c":3}],"embeds":null})"},
        {R"({"rows":[{"a":1}],"embeds":["{\"p\":1,\"q\":2,\"p\":3}","{}"],"rows":[{"b":2}]})",
         R"({"pages":null,"rows":[{"b":2}],"embeds":[{"p":3,"q":2},{}]})"},
    };
    for (const Case& c : cases) {
        if (c.written.empty()) {
            EXPECT_THROW(FromJson<Sheet>(c.text), JsonError) << c.text;
        } else {
            EXPECT_EQ(ToJson(FromJson<Sheet>(c.text)), c.written) << c.text;
        }
    }
}

TEST(JsonMap, NumberKeysReadInlineAsTheFullParseReadsThem) {
    // Covers leading zeros, misplaced signs, spaces, fractions and exponents, then values of 18
    // and 19 digits and both sides of the signed and unsigned 64-bit limits. The last key is long
    // but its value is just 1, so length alone does not decide whether a key fits.
    const std::vector<std::string> keys = {"0",
                                           "7",
                                           "007",
                                           "29",
                                           "-0",
                                           "-1",
                                           "-29",
                                           "-",
                                           "--1",
                                           "+1",
                                           "",
                                           " 1",
                                           "1 ",
                                           "1.5",
                                           "1e3",
                                           "x",
                                           "0x1",
                                           "\xd9\xa1",
                                           "123456789012345678",
                                           "-123456789012345678",
                                           "1234567890123456789",
                                           "9223372036854775807",
                                           "9223372036854775808",
                                           "-9223372036854775808",
                                           "-9223372036854775809",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "00000000000000000000000000001"};
    for (const std::string& key : keys) {
        std::int64_t inlineSigned = -5;
        std::int64_t fullSigned = -5;
        bool readSigned = detail::ReadDecimalKey(key, inlineSigned);
        // Nothing here says which keys are valid; the two functions only have to agree. The values
        // are compared after a success alone, so what a failed read leaves in its output does not
        // matter.
        EXPECT_EQ(readSigned, detail::ParseDecimalKey(key, fullSigned)) << key;
        if (readSigned) {
            EXPECT_EQ(inlineSigned, fullSigned) << key;
        }
        // The same keys are repeated for the unsigned type because its range differs:
        // 9223372036854775808 is too large for the signed type but fits this one.
        std::uint64_t inlineUnsigned = 5;
        std::uint64_t fullUnsigned = 5;
        bool readUnsigned = detail::ReadDecimalKey(key, inlineUnsigned);
        EXPECT_EQ(readUnsigned, detail::ParseDecimalKey(key, fullUnsigned)) << key;
        if (readUnsigned) {
            EXPECT_EQ(inlineUnsigned, fullUnsigned) << key;
        }
    }
}

}  // namespace
}  // namespace gorvane::json
