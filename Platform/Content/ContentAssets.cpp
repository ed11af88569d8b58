/*
 * Turns the bytes of content files into texts, JSON values, sprites, sprite atlases and materials.
 * RegisterBuiltInDecoders ties each catalogue type name to a decode function, which parses the
 * document and passes its parts through the small Read helpers. An optional value that is absent
 * gets a default, while a malformed one throws through Malformed, so a decoder returns a complete
 * asset or none. Lookups on finished assets do not throw for an unknown name; they return a
 * default or null.
 */
#include "Platform/Content/ContentAssets.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_set>

#include "Platform/Content/ContentSystem.h"

namespace gorvane::content {
namespace {

using nlohmann::json;

constexpr int kMaxTextureSide = 2048;

// Being noreturn lets a function end in this call without a return after it, as the catch block of
// DecodeJsonAsset does.
[[noreturn]] void Malformed(const std::string& what) {
    throw std::runtime_error(what);
}

json ParseObject(std::string_view bytes) {
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::exception& e) {
        Malformed(std::string("not valid JSON: ") + e.what());
    }
    if (!document.is_object())
        Malformed("not a JSON object");
    return document;
}

float Number(const json& value, const char* what) {
    if (!value.is_number())
        Malformed(fmt::format("{} is not a number", what));
    return value.get<float>();
}

// Only the size and an optional name are read from the description; no pixels are. The caller's
// fallback, an asset name or a material's property name, is used when the name is absent or not a
// text.
std::shared_ptr<engine::Texture2D> ReadTexture(const json& document, const std::string& fallback) {
    const auto it = document.find("texture");
    if (it == document.end() || !it->is_object())
        Malformed("it has no texture description");
    const auto width = it->find("width");
    const auto height = it->find("height");
    if (width == it->end() || height == it->end() || !width->is_number_integer() ||
        !height->is_number_integer())
        Malformed("the texture has no whole width and height");
    const int w = width->get<int>();
    const int h = height->get<int>();
    // Both sides must be from 1 to 2048, checked before the texture is created.
    if (w < 1 || h < 1 || w > kMaxTextureSide || h > kMaxTextureSide)
        Malformed(fmt::format("the texture size {}x{} is out of range", w, h));
    auto texture = std::make_shared<engine::Texture2D>(w, h);
    const auto name = it->find("name");
    texture->SetName(name != it->end() && name->is_string() ? name->get<std::string>() : fallback);
    return texture;
}

engine::Rect ReadRect(const json& value, const engine::Texture2D& texture,
                      const std::string& what) {
    if (!value.is_array() || value.size() != 4)
        Malformed(what + ": rect is not [x, y, w, h]");
    const engine::Rect rect{Number(value[0], "x"), Number(value[1], "y"), Number(value[2], "w"),
                            Number(value[3], "h")};
    // A rect may touch the far edge: in a texture 128 wide, x 96 with width 32 ends at 128 and
    // passes, while x 97 ends at 129 and fails. Zero width or height is refused.
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > static_cast<float>(texture.width()) ||
        rect.y + rect.height > static_cast<float>(texture.height()))
        Malformed(what + ": rect lies outside the texture");
    return rect;
}

// Without a pivot the sprite gets its centre. Given values are in the same fractions of the
// sprite, and one outside 0 to 1 is kept as it stands.
engine::Vector2 ReadPivot(const json& object) {
    const auto it = object.find("pivot");
    if (it == object.end())
        return {0.5f, 0.5f};
    if (!it->is_array() || it->size() != 2)
        Malformed("pivot is not [x, y]");
    return {Number((*it)[0], "pivot x"), Number((*it)[1], "pivot y")};
}

// Only an absent value takes the fallback; zero or a negative number is an error, not a request
// for the default.
float ReadPixelsPerUnit(const json& object, float fallback) {
    const auto it = object.find("pixelsPerUnit");
    if (it == object.end())
        return fallback;
    const float value = Number(*it, "pixelsPerUnit");
    if (value <= 0)
        Malformed("pixelsPerUnit is not positive");
    return value;
}

engine::Color ReadColor(const json& value, const std::string& name) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        Malformed(fmt::format("colour {} is not [r, g, b] or [r, g, b, a]", name));
    // Three numbers give an opaque colour with alpha 1. The components are not clamped.
    return {Number(value[0], "r"), Number(value[1], "g"), Number(value[2], "b"),
            value.size() == 4 ? Number(value[3], "a") : 1.0f};
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<engine::Texture2D> texture,
                         std::vector<std::shared_ptr<engine::Sprite>> sprites)
    : _texture(std::move(texture)), _sprites(std::move(sprites)) {
    SetName(std::move(name));
}

// An exact, case-sensitive search in list order, so its cost grows with the number of sprites.
// Null means there is no such sprite.
std::shared_ptr<engine::Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    for (const auto& sprite : _sprites)
        if (sprite->name() == name)
            return sprite;
    return nullptr;
}

// The property tables are copied, so setting a value on the clone leaves this material alone. The
// textures themselves are shared by both, and a change to one shows in each.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(name(), _shaderName);
    copy->_floats = _floats;
    copy->_colors = _colors;
    copy->_textures = _textures;
    return copy;
}

// The getters cannot tell an unset property from one that holds the default, such as a float of 0;
// this can. Floats, colours and textures are separate tables, so a name set as a colour still
// reads as 0 through GetFloat.
bool Material::HasProperty(std::string_view name) const {
    return _floats.contains(name) || _colors.contains(name) || _textures.contains(name);
}

float Material::GetFloat(std::string_view name) const {
    const auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

engine::Color Material::GetColor(std::string_view name) const {
    const auto it = _colors.find(name);
    // An unset colour reads as white, not as black or transparent.
    return it == _colors.end() ? engine::Color::White() : it->second;
}

std::shared_ptr<engine::Texture2D> Material::GetTexture(std::string_view name) const {
    const auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

std::shared_ptr<TextAsset> DecodeTextAsset(std::string name, std::string_view bytes) {
    // The bytes are copied into the asset, so the caller's buffer may go away afterwards. They are
    // taken as they are, with no check of the encoding.
    return std::make_shared<TextAsset>(std::move(name), std::string(bytes));
}

// Any JSON value is accepted here, a list or a bare number included, unlike the other JSON
// decoders, which insist on an object at the top.
std::shared_ptr<JsonAsset> DecodeJsonAsset(std::string name, std::string_view bytes) {
    try {
        return std::make_shared<JsonAsset>(std::move(name), json::parse(bytes));
    } catch (const json::exception& e) {
        Malformed(std::string("not valid JSON: ") + e.what());
    }
}

std::shared_ptr<engine::Sprite> DecodeSprite(std::string name, std::string_view bytes) {
    const json document = ParseObject(bytes);
    auto texture = ReadTexture(document, name);
    const auto rect = document.find("rect");
    // The area is worked out before the texture pointer is moved into the sprite below, since both
    // branches read the texture's size. Without a rect the sprite covers the whole texture.
    const engine::Rect area = rect == document.end()
                                  ? engine::Rect{0, 0, static_cast<float>(texture->width()),
                                                 static_cast<float>(texture->height())}
                                  : ReadRect(*rect, *texture, "sprite");
    return std::make_shared<engine::Sprite>(std::move(name), std::move(texture), area,
                                            ReadPivot(document), ReadPixelsPerUnit(document, 100));
}

std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(std::string name, std::string_view bytes) {
    const json document = ParseObject(bytes);
    auto texture = ReadTexture(document, name);
    // The atlas value is the default for its sprites: with 64 here, a sprite that gives none gets
    // 64 and one that gives 32 keeps 32. If the atlas gives none either, the result is 100.
    const float pixelsPerUnit = ReadPixelsPerUnit(document, 100);
    const auto list = document.find("sprites");
    if (list == document.end() || !list->is_array())
        Malformed("it has no \"sprites\" list");
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    std::unordered_set<std::string> names;
    // One bad sprite fails the whole atlas, unlike the catalogue, which drops single entries. An
    // empty list is valid and gives an atlas without sprites.
    for (const auto& item : *list) {
        if (!item.is_object())
            Malformed("a sprite is not an object");
        const auto spriteName = item.find("name");
        if (spriteName == item.end() || !spriteName->is_string() ||
            spriteName->get<std::string>().empty())
            Malformed("a sprite has no name");
        const std::string n = spriteName->get<std::string>();
        // GetSprite returns the first match, so a second sprite of the same name could never be
        // reached by name.
        if (!names.insert(n).second)
            Malformed(fmt::format("the sprite name {} repeats", n));
        const auto rect = item.find("rect");
        if (rect == item.end())
            Malformed(fmt::format("sprite {} has no rect", n));
        // The texture pointer is copied, not moved: all sprites share the one texture, and the
        // atlas takes the last copy after the loop.
        sprites.push_back(std::make_shared<engine::Sprite>(
            n, texture, ReadRect(*rect, *texture, "sprite " + n), ReadPivot(item),
            ReadPixelsPerUnit(item, pixelsPerUnit)));
    }
    return std::make_shared<SpriteAtlas>(std::move(name), std::move(texture), std::move(sprites));
}

std::shared_ptr<Material> DecodeMaterial(std::string name, std::string_view bytes) {
    const json document = ParseObject(bytes);
    const auto shader = document.find("shader");
    if (shader == document.end() || !shader->is_string() || shader->get<std::string>().empty())
        Malformed("it has no shader name");
    auto material = std::make_shared<Material>(std::move(name), shader->get<std::string>());
    // The three property sections are optional, but one that is present must be an object. An
    // error in any of them throws before the half-filled material is returned.
    if (const auto floats = document.find("floats"); floats != document.end()) {
        if (!floats->is_object())
            Malformed("\"floats\" is not an object");
        for (const auto& [key, value] : floats->items())
            material->SetFloat(key, Number(value, key.c_str()));
    }
    if (const auto colors = document.find("colors"); colors != document.end()) {
        if (!colors->is_object())
            Malformed("\"colors\" is not an object");
        for (const auto& [key, value] : colors->items())
            material->SetColor(key, ReadColor(value, key));
    }
    if (const auto textures = document.find("textures"); textures != document.end()) {
        if (!textures->is_object())
            Malformed("\"textures\" is not an object");
        for (const auto& [key, value] : textures->items()) {
            // ReadTexture looks for a member called "texture", so the bare description is wrapped
            // in an object that has one. Each property gets a texture object of its own, named
            // after the property unless the description has a name.
            json holder = json::object();
            holder["texture"] = value;
            material->SetTexture(key, ReadTexture(holder, key));
        }
    }
    return material;
}

// The texts must match the "type" of catalogue entries exactly; note "Json" for JsonAsset. Each
// asset is named after its catalogue key. "Prefab" gets no decoder here, as such entries have no
// file to decode.
void RegisterBuiltInDecoders(ContentSystem& content) {
    content.RegisterDecoder<TextAsset>(
        "TextAsset", [](const DecodeContext& c) { return DecodeTextAsset(c.entry.key, c.bytes); });
    content.RegisterDecoder<JsonAsset>(
        "Json", [](const DecodeContext& c) { return DecodeJsonAsset(c.entry.key, c.bytes); });
    content.RegisterDecoder<engine::Sprite>(
        "Sprite", [](const DecodeContext& c) { return DecodeSprite(c.entry.key, c.bytes); });
    content.RegisterDecoder<SpriteAtlas>("SpriteAtlas", [](const DecodeContext& c) {
        return DecodeSpriteAtlas(c.entry.key, c.bytes);
    });
    content.RegisterDecoder<Material>(
        "Material", [](const DecodeContext& c) { return DecodeMaterial(c.entry.key, c.bytes); });
}

}  // namespace gorvane::content
