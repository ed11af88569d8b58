#pragma once
// List<T>: an ordered sequence that may be null, as records hold their lists.
//
// A List is a handle: copying a record copies the handle, and the copy refers
// to the same elements as the original (cheap copies of large records). A
// null list has no elements; reading it gives an empty range, and adding to
// it creates a new sequence that only this handle refers to.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace gorvane::json {

template <class T>
class List {
public:
    using value_type = T;
    using Vector = std::vector<T>;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;

    List() noexcept = default;  // null
    List(std::nullptr_t) noexcept {}
    List(std::initializer_list<T> items) : _items(std::make_shared<Vector>(items)) {}
    explicit List(Vector items) : _items(std::make_shared<Vector>(std::move(items))) {}
    // Shares `items` (null stays null).
    explicit List(std::shared_ptr<Vector> items) noexcept : _items(std::move(items)) {}

    // A non-null list without elements.
    static List Empty() { return List(Vector{}); }

    bool IsNull() const noexcept { return _items == nullptr; }
    bool IsNullOrEmpty() const noexcept { return !_items || _items->empty(); }
    void SetNull() noexcept { _items.reset(); }

    std::size_t size() const noexcept { return _items ? _items->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    // Unchecked, like std::vector.
    decltype(auto) operator[](std::size_t index) { return (*_items)[index]; }
    decltype(auto) operator[](std::size_t index) const {
        return static_cast<const Vector&>(*_items)[index];
    }
    // Checked: throws std::out_of_range (also on a null list).
    decltype(auto) at(std::size_t index) {
        Check(index);
        return (*_items)[index];
    }
    decltype(auto) at(std::size_t index) const {
        Check(index);
        return static_cast<const Vector&>(*_items)[index];
    }

    iterator begin() { return _items ? _items->begin() : EmptyVector().begin(); }
    iterator end() { return _items ? _items->end() : EmptyVector().end(); }
    const_iterator begin() const { return _items ? _items->cbegin() : EmptyVector().cbegin(); }
    const_iterator end() const { return _items ? _items->cend() : EmptyVector().cend(); }

    // Adding to a null list creates its sequence first.
    void push_back(const T& item) { Items().push_back(item); }
    void push_back(T&& item) { Items().push_back(std::move(item)); }
    template <class... Args>
    decltype(auto) emplace_back(Args&&... args) {
        return Items().emplace_back(std::forward<Args>(args)...);
    }
    // Removes every element; a null list stays null.
    void clear() noexcept {
        if (_items) {
            _items->clear();
        }
    }

    // The elements (created when null).
    Vector& Items() {
        if (!_items) {
            _items = std::make_shared<Vector>();
        }
        return *_items;
    }
    // The elements, or an empty sequence when null.
    const Vector& Items() const noexcept { return _items ? *_items : EmptyVector(); }
    const std::shared_ptr<Vector>& Shared() const noexcept { return _items; }

private:
    static Vector& EmptyVector() noexcept {
        static Vector empty;
        return empty;
    }
    void Check(std::size_t index) const {
        if (!_items || index >= _items->size()) {
            throw std::out_of_range("List index out of range");
        }
    }

    std::shared_ptr<Vector> _items;
};

}  // namespace gorvane::json
