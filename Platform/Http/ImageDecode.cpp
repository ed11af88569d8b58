/*
 * Decodes a PNG picture held in memory into an RGBA texture with libpng's simplified API: the
 * header is read and its size checked first, then the pixels are converted and copied, and a
 * failure at either step gives a null pointer.
 */
#include "Platform/Http/ImageDecode.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace gorvane::http {
namespace {

// Checked before the pixel buffer is allocated, which keeps that buffer to 8192 * 8192 * 4 bytes
// (256 MiB) at most.
constexpr png_uint_32 kMaxSide = 8192;

}  // namespace

std::shared_ptr<engine::Texture2D> DecodePng(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        png_image_free(&image);
        return nullptr;
    }
    // Set before the size and stride macros below, which compute from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    // A negative row stride writes the last row first: textures keep their bottom row first.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    auto texture = std::make_shared<engine::Texture2D>(static_cast<int>(image.width),
                                                       static_cast<int>(image.height));
    auto& pixels = texture->pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    return texture;
}

}  // namespace gorvane::http
