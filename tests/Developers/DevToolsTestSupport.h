#pragma once
// Developer-tool tests: PNG pictures made in memory (to serve from a loopback server), a world
// that presses keys, and a world with the sample content.
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Engine.h"
#include "tests/Support/WorldFixture.h"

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

// Presses a key for one frame and releases it in the next, as the front end's `key` does.
class KeyWorldTest : public WorldTest {
protected:
    void Press(engine::KeyCode key) {
        engine().keyboard().Press(key);
        Step();
        engine().keyboard().Release(key);
        Step();
    }
};

// The sample content folder behind an installed content system with its own cache folder;
// `registerContent` adds the decoders and templates a test needs.
class SampleContentWorldTest : public KeyWorldTest {
protected:
    explicit SampleContentWorldTest(
        const std::function<void(content::ContentSystem&)>& registerContent = {})
        : cache(std::filesystem::temp_directory_path() /
                ("gorvane-devtools-" + std::to_string(::getpid()))) {
        content::ContentSettings settings;
        settings.location = std::string(GORVANE_SOURCE_DIR) + "/content";
        settings.cacheFolder = cache;
        contentSystem = content::ContentSystem::Create(std::move(settings));
        if (registerContent)
            registerContent(*contentSystem);
        content::ContentSystem::Install(contentSystem);
    }
    ~SampleContentWorldTest() override {
        TeardownWorld();
        contentSystem.reset();
        std::filesystem::remove_all(cache);
    }

    std::filesystem::path cache;
    std::shared_ptr<content::ContentSystem> contentSystem;
};

}  // namespace gorvane::testing
