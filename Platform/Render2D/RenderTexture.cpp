/*
 * Handles the pixel side of off-screen textures: creating them against a simulated device limit,
 * copying rectangles between textures, cutting sprites and hashing contents. Both ReadPixels forms
 * share one clipped row copy; the allocating form only sizes a new texture and hands over to the
 * other.
 */
#include "Platform/Render2D/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace gorvane::render2d {

namespace {
GraphicsFormat g_unsupported = GraphicsFormat::None;
}

// Returns a reference to process-wide state, so an assignment through it affects every later
// Create.
GraphicsFormat& UnsupportedDepthStencilOfDevice() {
    return g_unsupported;
}

bool RenderTexture::Create() {
    // None is tested first because the device value is None by default, and textures without a
    // depth format would otherwise be refused.
    if (depthStencilFormat != GraphicsFormat::None &&
        depthStencilFormat == UnsupportedDepthStencilOfDevice())
        return false;
    pixels();
    _created = true;
    return true;
}

std::shared_ptr<engine::Texture2D> ReadPixels(const engine::Texture2D& source, engine::Rect rect) {
    // The size must be rounded just as in the copying overload, so that the rect fills the new
    // texture exactly.
    const int w = static_cast<int>(std::lround(rect.width));
    const int h = static_cast<int>(std::lround(rect.height));
    auto texture = std::make_shared<engine::Texture2D>(w, h);
    if (w > 0 && h > 0)
        ReadPixels(source, rect, *texture, 0, 0);
    return texture;
}

void ReadPixels(const engine::Texture2D& source, engine::Rect rect, engine::Texture2D& destination,
                int destX, int destY) {
    const int x0 = static_cast<int>(std::floor(rect.x));
    const int y0 = static_cast<int>(std::floor(rect.y));
    const int w = static_cast<int>(std::lround(rect.width));
    const int h = static_cast<int>(std::lround(rect.height));
    if (w <= 0 || h <= 0)
        return;
    auto& out = destination.pixels();
    const auto& in = source.rawPixels();
    // Row by row: the part of each destination row that lies inside the source is copied, the
    // rest is cleared to transparent black (what a read outside the source gives).
    const int columnsFrom = std::max(0, -destX);
    // Columns are counted within the rect and limited to those landing in the destination: destX =
    // -2 with w = 5 leaves columns 2 to 4.
    const int columnsTo = std::min(w, destination.width() - destX);
    if (columnsFrom >= columnsTo)
        return;
    // Splits the columns into clear, copy, clear. With x0 = -2, w = 6, destX = 0 and a source 3
    // wide, first is 2 and last is 5: columns 0, 1 and 5 are cleared and 2 to 4 come from source 0
    // to 2. Using first as the lower bound of last keeps the copy count from going negative.
    const int first = std::clamp(-x0, columnsFrom, columnsTo);
    const int last = std::clamp(source.width() - x0, first, columnsTo);
    const auto dw = static_cast<std::ptrdiff_t>(destination.width());
    const auto sw = static_cast<std::ptrdiff_t>(source.width());
    for (int y = std::max(0, -destY); y < h && destY + y < destination.height(); ++y) {
        // Column c of the rect is destination pixel rowStart + c; only columns from
        // columnsFrom on are touched, and those lie inside the row.
        const std::ptrdiff_t rowStart = (destY + y) * dw + destX;
        const auto at = [&](int column) { return out.begin() + (rowStart + column); };
        // A source without stored pixels is treated like a row outside it.
        const bool inside = !in.empty() && y0 + y >= 0 && y0 + y < source.height();
        if (!inside || first >= last) {
            std::fill(at(columnsFrom), at(columnsTo), engine::Color32{});
            continue;
        }
        std::fill(at(columnsFrom), at(first), engine::Color32{});
        std::copy_n(in.begin() + ((y0 + y) * sw + x0 + first), last - first, at(first));
        std::fill(at(last), at(columnsTo), engine::Color32{});
    }
}

std::shared_ptr<engine::Sprite> CreateSprite(std::shared_ptr<engine::Texture2D> texture,
                                             engine::Rect rect, engine::Vector2 pivot,
                                             float pixelsPerUnit) {
    // The name is taken before the call because the texture pointer is moved there, and argument
    // evaluation order is not fixed.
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
    // Feeds the size in byte by byte, lowest first, so textures with the same run of pixels but
    // different shapes hash different input.
    for (int shift = 0; shift < 32; shift += 8) {
        mix(static_cast<std::uint8_t>(static_cast<unsigned>(texture.width()) >> shift));
        mix(static_cast<std::uint8_t>(static_cast<unsigned>(texture.height()) >> shift));
    }
    const auto& pixels = texture.rawPixels();
    const std::size_t count =
        static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height());
    for (std::size_t i = 0; i < count; ++i) {
        // Pixels not stored count as transparent black, so an unfilled texture hashes like a
        // cleared one of its size.
        const engine::Color32 p = i < pixels.size() ? pixels[i] : engine::Color32{};
        mix(p.r);
        mix(p.g);
        mix(p.b);
        mix(p.a);
    }
    return hash;
}

}  // namespace gorvane::render2d
