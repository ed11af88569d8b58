#pragma once
// The kinds of records, as markers without operations: stored or served
// records (IDbo), RPC request bodies (IPayload), RPC answers (IResponse) and
// match-state bodies (IMessage). A record names its kind with
//   using Marker = IDbo;
// (records without a kind of their own have no Marker).
#include <type_traits>

namespace gorvane {

struct IDbo {};
struct IPayload {};
struct IResponse {};
struct IMessage {};

template <class T, class Kind>
concept HasMarker = requires {
    typename T::Marker;
}
&&std::is_same_v<typename T::Marker, Kind>;

template <class T>
concept IsDbo = HasMarker<T, IDbo>;
template <class T>
concept IsPayload = HasMarker<T, IPayload>;
template <class T>
concept IsResponse = HasMarker<T, IResponse>;
template <class T>
concept IsMessage = HasMarker<T, IMessage>;

}  // namespace gorvane
