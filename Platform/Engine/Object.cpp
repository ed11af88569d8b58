#include "Platform/Engine/Object.h"

#include <atomic>
#include <vector>

namespace gorvane::engine {

namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
}  // namespace

struct Object::Extras {
    std::string name;
    std::unique_ptr<tasks::TaskScope> scope;
    std::vector<services::Subscription> kept;
};

Object::Object() : _instanceId(g_nextInstanceId++) {}
Object::~Object() = default;

const std::string& Object::name() const {
    static const std::string noName;
    return _extras ? _extras->name : noName;
}

void Object::SetName(std::string name) {
    if (!_extras) {
        if (name.empty())
            return;
        _extras = std::make_unique<Extras>();
    }
    _extras->name = std::move(name);
}

tasks::TaskScope& Object::Scope() {
    if (!_extras)
        _extras = std::make_unique<Extras>();
    if (!_extras->scope) {
        _extras->scope = std::make_unique<tasks::TaskScope>();
        if (IsDestroyed())
            _extras->scope->Cancel();
    }
    _extras->scope->SetOwner(weak_from_this());
    return *_extras->scope;
}

tasks::CancellationToken Object::DestroyToken() {
    return Scope().Token();
}

void Object::CancelDestroyToken() {
    if (_extras && _extras->scope)
        _extras->scope->Cancel();
}

void Object::CloseScope() {
    if (_extras && _extras->scope)
        _extras->scope->Close();
}

void Object::Hold(services::Subscription subscription) {
    if (!_extras)
        _extras = std::make_unique<Extras>();
    _extras->kept.push_back(std::move(subscription));
}

}  // namespace gorvane::engine
