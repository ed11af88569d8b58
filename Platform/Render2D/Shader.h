#pragma once
// Shaders by name. The headless renderer knows what a few of them do (see Camera); any name
// that was registered can be found.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Engine/Object.h"

namespace gorvane::render2d {

class Shader : public engine::Object {
public:
    explicit Shader(std::string name) { SetName(std::move(name)); }
    // The registered shader of that name, or null. "Sprites/Default" and "MonsterColor" are
    // always there.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Makes a shader of that name findable.
    static std::shared_ptr<Shader> Register(std::string name);
};

}  // namespace gorvane::render2d
