#pragma once
// Asset objects of the engine: editor data assets, textures and sprites.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"

namespace gorvane::engine {

// Base of the designer-filled data assets (loaded from data files by type and
// name). Assets are engine objects: one can be destroyed, and a reference to
// it then reports that.
class DataAsset : public Object {
public:
    void Destroy() { MarkDestroyed(); }
};

enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class FilterMode { Point = 0, Bilinear = 1 };

// One RGBA32 pixel.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Color32, Color32) = default;
};
inline std::uint8_t ToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
inline Color32 ToColor32(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
inline Color ToColor(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// A CPU texture of RGBA32 pixels, row by row from the bottom. A texture made
// only to a size (as remote content describes its atlases) holds no pixels
// until one is written: it reads as transparent black and `HasPixels` is false.
class Texture2D : public Object {
public:
    Texture2D(int width, int height)
        : _width(width < 0 ? 0 : width), _height(height < 0 ? 0 : height) {}
    int width() const { return _width; }
    int height() const { return _height; }
    bool HasPixels() const { return !_pixels.empty(); }
    // The pixels (allocated on first use).
    std::vector<Color32>& pixels() {
        Allocate();
        return _pixels;
    }
    const std::vector<Color32>& rawPixels() const { return _pixels; }
    Color32 GetPixel32(int x, int y) const {
        if (_pixels.empty() || !Contains(x, y))
            return {};
        return _pixels[Index(x, y)];
    }
    Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
    void SetPixel(int x, int y, Color c) {
        if (!Contains(x, y))
            return;
        Allocate();
        _pixels[Index(x, y)] = ToColor32(c);
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    // Hands the pixels to the graphics device (headless: counts the uploads).
    void Apply() { ++_uploads; }
    int uploadCount() const { return _uploads; }
    void Destroy() { MarkDestroyed(); }

protected:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
               static_cast<std::size_t>(x);
    }
    void Allocate() {
        if (_pixels.empty())
            _pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
    }

private:
    int _width;
    int _height;
    std::vector<Color32> _pixels;
    int _uploads = 0;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Sprite : public Object {
public:
    Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect,
           Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100)
        : _texture(std::move(texture)), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {
        SetName(std::move(name));
    }
    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    Rect rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    void Destroy() { MarkDestroyed(); }

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
};

}  // namespace gorvane::engine
