/*
 * Checks the reader for documents without a record type: Find and Elements walk the parsed value,
 * and each value reached knows its path from the root, so a later read of the wrong kind can name
 * its place. An absent member is an empty optional, while a wrong kind throws JsonError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Json/Document.h"
#include "Platform/Json/JsonError.h"

namespace gorvane::json {
namespace {

TEST(JsonDocument, ReadsFreeFormValuesAndNamesWhereTheyAre) {
    const Document doc = Document::Parse(R"({"teams": [{"id": "a"}, "b", 3, true], "n": null})");
    ASSERT_TRUE(doc.IsObject());
    std::optional<Document> teams = doc.Find("teams");
    ASSERT_TRUE(teams && teams->IsArray());
    std::vector<Document> elements = teams->Elements();
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].Find("id")->AsString(), "a");
    EXPECT_EQ(elements[0].Find("id")->Path(), "$.teams[0].id");
    EXPECT_EQ(elements[0].Dump(), R"({"id":"a"})");
    EXPECT_EQ(elements[1].AsString(), "b");
    EXPECT_EQ(elements[2].AsNumber(), 3.0);
    EXPECT_TRUE(elements[3].AsBool());
    // A member that is present with null is found; one that is absent gives an empty optional.
    EXPECT_TRUE(doc.Find("n")->IsNull());
    EXPECT_FALSE(doc.Find("missing"));
    EXPECT_FALSE(elements[1].Find("id")) << "a text has no members";
}

// Every way a document is bad fails with the one error type, naming the place.
TEST(JsonDocument, ABadDocumentOrAWrongKindFailsWithJsonError) {
    const Document doc = Document::Parse(R"({"list": [1, "two"], "text": "x"})");
    // The reads are wrapped in functions so that each one runs, and throws, inside the try below.
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* path;
    } cases[] = {
        {"not JSON", [] { Document::Parse("{\"secret\": tru"); }, "$"},
        {"trailing text", [] { Document::Parse("{} {}"); }, "$"},
        {"empty text", [] { Document::Parse(""); }, "$"},
        {"elements of an object", [&] { doc.Elements(); }, "$"},
        {"a number as text", [&] { doc.Find("list")->Elements()[0].AsString(); }, "$.list[0]"},
        {"a text as number", [&] { doc.Find("text")->AsNumber(); }, "$.text"},
        {"a text as bool", [&] { doc.Find("list")->Elements()[1].AsBool(); }, "$.list[1]"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.Path(), c.path) << c.name;
            // This bites in the first case, whose broken text contains the word: messages may end
            // up in logs and must not carry document content.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos)
                << c.name << ": the message quotes the document";
        }
    }
    // TryParse reports the same failure as an empty optional instead of throwing.
    EXPECT_FALSE(Document::TryParse("[1,"));
    EXPECT_TRUE(Document::TryParse("[1]")->IsArray());
}

}  // namespace
}  // namespace gorvane::json
