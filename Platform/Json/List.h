#pragma once
// List<T>: an ordered sequence that may be null, as records hold their lists.
//
// A List is a handle: copying a record copies the handle, and the copy refers
// to the same elements as the original (cheap copies of large records). A
// null list has no elements; reading it gives an empty range, and adding to
// it creates a new sequence that only this handle refers to.
//
// ListItems<T>: the elements a List refers to, with a vector-like interface.
// They live in one heap block with their reference count and size (a list
// made at its final size, as lists are when read, is one allocation); a list
// that grows past its block moves its elements to a separate buffer, keeping
// the block, so every handle keeps seeing the same sequence.
#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Json/detail/Blocks.h"

namespace gorvane::json {

template <class T>
class List;

template <class T>
class ListItems {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ListItems(const ListItems&) = delete;
    ListItems& operator=(const ListItems&) = delete;

    std::size_t size() const noexcept { return _size; }
    bool empty() const noexcept { return _size == 0; }
    std::size_t capacity() const noexcept { return _capacity; }
    T* data() noexcept { return _data; }
    const T* data() const noexcept { return _data; }

    iterator begin() noexcept { return _data; }
    iterator end() noexcept { return _data + _size; }
    const_iterator begin() const noexcept { return _data; }
    const_iterator end() const noexcept { return _data + _size; }
    const_iterator cbegin() const noexcept { return _data; }
    const_iterator cend() const noexcept { return _data + _size; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // Unchecked, like std::vector.
    T& operator[](std::size_t index) noexcept { return _data[index]; }
    const T& operator[](std::size_t index) const noexcept { return _data[index]; }
    // Checked: throws std::out_of_range.
    T& at(std::size_t index) {
        Check(index);
        return _data[index];
    }
    const T& at(std::size_t index) const {
        Check(index);
        return _data[index];
    }
    T& front() noexcept { return _data[0]; }
    const T& front() const noexcept { return _data[0]; }
    T& back() noexcept { return _data[_size - 1]; }
    const T& back() const noexcept { return _data[_size - 1]; }

    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (_size == _capacity) {
            // Made before moving, as `args` may refer to an element.
            T item(std::forward<Args>(args)...);
            Grow(_size + 1);
            ::new (static_cast<void*>(_data + _size)) T(std::move(item));
        } else {
            ::new (static_cast<void*>(_data + _size)) T(std::forward<Args>(args)...);
        }
        return _data[_size++];
    }
    void pop_back() noexcept { std::destroy_at(_data + --_size); }

    iterator insert(const_iterator position, const T& item) { return emplace(position, item); }
    iterator insert(const_iterator position, T&& item) {
        return emplace(position, std::move(item));
    }
    template <class... Args>
    iterator emplace(const_iterator position, Args&&... args) {
        std::size_t index = static_cast<std::size_t>(position - begin());
        emplace_back(std::forward<Args>(args)...);
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    template <std::input_iterator It>
    iterator insert(const_iterator position, It first, It last) {
        std::size_t index = static_cast<std::size_t>(position - begin());
        std::size_t before = _size;
        for (; first != last; ++first) {
            emplace_back(*first);
        }
        std::rotate(begin() + index, begin() + before, end());
        return begin() + index;
    }
    iterator insert(const_iterator position, std::initializer_list<T> items) {
        return insert(position, items.begin(), items.end());
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* from = begin() + (first - cbegin());
        T* to = begin() + (last - cbegin());
        if (from != to) {
            T* kept = std::move(to, end(), from);
            std::destroy(kept, end());
            _size = static_cast<std::size_t>(kept - _data);
        }
        return from;
    }
    void clear() noexcept {
        std::destroy(begin(), end());
        _size = 0;
    }
    void reserve(std::size_t capacity) {
        if (capacity > _capacity) {
            Grow(capacity);
        }
    }
    void resize(std::size_t size) { Resize(size); }
    void resize(std::size_t size, const T& value) { Resize(size, value); }
    template <class It>
    void assign(It first, It last) {
        clear();
        insert(end(), first, last);
    }

    // A copy of the elements.
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

private:
    friend class List<T>;

    // The elements stored in the block, right after the header.
    static constexpr std::size_t InlineOffset =
        (sizeof(std::atomic<std::size_t>) + 3 * sizeof(std::size_t) + sizeof(void*) + alignof(T) -
         1) /
        alignof(T) * alignof(T);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "list elements need at most the default allocation alignment");

    explicit ListItems(std::size_t capacity) noexcept
        : _capacity(capacity), _data(capacity == 0 ? nullptr : Inline()) {}
    ~ListItems() {
        clear();
        if (_data != nullptr && _data != Inline()) {
            std::allocator<T>().deallocate(_data, _capacity);
        }
    }

    T* Inline() noexcept {
        return std::launder(
            reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + InlineOffset));
    }

    // A block with room for `capacity` elements (and no element yet): from
    // the heap, or from the open document arena when `arena`.
    static ListItems* Make(std::size_t capacity, bool arena = false) {
        static_assert(sizeof(ListItems) <= InlineOffset);
        const std::size_t bytes = InlineOffset + capacity * sizeof(T);
        detail::BlockChunk* chunk = nullptr;
        void* memory =
            arena ? detail::DocumentArena::Allocate(bytes, chunk) : ::operator new(bytes);
        auto* items = ::new (memory) ListItems(capacity);
        items->_chunk = chunk;
        return items;
    }
    void Retain() noexcept { _refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        // The only handle (no other can copy it meanwhile) needs no atomic write.
        if (_refs.load(std::memory_order_acquire) == 1 ||
            _refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            detail::BlockChunk* chunk = _chunk;
            this->~ListItems();
            detail::DocumentArena::Free(this, chunk);
        }
    }
    // The empty sequence a null list reads as (never changed).
    static const ListItems& None() noexcept {
        static const ListItems none(0);
        return none;
    }

    // Moves the elements to a separate buffer of at least `needed` elements.
    void Grow(std::size_t needed) {
        std::size_t capacity = std::max(needed, _capacity * 2);
        T* fresh = std::allocator<T>().allocate(capacity);
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>) {
            std::uninitialized_move(begin(), end(), fresh);
        } else {
            try {
                std::uninitialized_copy(begin(), end(), fresh);
            } catch (...) {
                std::allocator<T>().deallocate(fresh, capacity);
                throw;
            }
        }
        std::destroy(begin(), end());
        if (_data != nullptr && _data != Inline()) {
            std::allocator<T>().deallocate(_data, _capacity);
        }
        _data = fresh;
        _capacity = capacity;
    }
    template <class... Value>
    void Resize(std::size_t size, const Value&... value) {
        if (size < _size) {
            std::destroy(begin() + size, end());
            _size = size;
            return;
        }
        reserve(size);
        while (_size < size) {
            ::new (static_cast<void*>(_data + _size)) T(value...);
            ++_size;
        }
    }
    void Check(std::size_t index) const {
        if (index >= _size) {
            throw std::out_of_range("List index out of range");
        }
    }

    std::atomic<std::size_t> _refs{1};
    std::size_t _size = 0;
    std::size_t _capacity = 0;
    T* _data = nullptr;
    detail::BlockChunk* _chunk = nullptr;  // the arena chunk of the block, if any
};

template <class T>
class List {
public:
    using value_type = T;
    using Vector = std::vector<T>;
    // (T may still be incomplete here: a record may hold a list of itself.)
    using iterator = T*;
    using const_iterator = const T*;

    List() noexcept = default;  // null
    List(std::nullptr_t) noexcept {}
    List(std::initializer_list<T> items) : List(items.begin(), items.end()) {}
    explicit List(const Vector& items) : List(items.begin(), items.end()) {}
    explicit List(Vector&& items)
        : List(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())) {}
    // A list of the elements in [first, last), in one block of that size.
    template <class It>
    requires std::derived_from<typename std::iterator_traits<It>::iterator_category,
                               std::forward_iterator_tag>
    List(It first, It last) : List(first, last, false) {}

    // The same, its block from the open document arena (see detail/Blocks.h).
    template <class It>
    List(detail::ArenaBlock, It first, It last) : List(first, last, true) {}

    List(const List& other) noexcept : _items(other._items) {
        if (_items) {
            _items->Retain();
        }
    }
    List(List&& other) noexcept : _items(std::exchange(other._items, nullptr)) {}
    List& operator=(const List& other) noexcept {
        List(other).swap(*this);
        return *this;
    }
    List& operator=(List&& other) noexcept {
        List(std::move(other)).swap(*this);
        return *this;
    }
    ~List() {
        if (_items) {
            _items->Release();
        }
    }
    void swap(List& other) noexcept { std::swap(_items, other._items); }

    // A non-null list without elements.
    static List Empty() {
        List list;
        list._items = ListItems<T>::Make(0);
        return list;
    }

    bool IsNull() const noexcept { return _items == nullptr; }
    bool IsNullOrEmpty() const noexcept { return !_items || _items->empty(); }
    void SetNull() noexcept { List().swap(*this); }

    std::size_t size() const noexcept { return _items ? _items->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    // Unchecked, like std::vector.
    T& operator[](std::size_t index) { return (*_items)[index]; }
    const T& operator[](std::size_t index) const { return (*_items)[index]; }
    // Checked: throws std::out_of_range (also on a null list).
    T& at(std::size_t index) {
        if (!_items) {
            throw std::out_of_range("List index out of range");
        }
        return _items->at(index);
    }
    const T& at(std::size_t index) const { return Items().at(index); }

    iterator begin() noexcept { return _items ? _items->begin() : nullptr; }
    iterator end() noexcept { return _items ? _items->end() : nullptr; }
    const_iterator begin() const noexcept { return Items().begin(); }
    const_iterator end() const noexcept { return Items().end(); }

    // Adding to a null list creates its sequence first.
    void push_back(const T& item) { Items().push_back(item); }
    void push_back(T&& item) { Items().push_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return Items().emplace_back(std::forward<Args>(args)...);
    }
    // Removes every element; a null list stays null.
    void clear() noexcept {
        if (_items) {
            _items->clear();
        }
    }

    // The elements (created when null).
    ListItems<T>& Items() {
        if (!_items) {
            _items = ListItems<T>::Make(0);
        }
        return *_items;
    }
    // The elements, or an empty sequence when null.
    const ListItems<T>& Items() const noexcept { return _items ? *_items : ListItems<T>::None(); }

private:
    template <class It>
    List(It first, It last, bool arena)
        : _items(ListItems<T>::Make(static_cast<std::size_t>(std::distance(first, last)), arena)) {
        try {
            for (; first != last; ++first) {
                ::new (static_cast<void*>(_items->_data + _items->_size)) T(*first);
                ++_items->_size;
            }
        } catch (...) {
            _items->Release();
            throw;
        }
    }

    ListItems<T>* _items = nullptr;
};

}  // namespace gorvane::json
