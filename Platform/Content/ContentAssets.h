#pragma once
// The asset types the content layer decodes itself. Their files are small JSON descriptions
// (except text); other layers register decoders for their own types.
//
//   "TextAsset"    any text.
//   "Json"         any JSON document.
//   "Sprite"       {"texture": T, "rect": [x, y, w, h], "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
//   "SpriteAtlas"  {"texture": T, "pixelsPerUnit": 100,
//                   "sprites": [{"name": "Body01", "rect": [x, y, w, h], "pivot": [0.5, 0.5]}]}
//   "Material"     {"shader": "MonsterColor", "floats": {"_Divider": 2},
//                   "colors": {"_Color": [1, 1, 1, 1]}, "textures": {"_MainTex": T}}
//
// T, a texture description: {"name": "AT_Eyes_01", "width": 128, "height": 128} (pixels are not
// shipped; the texture is made blank at that size, at most 2048 on a side). Rects lie inside the
// texture; sprite names in an atlas are unique.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Object.h"

namespace gorvane::content {

class ContentSystem;

class TextAsset : public engine::Object {
public:
    TextAsset(std::string name, std::string text) : _text(std::move(text)) {
        SetName(std::move(name));
    }
    const std::string& text() const { return _text; }
    std::size_t dataSize() const { return _text.size(); }

private:
    std::string _text;
};

class JsonAsset : public engine::Object {
public:
    JsonAsset(std::string name, nlohmann::json json) : _json(std::move(json)) {
        SetName(std::move(name));
    }
    const nlohmann::json& json() const { return _json; }

private:
    nlohmann::json _json;
};

// Named sprites cut from one texture.
class SpriteAtlas : public engine::Object {
public:
    SpriteAtlas(std::string name, std::shared_ptr<engine::Texture2D> texture,
                std::vector<std::shared_ptr<engine::Sprite>> sprites);
    const std::shared_ptr<engine::Texture2D>& texture() const { return _texture; }
    int spriteCount() const { return static_cast<int>(_sprites.size()); }
    // The sprite of that name, or null.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view name) const;
    const std::vector<std::shared_ptr<engine::Sprite>>& GetSprites() const { return _sprites; }

private:
    std::shared_ptr<engine::Texture2D> _texture;
    std::vector<std::shared_ptr<engine::Sprite>> _sprites;
};

// A shader name with named float, colour and texture properties.
class Material : public engine::Object {
public:
    Material(std::string name, std::string shaderName) : _shaderName(std::move(shaderName)) {
        SetName(std::move(name));
    }
    // A new material with the same shader and properties (a renderer's own instance).
    std::shared_ptr<Material> Clone() const;

    const std::string& shaderName() const { return _shaderName; }
    void SetShaderName(std::string shader) { _shaderName = std::move(shader); }

    bool HasProperty(std::string_view name) const;
    float GetFloat(std::string_view name) const;  // 0 when absent
    void SetFloat(std::string name, float value) { _floats[std::move(name)] = value; }
    engine::Color GetColor(std::string_view name) const;  // white when absent
    void SetColor(std::string name, engine::Color value) { _colors[std::move(name)] = value; }
    std::shared_ptr<engine::Texture2D> GetTexture(std::string_view name) const;  // null when absent
    void SetTexture(std::string name, std::shared_ptr<engine::Texture2D> texture) {
        _textures[std::move(name)] = std::move(texture);
    }
    const std::map<std::string, float, std::less<>>& floats() const { return _floats; }
    const std::map<std::string, engine::Color, std::less<>>& colors() const { return _colors; }

private:
    std::string _shaderName;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, engine::Color, std::less<>> _colors;
    std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> _textures;
};

// Registers the decoders of "TextAsset", "Json", "Sprite", "SpriteAtlas" and "Material".
void RegisterBuiltInDecoders(ContentSystem& content);

// The decoders themselves (they throw std::runtime_error on a malformed description).
std::shared_ptr<TextAsset> DecodeTextAsset(std::string name, std::string_view bytes);
std::shared_ptr<JsonAsset> DecodeJsonAsset(std::string name, std::string_view bytes);
std::shared_ptr<engine::Sprite> DecodeSprite(std::string name, std::string_view bytes);
std::shared_ptr<SpriteAtlas> DecodeSpriteAtlas(std::string name, std::string_view bytes);
std::shared_ptr<Material> DecodeMaterial(std::string name, std::string_view bytes);

}  // namespace gorvane::content
