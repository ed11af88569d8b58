// The blocks components are made in: aligned, distinct while alive, reused
// once freed, and each component still destroyed with its last owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Engine/ComponentPool.h"

namespace gorvane::engine {
namespace {

// The alignment of 64 is stricter than ordinary allocation promises, so the pool has to honour it.
// The destructor counts in the caller's integer, which must outlive each object.
struct alignas(64) Wide {
    explicit Wide(int* destroyed) : destroyed(destroyed) {}
    ~Wide() { ++*destroyed; }
    int* destroyed;
    char payload[100] = {};
};

TEST(ComponentPool, BlocksAreAlignedDistinctAndReusedAfterTheLastOwner) {
    int destroyed = 0;
    std::vector<std::shared_ptr<Wide>> alive;
    std::set<const void*> addresses;
    for (int i = 0; i < 300; ++i) {  // past several chunks
        // allocate_shared puts the object and its reference counts in one block, so the object's
        // address identifies the block.
        auto made = std::allocate_shared<Wide>(detail::ComponentAllocator<Wide>{}, &destroyed);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made.get()) % alignof(Wide), 0u);
        EXPECT_TRUE(addresses.insert(made.get()).second);
        // Marks the last byte of the payload; blocks that overlapped would spoil each other's mark
        // before the second loop reads it.
        made->payload[99] = static_cast<char>(i);
        alive.push_back(std::move(made));
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(alive[static_cast<std::size_t>(i)]->payload[99], static_cast<char>(i));

    std::weak_ptr<Wide> watcher = alive[7];
    alive[7].reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(watcher.expired());
    // The object is gone already, but a weak pointer still holds the reference counts and with
    // them the block. The block returns to the pool here, so this must come before the next
    // allocation.
    watcher.reset();
    auto again = std::allocate_shared<Wide>(detail::ComponentAllocator<Wide>{}, &destroyed);
    EXPECT_EQ(addresses.count(again.get()), 1u);  // a freed block, not a new one

    alive.clear();
    again.reset();
    // The 300 from the loop and the one made in the reused block.
    EXPECT_EQ(destroyed, 301);
}

TEST(ComponentPool, BlocksOfATypeAreUsableFromManyThreads) {
    // Blocks of 24 bytes hold the three 8-byte words each thread writes.
    detail::BlockPool pool(24, 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            std::vector<void*> blocks;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 50; ++i) {
                    auto* block = static_cast<std::uint64_t*>(pool.Allocate());
                    block[0] = block[1] = block[2] = static_cast<std::uint64_t>(t);
                    blocks.push_back(block);
                }
                for (void* block : blocks) {
                    auto* words = static_cast<std::uint64_t*>(block);
                    // A block handed to two threads at once could show the other thread's number
                    // here.
                    ASSERT_EQ(words[2], static_cast<std::uint64_t>(t));
                    pool.Deallocate(block);
                }
                blocks.clear();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

}  // namespace
}  // namespace gorvane::engine
