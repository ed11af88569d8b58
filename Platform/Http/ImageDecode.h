#pragma once
// Downloaded pictures as textures: a PNG picture decoded into an RGBA texture (rows bottom-up,
// as textures keep them).
#include <memory>
#include <string_view>

#include "Platform/Engine/Assets.h"

namespace gorvane::http {

// The PNG picture in `bytes` as a texture; none when it is not a whole PNG picture or is larger
// than 8192 pixels on a side.
std::shared_ptr<engine::Texture2D> DecodePng(std::string_view bytes);

}  // namespace gorvane::http
