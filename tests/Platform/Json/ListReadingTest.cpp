// Lists are read into reused buffers and handed over at their final size: the
// elements of one list never leak into another, whether the lists are nested,
// follow a failed document, or are read by a codec in the middle of another
// document.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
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

}  // namespace
}  // namespace gorvane::json
