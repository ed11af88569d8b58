#pragma once
// Developer-tool tests: PNG pictures made in memory (to serve from a loopback server).
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"

namespace gorvane::testing {

// A `width` x `height` PNG whose pixel (x, y) (y counted from the top row) is `pixel(x, y)`.
template <class PixelOf>
std::string EncodePng(int width, int height, PixelOf pixel) {
    std::vector<png_byte> rgba(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color32 c = pixel(x, y);
            png_byte* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

}  // namespace gorvane::testing
