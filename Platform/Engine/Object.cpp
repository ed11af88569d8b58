/*
 * Gives each object a process-wide increasing id and keeps its name and destroy token in a side
 * block that is allocated when one of them is first needed.
 */
#include "Platform/Engine/Object.h"

#include <atomic>

namespace gorvane::engine {

namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
}  // namespace

struct Object::Extras {
    std::string name;
    std::unique_ptr<tasks::CancellationTokenSource> destroySource;
};

Object::Object() : _instanceId(g_nextInstanceId++) {}
Object::~Object() = default;

const std::string& Object::name() const {
    static const std::string noName;
    return _extras ? _extras->name : noName;
}

void Object::SetName(std::string name) {
    if (!_extras) {
        // Without a block name() already reads as empty, so no allocation is needed.
        if (name.empty())
            return;
        _extras = std::make_unique<Extras>();
    }
    _extras->name = std::move(name);
}

tasks::CancellationToken Object::DestroyToken() {
    if (!_extras)
        _extras = std::make_unique<Extras>();
    if (!_extras->destroySource) {
        _extras->destroySource = std::make_unique<tasks::CancellationTokenSource>();
        // CancelDestroyToken skips an object that has no source yet, so a token first requested
        // after destruction is canceled here.
        if (IsDestroyed())
            _extras->destroySource->Cancel();
    }
    return _extras->destroySource->Token();
}

void Object::CancelDestroyToken() {
    if (_extras && _extras->destroySource)
        _extras->destroySource->Cancel();
}

}  // namespace gorvane::engine
