#include "Platform/Render2D/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace gorvane::render2d {

namespace {
GraphicsFormat g_unsupported = GraphicsFormat::None;
}

void RenderTexture::SetUnsupportedDepthStencil(GraphicsFormat format) {
    g_unsupported = format;
}

bool RenderTexture::Create() {
    if (depthStencilFormat != GraphicsFormat::None && depthStencilFormat == g_unsupported)
        return false;
    pixels();
    _created = true;
    return true;
}

std::shared_ptr<engine::Texture2D> ReadPixels(const engine::Texture2D& source, engine::Rect rect) {
    const int x0 = static_cast<int>(std::floor(rect.x));
    const int y0 = static_cast<int>(std::floor(rect.y));
    const int w = static_cast<int>(std::lround(rect.width));
    const int h = static_cast<int>(std::lround(rect.height));
    auto texture = std::make_shared<engine::Texture2D>(w, h);
    if (w <= 0 || h <= 0)
        return texture;
    auto& out = texture->pixels();
    const auto& in = source.rawPixels();
    if (in.empty())
        return texture;
    // Row by row, only the part of each row that lies inside the source (the rest stays
    // transparent black).
    const int first = std::max(0, -x0);
    const int last = std::min(w, source.width() - x0);
    if (first >= last)
        return texture;
    const auto span = static_cast<std::size_t>(last - first);
    for (int y = std::max(0, -y0); y < h && y0 + y < source.height(); ++y) {
        const auto from =
            static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(source.width()) +
            static_cast<std::size_t>(x0 + first);
        const auto to = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(first);
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), span,
                    out.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return texture;
}

std::shared_ptr<engine::Sprite> CreateSprite(std::shared_ptr<engine::Texture2D> texture,
                                             engine::Rect rect, engine::Vector2 pivot,
                                             float pixelsPerUnit) {
    std::string name = texture ? texture->name() : std::string();
    return std::make_shared<engine::Sprite>(std::move(name), std::move(texture), rect, pivot,
                                            pixelsPerUnit);
}

std::uint64_t PixelChecksum(const engine::Texture2D& texture) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (int shift = 0; shift < 32; shift += 8) {
        mix(static_cast<std::uint8_t>(static_cast<unsigned>(texture.width()) >> shift));
        mix(static_cast<std::uint8_t>(static_cast<unsigned>(texture.height()) >> shift));
    }
    const auto& pixels = texture.rawPixels();
    const std::size_t count =
        static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height());
    for (std::size_t i = 0; i < count; ++i) {
        const engine::Color32 p = i < pixels.size() ? pixels[i] : engine::Color32{};
        mix(p.r);
        mix(p.g);
        mix(p.b);
        mix(p.a);
    }
    return hash;
}

}  // namespace gorvane::render2d
