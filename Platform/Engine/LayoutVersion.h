#pragma once
// A count of the changes that can move or resize a laid-out rect: a rect's
// size-affecting values, an object's active state, its place among its
// parent's children, its components and their enabled state, and the layout
// settings of the UI components. Layout components remember the count they
// last laid out at and skip their work while it stands still.
#include <atomic>
#include <cstdint>

namespace gorvane::engine {

class LayoutVersion {
public:
    static std::uint64_t Current() { return _count.load(std::memory_order_relaxed); }
    static void Bump() { _count.fetch_add(1, std::memory_order_relaxed); }

    // Stores `value` in `field` and counts a change when it differs.
    template <class T>
    static void Assign(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Bump();
    }

private:
    static inline std::atomic<std::uint64_t> _count{0};
};

}  // namespace gorvane::engine
