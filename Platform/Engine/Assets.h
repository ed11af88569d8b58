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

class Texture2D : public Object {
public:
    Texture2D(int width, int height)
        : _width(width), _height(height), _pixels(static_cast<std::size_t>(width) * height) {}
    int width() const { return _width; }
    int height() const { return _height; }
    // RGBA pixels, row by row from the bottom.
    std::vector<Color>& pixels() { return _pixels; }
    const std::vector<Color>& pixels() const { return _pixels; }
    Color GetPixel(int x, int y) const { return _pixels[static_cast<std::size_t>(y) * _width + x]; }
    void SetPixel(int x, int y, Color c) { _pixels[static_cast<std::size_t>(y) * _width + x] = c; }
    void Destroy() { MarkDestroyed(); }

private:
    int _width;
    int _height;
    std::vector<Color> _pixels;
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
