#pragma once
// Where the blocks of lists and maps live (List.h, Map.h).
//
// A block made anywhere comes from the heap. The lists and maps a document
// is read into come from the document's arena instead: while the outermost
// document of a thread is read (`DocumentArena`), their blocks are cut one
// after the other from chunks of a few KiB, so a record of many small lists
// costs a pointer bump per list instead of a heap allocation. A chunk counts
// the blocks cut from it that are still alive and is freed with the last of
// them, on whichever thread lets it go: a list read from a document may
// outlive the others and be handed to another thread, as before. A kept
// block keeps its whole chunk (at most `MaxChunkBytes`) alive.
#include <atomic>
#include <cstddef>
#include <new>

namespace gorvane::json::detail {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kArenaBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kArenaBlocks = false;
#else
inline constexpr bool kArenaBlocks = true;
#endif
#else
inline constexpr bool kArenaBlocks = true;
#endif

// Asks for a block from the open document arena.
struct ArenaBlock {};

// A chunk of a document's arena; its blocks follow the header.
struct BlockChunk {
    // Blocks alive, plus a large bias while the arena still cuts blocks from
    // the chunk (so that blocks freed meanwhile never free the chunk).
    std::atomic<std::size_t> live;
};

class DocumentArena {
public:
    static constexpr std::size_t FirstChunkBytes = 2048;
    static constexpr std::size_t MaxChunkBytes = 32768;
    // Larger blocks come from the heap.
    static constexpr std::size_t MaxBlockBytes = MaxChunkBytes / 4;

    // Opens the thread's arena for the blocks of one document (nothing when
    // it is open already: an inner document shares it).
    DocumentArena() noexcept : _opened(!Current().open) { Current().open = true; }
    ~DocumentArena() {
        if (_opened) {
            Current().Close();
        }
    }
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // `bytes` for a block: from the open arena (`chunk` set) when there is
    // one and the block is small, else from the heap (`chunk` null).
    static void* Allocate(std::size_t bytes, BlockChunk*& chunk) {
        State& state = Current();
        if (!kArenaBlocks || !state.open || bytes > MaxBlockBytes) {
            chunk = nullptr;
            return ::operator new(bytes);
        }
        bytes = (bytes + Alignment - 1) & ~(Alignment - 1);
        if (static_cast<std::size_t>(state.end - state.next) < bytes) {
            state.NewChunk(bytes);
        }
        void* block = state.next;
        state.next += bytes;
        ++state.cut;
        chunk = state.chunk;
        return block;
    }
    // Frees a block made by Allocate.
    static void Free(void* block, BlockChunk* chunk) noexcept {
        if (chunk == nullptr) {
            ::operator delete(block);
        } else if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ::operator delete(static_cast<void*>(chunk));
        }
    }

private:
    static constexpr std::size_t Alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static constexpr std::size_t HeaderBytes =
        (sizeof(BlockChunk) + Alignment - 1) / Alignment * Alignment;
    static constexpr std::size_t Bias = std::size_t{1} << 62;

    struct State {
        bool open = false;
        BlockChunk* chunk = nullptr;
        std::byte* next = nullptr;
        std::byte* end = nullptr;
        std::size_t cut = 0;  // blocks cut from `chunk`
        std::size_t chunkBytes = FirstChunkBytes;

        // Gives up the current chunk: from now on only its blocks hold it.
        void Retire() noexcept {
            if (chunk != nullptr) {
                const std::size_t hold = Bias - cut;
                if (chunk->live.fetch_sub(hold, std::memory_order_acq_rel) == hold) {
                    ::operator delete(static_cast<void*>(chunk));
                }
            }
            chunk = nullptr;
            next = end = nullptr;
            cut = 0;
        }
        void NewChunk(std::size_t bytes) {
            const std::size_t size = HeaderBytes + (bytes > chunkBytes ? bytes : chunkBytes);
            void* memory = ::operator new(size);
            Retire();
            chunk = ::new (memory) BlockChunk{Bias};
            next = static_cast<std::byte*>(memory) + HeaderBytes;
            end = static_cast<std::byte*>(memory) + size;
            if (chunkBytes < MaxChunkBytes) {
                chunkBytes *= 2;
            }
        }
        void Close() noexcept {
            Retire();
            open = false;
            chunkBytes = FirstChunkBytes;
        }
    };
    static State& Current() noexcept {
        thread_local State state;
        return state;
    }

    bool _opened;
};

}  // namespace gorvane::json::detail
