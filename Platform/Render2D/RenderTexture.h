#pragma once
// Off-screen textures a camera draws into, and reading their pixels back.
#include <memory>

#include "Platform/Engine/Assets.h"

namespace gorvane::render2d {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7 };
// Depth-and-stencil formats by their graphics-format numbers.
enum class GraphicsFormat { None = 0, D24_UNorm_S8_UInt = 92, D32_SFloat_S8_UInt = 94 };

class RenderTexture : public engine::Texture2D {
public:
    RenderTexture(int width, int height, int depth,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32)
        : Texture2D(width, height), _depth(depth), _format(format) {}

    int depth() const { return _depth; }
    RenderTextureFormat format() const { return _format; }
    int antiAliasing = 1;
    GraphicsFormat depthStencilFormat = GraphicsFormat::None;

    // Makes the texture on the graphics device; false when the device cannot (see
    // `UnsupportedDepthStencilOfDevice`). Its pixels start transparent black.
    bool Create();
    bool IsCreated() const { return _created; }
    void Release() { _created = false; }

    // How many frames have drawn into it.
    int renderCount() const { return _renders; }
    void NoteRendered() { ++_renders; }

private:
    int _depth;
    RenderTextureFormat _format;
    bool _created = false;
    int _renders = 0;
};

// The depth-stencil format the headless graphics device cannot make (None: it makes every
// one). Tests set it through testing/Render2D/DeviceCapabilities.h.
GraphicsFormat& UnsupportedDepthStencilOfDevice();

// A new RGBA32 texture holding the pixels of `rect` (in pixels from the bottom left) of
// `source`; the parts of the rect outside the source read as transparent black.
std::shared_ptr<engine::Texture2D> ReadPixels(const engine::Texture2D& source, engine::Rect rect);

// Copies the pixels of `rect` of `source` into `destination` with the rect's bottom-left corner
// at (`destX`, `destY`); pixels outside either texture are skipped, the rest of `destination`
// keeps what it held.
void ReadPixels(const engine::Texture2D& source, engine::Rect rect, engine::Texture2D& destination,
                int destX, int destY);

// A sprite cut from `texture` with its pivot at the rect's bottom-left corner.
std::shared_ptr<engine::Sprite> CreateSprite(std::shared_ptr<engine::Texture2D> texture,
                                             engine::Rect rect, engine::Vector2 pivot = {0, 0},
                                             float pixelsPerUnit = 100);

// A checksum of the texture's pixels (FNV-1a over the RGBA bytes, with the size).
std::uint64_t PixelChecksum(const engine::Texture2D& texture);

}  // namespace gorvane::render2d
