#pragma once
// Storage for components: the components of one type (each with its shared
// pointer's count block) come from blocks carved out of large chunks, so a
// frame that ticks many components of a type walks memory in order rather
// than jumping between scattered heap allocations. A freed block is reused
// by the next component of the same type; chunks are kept for the process.
// Sanitizer builds use the ordinary heap, so every component's memory stays
// checked on its own.
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace gorvane::engine::detail {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolComponents = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolComponents = false;
#else
inline constexpr bool kPoolComponents = true;
#endif
#else
inline constexpr bool kPoolComponents = true;
#endif

// Fixed-size blocks; safe to use from any thread.
class BlockPool {
public:
    BlockPool(std::size_t size, std::size_t alignment);
    // Gives the chunks back (every block must be free by then).
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate();
    void Deallocate(void* block) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::size_t _size;
    std::size_t _alignment;
    std::mutex _mutex;
    FreeBlock* _free = nullptr;
    std::byte* _cursor = nullptr;  // the next unused block of the newest chunk
    std::byte* _limit = nullptr;
    std::size_t _chunkBlocks = 16;
    std::vector<std::byte*> _chunks;
};

// The allocator AddComponent hands to std::allocate_shared.
template <class T>
class ComponentAllocator {
public:
    using value_type = T;

    ComponentAllocator() noexcept = default;
    template <class U>
    ComponentAllocator(const ComponentAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n != 1)
            return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
        return static_cast<T*>(Pool().Allocate());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete (p, std::align_val_t{alignof(T)});
            return;
        }
        Pool().Deallocate(p);
    }

    template <class U>
    bool operator==(const ComponentAllocator<U>&) const noexcept {
        return true;
    }

private:
    // One pool per allocated type, never destroyed: a component may outlive
    // the static objects of its translation unit.
    static BlockPool& Pool() {
        static BlockPool* pool = new BlockPool(sizeof(T), alignof(T));
        return *pool;
    }
};

template <class T, class... Args>
std::shared_ptr<T> MakeComponent(Args&&... args) {
    if constexpr (kPoolComponents) {
        return std::allocate_shared<T>(ComponentAllocator<T>{}, std::forward<Args>(args)...);
    } else {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
}

}  // namespace gorvane::engine::detail
