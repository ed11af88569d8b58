#pragma once
// A small read-only document for JSON whose shape no record states (stored
// lists, metadata objects, notification contents). A bad document, or a value
// read as the wrong kind, always fails with JsonError naming where:
//
//     json::Document metadata = json::Document::Parse(text);   // JsonError on bad text
//     if (auto team = metadata.Find("currentBattleTeam"); team && team->IsObject())
//         Use(json::FromJson<BattleTeamDbo>(team->Dump()));
//     for (const json::Document& id : ids.Elements())          // JsonError unless an array
//         names.push_back(id.AsString());                      // JsonError unless a text
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::json {

class Document {
public:
    // Throws JsonError (path "$") when `text` is not one JSON document.
    static Document Parse(std::string_view text);
    // The document, or none when `text` is not one JSON document.
    static std::optional<Document> TryParse(std::string_view text);

    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;

    // The member `name` of an object; none when absent or when this is not an object.
    std::optional<Document> Find(std::string_view name) const;
    // The elements of an array, in order; JsonError when this is not an array.
    std::vector<Document> Elements() const;
    // JsonError when the value is not of that kind.
    std::string AsString() const;
    double AsNumber() const;
    bool AsBool() const;
    // The value as compact JSON text (for a record read with FromJson).
    std::string Dump() const;
    // Where in the document this value sits ("$", "$.teams[2]").
    const std::string& Path() const { return _path; }

private:
    struct Node;
    Document(std::shared_ptr<const Node> root, const void* value, std::string path);
    [[noreturn]] void Fail(const char* expected) const;

    std::shared_ptr<const Node> _root;  // keeps the parsed tree alive
    const void* _value = nullptr;       // the value within it
    std::string _path;
};

}  // namespace gorvane::json
