#pragma once
// A pool of reusable objects with create, get and release hooks. Releasing an
// object that is already in the pool is refused (logged), so it is never
// handed out twice.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Log/Log.h"
#include "Platform/Services/TypeName.h"

namespace gorvane::services {

template <class T>
class ObjectPool {
public:
    using Ptr = std::shared_ptr<T>;
    struct Hooks {
        std::function<Ptr()> create;
        std::function<void(const Ptr&)> onGet;
        std::function<void(const Ptr&)> onRelease;
        std::function<void(const Ptr&)> onDestroy;
    };

    explicit ObjectPool(Hooks hooks, std::size_t maxSize = 10000)
        : _hooks(std::move(hooks)), _maxSize(maxSize) {}
    ~ObjectPool() { Clear(); }

    Ptr Get() {
        Ptr item;
        if (!_free.empty()) {
            item = std::move(_free.back());
            _free.pop_back();
        } else {
            item = _hooks.create ? _hooks.create() : std::make_shared<T>();
            ++_created;
        }
        if (_hooks.onGet)
            _hooks.onGet(item);
        return item;
    }

    // False (and logged) for a double release.
    bool Release(const Ptr& item) {
        if (!item)
            return false;
        if (std::find(_free.begin(), _free.end(), item) != _free.end()) {
            log::Error("ObjectPool<{}>: an object was released twice", TypeNameOf<T>());
            return false;
        }
        if (_hooks.onRelease)
            _hooks.onRelease(item);
        if (_free.size() < _maxSize) {
            _free.push_back(item);
        } else if (_hooks.onDestroy) {
            _hooks.onDestroy(item);
        }
        return true;
    }

    void Clear() {
        if (_hooks.onDestroy)
            for (auto& item : _free)
                _hooks.onDestroy(item);
        _free.clear();
    }

    std::size_t CountInactive() const { return _free.size(); }
    std::size_t CountCreated() const { return _created; }

private:
    Hooks _hooks;
    std::size_t _maxSize;
    std::vector<Ptr> _free;
    std::size_t _created = 0;
};

}  // namespace gorvane::services
