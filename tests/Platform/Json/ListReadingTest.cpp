// Lists are read into reused buffers and handed over at their final size: the
// elements of one list never leak into another, whether the lists are nested,
// follow a failed document, or are read by a codec in the middle of another
// document. The lists and maps of a document share its arena: one of them kept
// alone, or let go on another thread, still holds its elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Json/Json.h"

namespace gorvane::json {

namespace {

// A number, or a string holding a document of more cells (read on its own
// while the outer document is being read).
struct Cell {
    std::int64_t Number = 0;
    std::vector<Cell> Inner;
};

std::string Show(const std::vector<Cell>& cells) {
    std::string out = "[";
    for (const Cell& cell : cells) {
        out += cell.Inner.empty() ? std::to_string(cell.Number) : Show(cell.Inner);
        out += ',';
    }
    return out + "]";
}

struct Grid {
    List<List<std::int32_t>> Rows;
    Map<std::string, List<std::int32_t>> Named;
    std::vector<Text> Tags;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Grid::Rows, "rows"}, Field{&Grid::Named, "named"},
                          Field{&Grid::Tags, "tags"}};
    }
};

}  // namespace

namespace detail {
template <>
struct Codec<Cell> : CodecBase<Codec<Cell>, Cell> {
    static constexpr std::string_view Expected = "a number or a string";
    static void OnUInt(void* target, std::uint64_t value, ReadContext&) {
        static_cast<Cell*>(target)->Number = static_cast<std::int64_t>(value);
    }
    static void OnString(void* target, std::string& value, ReadContext&) {
        static_cast<Cell*>(target)->Inner = FromJson<std::vector<Cell>>(value);
    }
};
}  // namespace detail

namespace {

TEST(JsonListReading, KeepsEveryListsElementsApart) {
    struct Case {
        std::string_view text;
        std::string_view written;
    };
    const std::vector<Case> cases = {
        {R"({"rows":[[1,2],[3],[],[4,5,6]],"named":{"a":[7],"b":[8,9]},"tags":["x","y"]})",
         R"({"rows":[[1,2],[3],[],[4,5,6]],"named":{"a":[7],"b":[8,9]},"tags":["x","y"]})"},
        {R"({"rows":[[[]]]})", ""},  // fails: a list where a number goes
        {R"({"rows":[[10]],"tags":[]})", R"({"rows":[[10]],"named":null,"tags":[]})"},
        {R"({"rows":[[1,2,3],[4,"five"]]})", ""},  // fails half way through a row
        {R"({"rows":[[11,12]],"rows":[[13]]})", R"({"rows":[[13]],"named":null,"tags":[]})"},
        {R"({"rows":null,"named":{"a":[],"a":[1]}})",
         R"({"rows":null,"named":{"a":[1]},"tags":[]})"},
    };
    for (const Case& c : cases) {
        if (c.written.empty()) {
            EXPECT_THROW(FromJson<Grid>(c.text), JsonError) << c.text;
        } else {
            EXPECT_EQ(ToJson(FromJson<Grid>(c.text)), c.written) << c.text;
        }
    }
}

TEST(JsonListReading, ADocumentReadInsideAnotherKeepsTheOuterListsElements) {
    const auto cells = FromJson<std::vector<Cell>>(R"([1,"[2,\"[3]\",4]",5,"[]",6])");
    EXPECT_EQ(Show(cells), "[1,[2,[3,],4,],5,0,6,]");
}

TEST(JsonListReading, ListsOutliveTheirDocumentAndEachOther) {
    // Enough lists and maps for several arena chunks, and a row too large for one.
    std::string text = R"({"rows":[)";
    for (int i = 0; i < 3000; ++i)
        text += "[" + std::to_string(i) + "," + std::to_string(i + 1) + "],";
    text += "[";
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + (i + 1 < 5000 ? "," : "");
    text += R"(]],"named":{"a":[7],"b":[8,9]},"tags":["x"]})";

    List<std::int32_t> kept;
    List<std::int32_t> large;
    Map<std::string, List<std::int32_t>> named;
    {
        Grid grid = FromJson<Grid>(text);
        ASSERT_EQ(grid.Rows.size(), 3001u);
        kept = grid.Rows[1234];
        large = grid.Rows[3000];
        named = grid.Named;
        // Another document read meanwhile takes nothing of this one's blocks.
        EXPECT_EQ(ToJson(FromJson<Grid>(R"({"rows":[[5]]})").Rows), "[[5]]");
    }
    EXPECT_EQ(ToJson(kept), "[1234,1235]");
    ASSERT_EQ(large.size(), 5000u);
    EXPECT_EQ(large[4999], 4999);
    EXPECT_EQ(ToJson(named), R"({"a":[7],"b":[8,9]})");
    // The last handle of a block goes on another thread.
    std::thread([kept = std::move(kept), named = std::move(named)]() mutable {
        EXPECT_EQ(kept[0], 1234);
        kept.SetNull();
        named.SetNull();
    }).join();
    EXPECT_EQ(large[0], 0);
}

}  // namespace
}  // namespace gorvane::json
