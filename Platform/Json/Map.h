#pragma once
// OrderedMap<K, V>: a keyed table that keeps its entries in insertion order
// (a document's members keep their order when read and written back), with
// hashed look-up once it holds more than a few entries.
//
// Map<K, V>: the keyed table that records hold: a handle to an OrderedMap
// that may be null. Copying the handle shares the entries (as List does).
// Keys are numbers, enumerations or std::string.
//
// The table a Map refers to lives in one heap block with its reference count
// and, after them, room for its entries (a map made at its final size, as
// maps are when read, is one allocation); a table that grows past its block
// moves its entries to a separate buffer, keeping the block, so every handle
// keeps seeing the same entries.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "Platform/Json/detail/Blocks.h"

namespace gorvane::json {

template <class K, class V>
class Map;

namespace detail {
template <class K, class V>
struct MapBlock;
}  // namespace detail

template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    // Do not change the key of an entry in place; use erase and insert.
    using value_type = std::pair<K, V>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    OrderedMap() noexcept = default;
    // A later entry with the same key replaces the earlier one in its place.
    OrderedMap(std::initializer_list<value_type> entries) {
        reserve(entries.size());
        for (const auto& entry : entries) {
            insert_or_assign(entry.first, entry.second);
        }
    }
    OrderedMap(const OrderedMap& other) { CopyFrom(other); }
    // (Moving the table of a Map's block moves its entries one by one.)
    OrderedMap(OrderedMap&& other) noexcept { TakeFrom(other); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            OrderedMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    ~OrderedMap() { Release(); }

    std::size_t size() const noexcept { return _size; }
    bool empty() const noexcept { return _size == 0; }
    iterator begin() noexcept { return _data; }
    iterator end() noexcept { return _data + _size; }
    const_iterator begin() const noexcept { return _data; }
    const_iterator end() const noexcept { return _data + _size; }

    iterator find(const K& key) {
        std::size_t i = IndexOf(key);
        return i == npos ? end() : _data + i;
    }
    const_iterator find(const K& key) const {
        std::size_t i = IndexOf(key);
        return i == npos ? end() : _data + i;
    }
    bool contains(const K& key) const { return IndexOf(key) != npos; }

    // The value of `key`, or nullptr.
    V* TryGet(const K& key) {
        std::size_t i = IndexOf(key);
        return i == npos ? nullptr : &_data[i].second;
    }
    const V* TryGet(const K& key) const {
        std::size_t i = IndexOf(key);
        return i == npos ? nullptr : &_data[i].second;
    }
    // Throws std::out_of_range when `key` is missing.
    V& at(const K& key) { return Existing(key); }
    const V& at(const K& key) const { return const_cast<OrderedMap*>(this)->Existing(key); }

    // The value of `key`, appended with its zero value when missing.
    V& operator[](const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            i = Append(key);
        }
        return _data[i].second;
    }

    // Replaces the value in place when `key` exists, otherwise appends.
    std::pair<iterator, bool> insert_or_assign(const K& key, const V& value) {
        return InsertOrAssign(key, value);
    }
    std::pair<iterator, bool> insert_or_assign(const K& key, V&& value) {
        return InsertOrAssign(key, std::move(value));
    }
    std::pair<iterator, bool> insert_or_assign(K&& key, const V& value) {
        return InsertOrAssign(std::move(key), value);
    }
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
        return InsertOrAssign(std::move(key), std::move(value));
    }

    // Makes room for `capacity` entries.
    void reserve(std::size_t capacity) {
        if (capacity > _capacity) {
            MoveTo(capacity);
        }
    }

    bool erase(const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            return false;
        }
        std::move(_data + i + 1, end(), _data + i);
        std::destroy_at(_data + --_size);
        Reindex();
        return true;
    }

    void clear() noexcept {
        std::destroy(begin(), end());
        _size = 0;
        _index.reset();
    }

private:
    friend struct detail::MapBlock<K, V>;
    using Index = std::unordered_map<K, std::size_t>;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t IndexThreshold = 8;

    // A table whose entries go to `storage` (room for `capacity`, not owned).
    OrderedMap(value_type* storage, std::size_t capacity) noexcept
        : _data(storage), _capacity(capacity), _borrowed(true) {}

    std::size_t IndexOf(const K& key) const {
        if (_index) {
            auto found = _index->find(key);
            return found == _index->end() ? npos : found->second;
        }
        for (std::size_t i = 0; i < _size; ++i) {
            if (_data[i].first == key) {
                return i;
            }
        }
        return npos;
    }
    template <class Key, class... Value>
    std::size_t Append(Key&& key, Value&&... value) {
        if (_size == _capacity) {
            // Made before moving, as `key` or `value` may refer to an entry.
            value_type entry(std::piecewise_construct,
                             std::forward_as_tuple(std::forward<Key>(key)),
                             std::forward_as_tuple(std::forward<Value>(value)...));
            MoveTo(std::max<std::size_t>(_size + 1, _capacity * 2));
            ::new (static_cast<void*>(_data + _size)) value_type(std::move(entry));
        } else {
            ::new (static_cast<void*>(_data + _size))
                value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                           std::forward_as_tuple(std::forward<Value>(value)...));
        }
        std::size_t i = _size++;
        if (_index) {
            _index->emplace(_data[i].first, i);
        } else if (_size > IndexThreshold) {
            Reindex();
        }
        return i;
    }
    template <class Key, class Value>
    std::pair<iterator, bool> InsertOrAssign(Key&& key, Value&& value) {
        std::size_t i = IndexOf(key);
        bool inserted = i == npos;
        if (inserted) {
            i = Append(std::forward<Key>(key), std::forward<Value>(value));
        } else {
            _data[i].second = std::forward<Value>(value);
        }
        return {_data + i, inserted};
    }
    void Reindex() {
        if (_size <= IndexThreshold) {
            _index.reset();
            return;
        }
        if (!_index) {
            _index = std::make_unique<Index>();
        }
        _index->clear();
        _index->reserve(_size);
        for (std::size_t i = 0; i < _size; ++i) {
            _index->emplace(_data[i].first, i);
        }
    }
    V& Existing(const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            throw std::out_of_range("Map key not found");
        }
        return _data[i].second;
    }

    // Moves the entries to an owned buffer of room for `capacity`.
    void MoveTo(std::size_t capacity) {
        value_type* fresh = std::allocator<value_type>().allocate(capacity);
        if constexpr (std::is_nothrow_move_constructible_v<value_type> ||
                      !std::is_copy_constructible_v<value_type>) {
            std::uninitialized_move(begin(), end(), fresh);
        } else {
            try {
                std::uninitialized_copy(begin(), end(), fresh);
            } catch (...) {
                std::allocator<value_type>().deallocate(fresh, capacity);
                throw;
            }
        }
        std::destroy(begin(), end());
        FreeStorage();
        _data = fresh;
        _capacity = capacity;
        _borrowed = false;
    }
    void FreeStorage() noexcept {
        if (_data != nullptr && !_borrowed) {
            std::allocator<value_type>().deallocate(_data, _capacity);
        }
    }
    // Destroys the entries and frees the buffer (when owned); leaves the
    // fields to be overwritten.
    void Release() noexcept {
        std::destroy(begin(), end());
        FreeStorage();
    }
    void CopyFrom(const OrderedMap& other) {
        if (other._size == 0) {
            return;
        }
        value_type* fresh = std::allocator<value_type>().allocate(other._size);
        try {
            std::uninitialized_copy(other.begin(), other.end(), fresh);
        } catch (...) {
            std::allocator<value_type>().deallocate(fresh, other._size);
            throw;
        }
        _data = fresh;
        _size = other._size;
        _capacity = other._size;
        if (other._index) {
            _index = std::make_unique<Index>(*other._index);
        }
    }
    // Takes the entries of `other` (left empty); the fields of this table
    // hold nothing to release.
    void TakeFrom(OrderedMap& other) noexcept {
        _index = std::move(other._index);
        if (!other._borrowed) {
            _data = std::exchange(other._data, nullptr);
            _size = std::exchange(other._size, 0);
            _capacity = std::exchange(other._capacity, 0);
            _borrowed = false;
            return;
        }
        // The entries live in a Map's block: they move one by one.
        _data = other._size == 0 ? nullptr : std::allocator<value_type>().allocate(other._size);
        _capacity = other._size;
        _borrowed = false;
        std::uninitialized_move(other.begin(), other.end(), _data);
        _size = other._size;
        other.clear();
    }

    value_type* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
    bool _borrowed = false;         // _data is in the block this table lives in
    std::unique_ptr<Index> _index;  // above IndexThreshold entries
};

namespace detail {

// The reference count and table of a Map, with room for entries after them.
template <class K, class V>
struct MapBlock {
    using Table = OrderedMap<K, V>;
    using Entry = typename Table::value_type;

    static constexpr std::size_t InlineOffset() noexcept {
        return (sizeof(MapBlock) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    }

    // A block with room for `capacity` entries (and no entry yet): from the
    // heap, or from the open document arena when `arena`.
    static MapBlock* Make(std::size_t capacity, bool arena = false) {
        static_assert(alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "map entries need at most the default allocation alignment");
        const std::size_t bytes = InlineOffset() + capacity * sizeof(Entry);
        BlockChunk* chunk = nullptr;
        void* memory = arena ? DocumentArena::Allocate(bytes, chunk) : ::operator new(bytes);
        auto* block = ::new (memory) MapBlock(capacity);
        block->chunk = chunk;
        return block;
    }
    void Retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            BlockChunk* kept = chunk;
            this->~MapBlock();
            DocumentArena::Free(this, kept);
        }
    }

    std::atomic<std::size_t> refs{1};
    BlockChunk* chunk = nullptr;  // the arena chunk of the block, if any
    Table table;

private:
    explicit MapBlock(std::size_t capacity) noexcept
        : table(capacity == 0 ? nullptr : Inline(), capacity) {}
    Entry* Inline() noexcept {
        return std::launder(
            reinterpret_cast<Entry*>(reinterpret_cast<std::byte*>(this) + InlineOffset()));
    }
};

}  // namespace detail

template <class K, class V>
class Map {
public:
    using Table = OrderedMap<K, V>;
    using key_type = K;
    using mapped_type = V;
    using value_type = typename Table::value_type;
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() noexcept = default;  // null
    Map(std::nullptr_t) noexcept {}
    // A later entry with the same key replaces the earlier one in its place.
    Map(std::initializer_list<value_type> entries) : _block(Block::Make(entries.size())) {
        try {
            for (const auto& entry : entries) {
                _block->table.insert_or_assign(entry.first, entry.second);
            }
        } catch (...) {
            _block->Release();
            throw;
        }
    }
    explicit Map(Table table) : _block(Block::Make(table.size())) {
        try {
            for (auto& entry : table) {
                _block->table.insert_or_assign(std::move(entry.first), std::move(entry.second));
            }
        } catch (...) {
            _block->Release();
            throw;
        }
    }

    Map(const Map& other) noexcept : _block(other._block) {
        if (_block) {
            _block->Retain();
        }
    }
    Map(Map&& other) noexcept : _block(std::exchange(other._block, nullptr)) {}
    Map& operator=(const Map& other) noexcept {
        Map(other).swap(*this);
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        Map(std::move(other)).swap(*this);
        return *this;
    }
    ~Map() {
        if (_block) {
            _block->Release();
        }
    }
    void swap(Map& other) noexcept { std::swap(_block, other._block); }

    // A non-null map without entries, with room for `capacity` entries in
    // its block.
    static Map Empty(std::size_t capacity = 0) {
        Map map;
        map._block = Block::Make(capacity);
        return map;
    }
    // The same, its block from the open document arena (see detail/Blocks.h).
    static Map Empty(std::size_t capacity, detail::ArenaBlock) {
        Map map;
        map._block = Block::Make(capacity, true);
        return map;
    }

    bool IsNull() const noexcept { return _block == nullptr; }
    bool IsNullOrEmpty() const noexcept { return !_block || _block->table.empty(); }
    void SetNull() noexcept { Map().swap(*this); }

    std::size_t size() const noexcept { return _block ? _block->table.size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    iterator begin() noexcept { return _block ? _block->table.begin() : nullptr; }
    iterator end() noexcept { return _block ? _block->table.end() : nullptr; }
    const_iterator begin() const noexcept { return Entries().begin(); }
    const_iterator end() const noexcept { return Entries().end(); }

    bool contains(const K& key) const { return _block && _block->table.contains(key); }
    V* TryGet(const K& key) { return _block ? _block->table.TryGet(key) : nullptr; }
    const V* TryGet(const K& key) const { return _block ? _block->table.TryGet(key) : nullptr; }
    // Throws std::out_of_range when `key` is missing (or the map is null).
    V& at(const K& key) { return Existing().at(key); }
    const V& at(const K& key) const { return Existing().at(key); }
    // Creates the table of a null map first.
    V& operator[](const K& key) { return Entries()[key]; }
    std::pair<iterator, bool> insert_or_assign(const K& key, const V& value) {
        return Entries().insert_or_assign(key, value);
    }
    std::pair<iterator, bool> insert_or_assign(const K& key, V&& value) {
        return Entries().insert_or_assign(key, std::move(value));
    }
    std::pair<iterator, bool> insert_or_assign(K&& key, const V& value) {
        return Entries().insert_or_assign(std::move(key), value);
    }
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
        return Entries().insert_or_assign(std::move(key), std::move(value));
    }
    bool erase(const K& key) { return _block && _block->table.erase(key); }
    // Removes every entry; a null map stays null.
    void clear() noexcept {
        if (_block) {
            _block->table.clear();
        }
    }

    // The entries (created when null).
    Table& Entries() {
        if (!_block) {
            _block = Block::Make(0);
        }
        return _block->table;
    }
    // The entries, or an empty table when null.
    const Table& Entries() const noexcept { return _block ? _block->table : EmptyTable(); }

private:
    using Block = detail::MapBlock<K, V>;

    static const Table& EmptyTable() noexcept {
        static const Table empty;
        return empty;
    }
    const Table& Existing() const {
        if (!_block) {
            throw std::out_of_range("Map key not found");
        }
        return _block->table;
    }
    Table& Existing() {
        if (!_block) {
            throw std::out_of_range("Map key not found");
        }
        return _block->table;
    }

    Block* _block = nullptr;
};

}  // namespace gorvane::json
