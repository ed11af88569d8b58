/*
 * Hands out equal blocks, taking freed ones first and then carving the newest chunk from `_cursor`
 * to `_limit`. Freed blocks form a list threaded through their own memory, so the last one freed
 * is the next one reused.
 */
#include "Platform/Engine/ComponentPool.h"

#include <algorithm>

namespace gorvane::engine::detail {

BlockPool::BlockPool(std::size_t size, std::size_t alignment)
    : _alignment(std::max(alignment, alignof(FreeBlock))) {
    // Every block keeps the alignment of the one before it.
    const std::size_t least = std::max(size, sizeof(FreeBlock));
    // Rounds up to a multiple of the alignment: 20 bytes aligned to 8 give (20 + 7) / 8 * 8 = 24.
    _size = (least + _alignment - 1) / _alignment * _alignment;
}

BlockPool::~BlockPool() {
    for (std::byte* chunk : _chunks)
        ::operator delete (chunk, std::align_val_t{_alignment});
}

void* BlockPool::Allocate() {
    std::lock_guard lock(_mutex);
    if (_free) {
        FreeBlock* block = _free;
        _free = block->next;
        return block;
    }
    // Both are null at first, so the first call also lands here.
    if (_cursor == _limit) {
        auto* chunk = static_cast<std::byte*>(
            ::operator new (_chunkBlocks* _size, std::align_val_t{_alignment}));
        _chunks.push_back(chunk);
        _cursor = chunk;
        _limit = chunk + _chunkBlocks * _size;
        // Chunks grow from 16 blocks to 32, 64 and so on, up to 4096.
        _chunkBlocks = std::min<std::size_t>(_chunkBlocks * 2, 4096);
    }
    void* block = _cursor;
    _cursor += _size;
    return block;
}

void BlockPool::Deallocate(void* block) noexcept {
    std::lock_guard lock(_mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _free;
    _free = freed;
}

}  // namespace gorvane::engine::detail
