#pragma once
// OrderedMap<K, V>: a keyed table that keeps its entries in insertion order
// (a document's members keep their order when read and written back), with
// hashed look-up once it holds more than a few entries.
//
// Map<K, V>: the keyed table that records hold: a handle to an OrderedMap
// that may be null. Copying the handle shares the entries (as List does).
// Keys are numbers, enumerations or std::string.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gorvane::json {

template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    // Do not change the key of an entry in place; use erase and insert.
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    // A later entry with the same key replaces the earlier one in its place.
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries) {
            insert_or_assign(entry.first, entry.second);
        }
    }

    std::size_t size() const noexcept { return _entries.size(); }
    bool empty() const noexcept { return _entries.empty(); }
    iterator begin() noexcept { return _entries.begin(); }
    iterator end() noexcept { return _entries.end(); }
    const_iterator begin() const noexcept { return _entries.begin(); }
    const_iterator end() const noexcept { return _entries.end(); }

    iterator find(const K& key) {
        std::size_t i = IndexOf(key);
        return i == npos ? _entries.end() : _entries.begin() + static_cast<std::ptrdiff_t>(i);
    }
    const_iterator find(const K& key) const {
        std::size_t i = IndexOf(key);
        return i == npos ? _entries.end() : _entries.begin() + static_cast<std::ptrdiff_t>(i);
    }
    bool contains(const K& key) const { return IndexOf(key) != npos; }

    // The value of `key`, or nullptr.
    V* TryGet(const K& key) {
        std::size_t i = IndexOf(key);
        return i == npos ? nullptr : &_entries[i].second;
    }
    const V* TryGet(const K& key) const {
        std::size_t i = IndexOf(key);
        return i == npos ? nullptr : &_entries[i].second;
    }
    // Throws std::out_of_range when `key` is missing.
    V& at(const K& key) { return Existing(key); }
    const V& at(const K& key) const { return const_cast<OrderedMap*>(this)->Existing(key); }

    // The value of `key`, appended with its zero value when missing.
    V& operator[](const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            i = Append(key, V{});
        }
        return _entries[i].second;
    }

    // Replaces the value in place when `key` exists, otherwise appends.
    std::pair<iterator, bool> insert_or_assign(const K& key, V value) {
        return InsertOrAssign(key, std::move(value));
    }
    std::pair<iterator, bool> insert_or_assign(K&& key, V value) {
        return InsertOrAssign(std::move(key), std::move(value));
    }

    // Makes room for `capacity` entries.
    void reserve(std::size_t capacity) { _entries.reserve(capacity); }

    bool erase(const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            return false;
        }
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        Reindex();
        return true;
    }

    void clear() noexcept {
        _entries.clear();
        _index.clear();
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t IndexThreshold = 8;

    std::size_t IndexOf(const K& key) const {
        if (!_index.empty()) {
            auto found = _index.find(key);
            return found == _index.end() ? npos : found->second;
        }
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].first == key) {
                return i;
            }
        }
        return npos;
    }
    template <class Key>
    std::size_t Append(Key&& key, V value) {
        _entries.emplace_back(std::forward<Key>(key), std::move(value));
        std::size_t i = _entries.size() - 1;
        if (!_index.empty()) {
            _index.emplace(_entries[i].first, i);
        } else if (_entries.size() > IndexThreshold) {
            Reindex();
        }
        return i;
    }
    template <class Key>
    std::pair<iterator, bool> InsertOrAssign(Key&& key, V value) {
        std::size_t i = IndexOf(key);
        bool inserted = i == npos;
        if (inserted) {
            i = Append(std::forward<Key>(key), std::move(value));
        } else {
            _entries[i].second = std::move(value);
        }
        return {_entries.begin() + static_cast<std::ptrdiff_t>(i), inserted};
    }
    void Reindex() {
        _index.clear();
        if (_entries.size() > IndexThreshold) {
            _index.reserve(_entries.size());
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                _index.emplace(_entries[i].first, i);
            }
        }
    }
    V& Existing(const K& key) {
        std::size_t i = IndexOf(key);
        if (i == npos) {
            throw std::out_of_range("Map key not found");
        }
        return _entries[i].second;
    }

    std::vector<value_type> _entries;
    std::unordered_map<K, std::size_t> _index;
};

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
    Map(std::initializer_list<value_type> entries) : _table(std::make_shared<Table>(entries)) {}
    explicit Map(Table table) : _table(std::make_shared<Table>(std::move(table))) {}
    // Shares `table` (null stays null).
    explicit Map(std::shared_ptr<Table> table) noexcept : _table(std::move(table)) {}

    // A non-null map without entries.
    static Map Empty() { return Map(Table{}); }

    bool IsNull() const noexcept { return _table == nullptr; }
    bool IsNullOrEmpty() const noexcept { return !_table || _table->empty(); }
    void SetNull() noexcept { _table.reset(); }

    std::size_t size() const noexcept { return _table ? _table->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    iterator begin() { return _table ? _table->begin() : EmptyTable().begin(); }
    iterator end() { return _table ? _table->end() : EmptyTable().end(); }
    const_iterator begin() const { return Entries().begin(); }
    const_iterator end() const { return Entries().end(); }

    bool contains(const K& key) const { return _table && _table->contains(key); }
    V* TryGet(const K& key) { return _table ? _table->TryGet(key) : nullptr; }
    const V* TryGet(const K& key) const { return _table ? _table->TryGet(key) : nullptr; }
    // Throws std::out_of_range when `key` is missing (or the map is null).
    V& at(const K& key) { return Existing().at(key); }
    const V& at(const K& key) const { return Existing().at(key); }
    // Creates the table of a null map first.
    V& operator[](const K& key) { return Entries()[key]; }
    std::pair<iterator, bool> insert_or_assign(const K& key, V value) {
        return Entries().insert_or_assign(key, std::move(value));
    }
    bool erase(const K& key) { return _table && _table->erase(key); }
    // Removes every entry; a null map stays null.
    void clear() noexcept {
        if (_table) {
            _table->clear();
        }
    }

    // The entries (created when null).
    Table& Entries() {
        if (!_table) {
            _table = std::make_shared<Table>();
        }
        return *_table;
    }
    // The entries, or an empty table when null.
    const Table& Entries() const noexcept { return _table ? *_table : EmptyTable(); }
    const std::shared_ptr<Table>& Shared() const noexcept { return _table; }

private:
    static Table& EmptyTable() noexcept {
        static Table empty;
        return empty;
    }
    const Table& Existing() const {
        if (!_table) {
            throw std::out_of_range("Map key not found");
        }
        return *_table;
    }
    Table& Existing() {
        if (!_table) {
            throw std::out_of_range("Map key not found");
        }
        return *_table;
    }

    std::shared_ptr<Table> _table;
};

}  // namespace gorvane::json
