// List handles and the sequence they share: changes through one handle are
// seen through every copy, also once the list grows past the block it was
// read into; null and empty stay apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Json/Json.h"

namespace gorvane::json {
namespace {

// The elements are compared as plain strings, in order. A null list would come out as an empty
// vector just as an empty one does, so callers check IsNull() separately.
std::vector<std::string> Strings(const List<Text>& list) {
    std::vector<std::string> out;
    for (const Text& item : list) {
        out.push_back(item.Str());
    }
    return out;
}

TEST(JsonList, ChangesThroughOneHandleAreSeenThroughEveryCopy) {
    struct Case {
        const char* name;
        std::function<void(List<Text>&)> change;
        std::vector<std::string> expected;
    };
    // Each change is applied to one handle and checked through the other. The emplace case passes
    // a reference to an element of the same list, so the new element has to be built before growth
    // can invalidate that reference.
    const std::vector<Case> cases = {
        {"push past the block",
         [](List<Text>& l) {
             // Forty pushes onto three elements force the storage to grow. The modulo keeps the
             // fill characters within a to z (i = 26 gives 'a' again), and the erase below trims
             // back to the first three, which must have survived the move.
             for (int i = 0; i < 40; ++i) {
                 l.push_back(Text(std::string(20, static_cast<char>('a' + i % 26))));
             }
             l.Items().erase(l.Items().begin() + 3, l.Items().end());
         },
         {"x", "y", "z"}},
        {"emplace an element of its own",
         [](List<Text>& l) { l.emplace_back(l[0]); },
         {"x", "y", "z", "x"}},
        {"insert and erase",
         [](List<Text>& l) {
             // From x, y, z the insert gives x, in, y, z, and erasing the front leaves in, y, z.
             l.Items().insert(l.Items().begin() + 1, Text("in"));
             l.Items().erase(l.Items().begin());
         },
         {"in", "y", "z"}},
        {"resize down and up",
         [](List<Text>& l) {
             // Shrinking leaves only x, then growing to three fills both new places with copies of
             // "r".
             l.Items().resize(1);
             l.Items().resize(3, Text("r"));
         },
         {"x", "r", "r"}},
        {"reserve keeps the elements",
         [](List<Text>& l) { l.Items().reserve(100); },
         {"x", "y", "z"}},
        {"clear", [](List<Text>& l) { l.clear(); }, {}},
    };
    for (const Case& c : cases) {
        // Read afresh for every case, because the changes are made in place and would carry over.
        List<Text> read = FromJson<List<Text>>(R"(["x","y","z"])");
        List<Text> copy = read;
        c.change(copy);
        EXPECT_EQ(Strings(read), c.expected) << c.name;
        // Equal contents could also come from two separate copies; equal data pointers show that
        // both handles still refer to one storage after the change.
        EXPECT_EQ(read.Items().data(), copy.Items().data()) << c.name;
        EXPECT_FALSE(read.IsNull()) << c.name;
    }
}

TEST(JsonList, NullAndEmptyStayApart) {
    List<std::int32_t> null;
    // Copying a null handle leaves nothing to share, so the push_back below cannot reach the
    // original.
    List<std::int32_t> copy = null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.begin(), null.end());
    EXPECT_THROW(null.at(0), std::out_of_range);
    copy.push_back(7);  // a sequence only this handle refers to
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(copy.size(), 1u);

    List<std::int32_t> empty = FromJson<List<std::int32_t>>("[]");
    List<std::int32_t> shared = empty;
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsNullOrEmpty());
    shared.push_back(1);
    EXPECT_EQ(std::vector<std::int32_t>(empty.Items()), std::vector<std::int32_t>{1});

    shared.SetNull();
    EXPECT_TRUE(shared.IsNull());
    EXPECT_EQ(empty.size(), 1u) << "only that handle lets go";
    EXPECT_EQ(ToJson(shared), "null");
    EXPECT_EQ(ToJson(List<bool>{true, false}), "[true,false]");
}

TEST(JsonList, ElementsLiveUntilTheLastHandleGoes) {
    auto tracker = std::make_shared<int>(0);
    List<std::shared_ptr<int>> first{tracker, tracker};
    {
        List<std::shared_ptr<int>> second = first;
        // Only this handle is replaced. The count stays at 3, the tracker itself plus the two
        // elements that `second` still holds, and pop_back then releases one of them.
        first = List<std::shared_ptr<int>>();
        EXPECT_EQ(tracker.use_count(), 3);
        second.Items().pop_back();
        EXPECT_EQ(tracker.use_count(), 2);
    }
    EXPECT_EQ(tracker.use_count(), 1);
}

TEST(JsonMap, ReadsRepeatedNamesInTheFirstOnesPlaceAtAnySize) {
    for (int size : {3, 12}) {  // past eight entries the table looks names up by hash
        std::string text = "{";
        std::string written = "{";
        // For size 3 the text is k0:[0], k1:[1], k2:[2], k1:[10], and the expected output is
        // k0:[0], k1:[10], k2:[2]. The trailing comma of `written` becomes the closing brace after
        // the loop.
        for (int i = 0; i < size; ++i) {
            std::string key = "\"k" + std::to_string(i) + "\":";
            text += key + "[" + std::to_string(i) + "],";
            written += key + (i == 1 ? "[10]" : "[" + std::to_string(i) + "]") + ",";
        }
        text += R"("k1":[10]})";
        written.back() = '}';
        auto map = FromJson<Map<std::string, List<std::int32_t>>>(text);
        EXPECT_EQ(ToJson(map), written) << size;
        EXPECT_EQ(map.at("k1")[0], 10) << size;
        EXPECT_EQ(map.size(), static_cast<std::size_t>(size));
    }
}

}  // namespace
}  // namespace gorvane::json
