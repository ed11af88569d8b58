/*
 * Wraps a parsed nlohmann tree in small read-only views. Parse and TryParse put the tree in a
 * shared node, and a Document holds that node, a pointer to one value inside it and the path
 * leading there. Find and Elements hand out further views on the same tree without copying its
 * JSON, and the As methods check the kind first and report a mismatch through Fail.
 */
#include "Platform/Json/Document.h"

#include <nlohmann/json.hpp>

#include "Platform/Json/JsonError.h"

namespace gorvane::json {

struct Document::Node {
    nlohmann::json value;
};

namespace {
// The header stores the value pointer as void, free of nlohmann types. The cast holds because the
// pointers given to the constructor are all taken from a nlohmann::json.
const nlohmann::json& ValueOf(const void* value) {
    return *static_cast<const nlohmann::json*>(value);
}
constexpr std::string_view kTypeName = "JSON document";
}  // namespace

Document::Document(std::shared_ptr<const Node> root, const void* value, std::string path)
    : _root(std::move(root)), _value(value), _path(std::move(path)) {}

Document Document::Parse(std::string_view text) {
    auto node = std::make_shared<Node>();
    try {
        node->value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the document; the position is enough.
        throw JsonError(kTypeName, "$",
                        "the text is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    }
    // Taken before node is moved from; the address stays valid because moving the shared pointer
    // does not move the node.
    const void* value = &node->value;
    return Document(std::move(node), value, "$");
}

std::optional<Document> Document::TryParse(std::string_view text) {
    auto node = std::make_shared<Node>();
    // With exceptions off, bad text yields a discarded value instead of a throw.
    node->value = nlohmann::json::parse(text, nullptr, false);
    if (node->value.is_discarded())
        return std::nullopt;
    const void* value = &node->value;
    return Document(std::move(node), value, "$");
}

bool Document::IsNull() const {
    return ValueOf(_value).is_null();
}
bool Document::IsObject() const {
    return ValueOf(_value).is_object();
}
bool Document::IsArray() const {
    return ValueOf(_value).is_array();
}
bool Document::IsString() const {
    return ValueOf(_value).is_string();
}
bool Document::IsNumber() const {
    return ValueOf(_value).is_number();
}
bool Document::IsBool() const {
    return ValueOf(_value).is_boolean();
}

std::optional<Document> Document::Find(std::string_view name) const {
    const nlohmann::json& value = ValueOf(_value);
    if (!value.is_object())
        return std::nullopt;
    auto found = value.find(name);
    if (found == value.end())
        return std::nullopt;
    // Sharing _root keeps this view usable after the Document it came from is gone.
    return Document(_root, &*found, _path + "." + std::string(name));
}

std::vector<Document> Document::Elements() const {
    const nlohmann::json& value = ValueOf(_value);
    if (!value.is_array())
        Fail("an array");
    std::vector<Document> elements;
    elements.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        elements.push_back(Document(_root, &value[i], _path + "[" + std::to_string(i) + "]"));
    return elements;
}

std::string Document::AsString() const {
    if (!IsString())
        Fail("a text");
    return ValueOf(_value).get<std::string>();
}

double Document::AsNumber() const {
    if (!IsNumber())
        Fail("a number");
    // Integers are converted too, so one beyond 2^53 may lose digits.
    return ValueOf(_value).get<double>();
}

bool Document::AsBool() const {
    if (!IsBool())
        Fail("true or false");
    return ValueOf(_value).get<bool>();
}

std::string Document::Dump() const {
    // An indent of -1 keeps the text on one line, and the replace handler substitutes invalid
    // UTF-8 where dump would otherwise throw.
    return ValueOf(_value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Document::Fail(const char* expected) const {
    throw JsonError(kTypeName, _path, std::string("the value is not ") + expected);
}

}  // namespace gorvane::json
