#pragma once
// Member tables: a record states each of its members once, with the member
// and its JSON name, in the order the members are written:
//
//   struct AttributeDbo {
//       float InitialValue = 0;
//       json::Text Id;
//       static constexpr auto JsonMembers() {
//           return std::tuple{json::Field{&AttributeDbo::InitialValue, "initialValue"},
//                             json::Field{&AttributeDbo::Id, "id"}};
//       }
//   };
//
// json::Computed names a read-only value (a const member function) that is
// written in its place in the table and ignored when read.
// Tables are compile-time constants: reading and writing allocate nothing
// for them.
#include <string_view>
#include <tuple>
#include <type_traits>

namespace gorvane::json {

template <class C, class M>
struct Field {
    M C::*member;
    std::string_view name;
};
template <class C, class M>
Field(M C::*, std::string_view) -> Field<C, M>;

template <class C, class R>
struct Computed {
    R (C::*get)() const;
    std::string_view name;
};
template <class C, class R>
Computed(R (C::*)() const, std::string_view) -> Computed<C, R>;

// Satisfied by classes with a member table.
template <class T>
concept JsonRecord = std::is_class_v<T> && requires {
    T::JsonMembers();
};

}  // namespace gorvane::json
