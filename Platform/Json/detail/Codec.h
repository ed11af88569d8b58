/*
 * Turns parse events into stored values, and stored values into JSON text, with the code for a
 * type chosen at compile time. A Dest pairs a target address with the event table from OpsOf; a
 * scalar event stores into the target, while an object or array event pushes a frame whose
 * ContainerOps say where the next member or element goes. Lists, vectors and maps may be collected
 * in per-thread buffers first and are then moved to their owner by the frame's End. Events that a
 * type does not accept end in the mismatch reports of CodecBase. Writing needs no frames: a
 * codec's Write appends to one string and calls the codecs of its parts.
 */
#pragma once
// Codec<T>: how a value of type T is read from and written to JSON.
// Specialised for: bool, integers, float, double, JSON enumerations, Text,
// std::string, Secret, Decimal, List<T>, std::vector<T>, Map<K, V>,
// std::optional<T>, std::shared_ptr<T>, records with a member table, and
// nlohmann::json (any JSON value, kept as parsed).
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Json/Decimal.h"
#include "Platform/Json/Enum.h"
#include "Platform/Json/List.h"
#include "Platform/Json/Map.h"
#include "Platform/Json/Options.h"
#include "Platform/Json/Record.h"
#include "Platform/Json/Secret.h"
#include "Platform/Json/Text.h"
#include "Platform/Json/detail/Reader.h"
#include "Platform/Json/detail/TypeName.h"
#include "Platform/Json/detail/Writer.h"

namespace gorvane::json::detail {

template <class T>
struct Codec;  // undefined: the type cannot travel as JSON

// sizeof needs a complete type, so this is false for a T that matches no specialisation. A
// specialisation has to be declared before the concept is first asked about its type.
template <class T>
concept HasCodec = requires {
    sizeof(Codec<T>);
};

// The event table of a codec.
template <class C>
constexpr auto ViewHandler() noexcept {
    // OnView is optional. Text and std::string have it; for a codec without it the table holds
    // null, and strings have to go through OnString.
    void (*handler)(void*, std::string_view, ReadContext&) = nullptr;
    if constexpr (requires { &C::OnView; }) {
        handler = &C::OnView;
    }
    return handler;
}
template <class C>
struct OpsTable {
    // The entries are positional, so their order must match the members of ValueOps. A codec must
    // have each of the named functions, inherited or its own.
    static constexpr ValueOps Value{&C::Reset,   &C::OnNull,      &C::OnBool,   &C::OnInt,
                                    &C::OnUInt,  &C::OnFloat,     &C::OnString, &C::OnObject,
                                    &C::OnArray, ViewHandler<C>()};
};
template <class T>
constexpr const ValueOps* OpsOf() noexcept {
    // The table has static storage, so a Dest or Frame can keep this pointer for as long as it
    // likes.
    return &OpsTable<Codec<T>>::Value;
}

// Every event fails unless the codec takes it; `Self::Expected` says what
// the type accepts.
template <class Self, class T>
struct CodecBase {
    // Puts the target back to a default value, as RecordInfo::Select needs before a repeated
    // member is read again.
    static void Reset(void* target) { *static_cast<T*>(target) = T{}; }
    // A codec takes an event by declaring a function of the same name, which hides this one. No
    // virtual call is involved: OpsTable takes the address that name lookup finds in the codec.
    static void OnNull(void*, ReadContext& context) { context.Mismatch(Self::Expected, "null"); }
    static void OnBool(void*, bool, ReadContext& context) {
        context.Mismatch(Self::Expected, "a boolean");
    }
    static void OnInt(void*, std::int64_t, ReadContext& context) {
        context.Mismatch(Self::Expected, "a number");
    }
    static void OnUInt(void*, std::uint64_t, ReadContext& context) {
        context.Mismatch(Self::Expected, "a number");
    }
    static void OnFloat(void*, double, std::string_view, ReadContext& context) {
        context.Mismatch(Self::Expected, "a number");
    }
    static void OnString(void*, std::string&, ReadContext& context) {
        context.Mismatch(Self::Expected, "a string");
    }
    static void OnObject(void*, ReadContext& context) {
        context.Mismatch(Self::Expected, "an object");
    }
    static void OnArray(void*, ReadContext& context) {
        context.Mismatch(Self::Expected, "an array");
    }
    // With this answer OmitNulls keeps the value. Codecs whose type can be null hide it with their
    // own test.
    static bool IsNull(const T&) noexcept { return false; }
};

// These do not return, which lets callers go straight on to the store after their range check,
// with no else branch.
[[noreturn]] void FailOutOfRange(ReadContext& context, std::string_view number,
                                 std::string_view expected);
// `lexeme` is the number as written (empty when read from a parsed value).
[[noreturn]] void FailNotWhole(ReadContext& context, double value, std::string_view lexeme,
                               std::string_view expected);
// Turns the number into text here, so that one non-template function can report it for signed and
// unsigned types alike.
template <class I>
[[noreturn]] void FailIntegerOutOfRange(ReadContext& context, I value, std::string_view expected) {
    std::string number;
    AppendInteger(number, value);
    FailOutOfRange(context, number, expected);
}

// ---- bool -------------------------------------------------------------

template <>
struct Codec<bool> : CodecBase<Codec<bool>, bool> {
    static constexpr std::string_view Expected = "true or false";
    static void OnBool(void* target, bool value, ReadContext&) {
        *static_cast<bool*>(target) = value;
    }
    static void Write(std::string& out, bool value, const WriteOptions&) {
        out += value ? "true" : "false";
    }
};

// ---- integers ---------------------------------------------------------

template <class I>
constexpr std::string_view IntegerExpected() {
    // Chosen by size and sign rather than by type name, so that two types of equal width, such as
    // long and long long on many platforms, share one wording.
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
        case 1:
            return s ? "an 8-bit integer" : "an unsigned 8-bit integer";
        case 2:
            return s ? "a 16-bit integer" : "an unsigned 16-bit integer";
        case 4:
            return s ? "a 32-bit integer" : "an unsigned 32-bit integer";
        default:
            return s ? "a 64-bit integer" : "an unsigned 64-bit integer";
    }
}

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I>
    : CodecBase<Codec<I>, I> {
    static constexpr std::string_view Expected = IntegerExpected<I>();
    static void OnInt(void* target, std::int64_t value, ReadContext& context) {
        // std::in_range compares by value whatever the signs of the two types. For an unsigned
        // 8-bit I, 255 is stored, while 256 and -1 are both refused instead of wrapping.
        if (!std::in_range<I>(value)) {
            FailIntegerOutOfRange(context, value, Expected);
        }
        *static_cast<I*>(target) = static_cast<I>(value);
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext& context) {
        // This event also brings values above the signed 64-bit range: 9223372036854775808 fits
        // std::uint64_t but is refused for std::int64_t.
        if (!std::in_range<I>(value)) {
            FailIntegerOutOfRange(context, value, Expected);
        }
        *static_cast<I*>(target) = static_cast<I>(value);
    }
    static void OnFloat(void*, double value, std::string_view lexeme, ReadContext& context) {
        // A number that arrives as a floating-point event is refused even when its value is whole,
        // so nothing is rounded or cut off silently.
        FailNotWhole(context, value, lexeme, Expected);
    }
    static void Write(std::string& out, I value, const WriteOptions&) { AppendInteger(out, value); }
};

// ---- float, double ----------------------------------------------------

// Reads "NaN", "Infinity" or "-Infinity" (as written for such values).
bool ParseSpecialFloat(std::string_view text, double& value) noexcept;
// Narrows to float; fails for a finite number beyond the float range.
float NarrowToFloat(double value, std::string_view lexeme, ReadContext& context);

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> : CodecBase<Codec<F>, F> {
    // The size decides, here and in the functions below: a 4-byte F is handled as float, and wider
    // ones go through double.
    static constexpr std::string_view Expected =
        sizeof(F) == 4 ? "a single-precision number" : "a double-precision number";
    // Integers are accepted and may lose low digits: 16777217 read into a float becomes 16777216,
    // the nearest value it can hold.
    static void OnInt(void* target, std::int64_t value, ReadContext&) {
        *static_cast<F*>(target) = static_cast<F>(value);
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext&) {
        *static_cast<F*>(target) = static_cast<F>(value);
    }
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext& context) {
        // The event carries a double, so a float needs the range check of NarrowToFloat; the
        // lexeme goes along for that call.
        if constexpr (sizeof(F) == 4) {
            *static_cast<F*>(target) = NarrowToFloat(value, lexeme, context);
        } else {
            *static_cast<F*>(target) = static_cast<F>(value);
        }
    }
    // The counterpart of AppendSpecial: the three texts it writes for non-finite values are read
    // back here, and other strings are a mismatch.
    static void OnString(void* target, std::string& value, ReadContext& context) {
        double special = 0;
        if (!ParseSpecialFloat(value, special)) {
            context.Mismatch(Expected, "a string");
        }
        *static_cast<F*>(target) = static_cast<F>(special);
    }
    static void Write(std::string& out, F value, const WriteOptions&) {
        // A float keeps its own shortest digits. Widened to double first, 0.1f would be written as
        // 0.10000000149011612 instead of 0.1.
        if constexpr (sizeof(F) == 4) {
            AppendFloat(out, value);
        } else {
            AppendDouble(out, static_cast<double>(value));
        }
    }
};

// ---- enumerations -----------------------------------------------------

template <JsonEnum E>
std::optional<E> EnumFromNameIgnoringCase(std::string_view name) {
    // The exact name goes first, so that members differing only in case can both be reached.
    // Without an exact match, the first entry in table order that matches wins.
    if (auto exact = EnumFromName<E>(name)) {
        return exact;
    }
    for (const EnumEntry& entry : EnumTable<E>::Entries) {
        if (EqualsIgnoreCase(entry.name, name)) {
            return static_cast<E>(entry.value);
        }
    }
    return std::nullopt;
}

[[noreturn]] void FailUnknownEnumName(ReadContext& context, std::string_view name,
                                      std::string_view enumName);

template <JsonEnum E>
struct Codec<E> : CodecBase<Codec<E>, E> {
    static constexpr std::string_view Expected = "an enumeration number or member name";
    static void OnInt(void* target, std::int64_t value, ReadContext& context) {
        // The range is the one check made on a number: a value that no member has is stored too,
        // and Write puts it out as a number again.
        if (!std::in_range<std::int32_t>(value)) {
            FailIntegerOutOfRange(context, value, "a 32-bit enumeration number");
        }
        *static_cast<E*>(target) = static_cast<E>(static_cast<std::int32_t>(value));
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext& context) {
        if (!std::in_range<std::int32_t>(value)) {
            FailIntegerOutOfRange(context, value, "a 32-bit enumeration number");
        }
        *static_cast<E*>(target) = static_cast<E>(static_cast<std::int32_t>(value));
    }
    static void OnFloat(void*, double value, std::string_view lexeme, ReadContext& context) {
        FailNotWhole(context, value, lexeme, "a 32-bit enumeration number");
    }
    static void OnString(void* target, std::string& value, ReadContext& context) {
        // Names are accepted whatever EnumsAsNames says, since that option belongs to writing.
        auto member = EnumFromNameIgnoringCase<E>(value);
        if (!member) {
            FailUnknownEnumName(context, value, TypeName<E>());
        }
        *static_cast<E*>(target) = *member;
    }
    static void Write(std::string& out, E value, const WriteOptions& options) {
        // A value without a name in the table falls through to its number, so unknown values
        // survive being written and read again.
        if (options.EnumsAsNames) {
            std::string_view name = EnumName(value);
            if (!name.empty()) {
                out += '"';
                out += name;  // member names are identifiers: nothing to escape
                out += '"';
                return;
            }
        }
        AppendInteger(out, static_cast<std::int32_t>(value));
    }
};

// ---- texts ------------------------------------------------------------

template <>
struct Codec<Text> : CodecBase<Codec<Text>, Text> {
    static constexpr std::string_view Expected = "a string or null";
    // Null is kept apart from the empty text: Write gives null for the first and a pair of quotes
    // for the second.
    static void OnNull(void* target, ReadContext&) { static_cast<Text*>(target)->SetNull(); }
    // Moves out of the reader's string, so the caller cannot count on its contents after this
    // event.
    static void OnString(void* target, std::string& value, ReadContext&) {
        *static_cast<Text*>(target) = Text(std::move(value));
    }
    static void OnView(void* target, std::string_view value, ReadContext&) {
        static_cast<Text*>(target)->Assign(value);
    }
    static void Write(std::string& out, const Text& value, const WriteOptions&) {
        if (value.IsNull()) {
            out += "null";
        } else {
            AppendString(out, value.Str());
        }
    }
    static bool IsNull(const Text& value) noexcept { return value.IsNull(); }
};

template <>
struct Codec<std::string> : CodecBase<Codec<std::string>, std::string> {
    static constexpr std::string_view Expected = "a string";
    static void OnString(void* target, std::string& value, ReadContext&) {
        *static_cast<std::string*>(target) = std::move(value);
    }
    // Copies the bytes into the string's present storage when they fit, so the view need not
    // outlive the call. OnString takes over the reader's string instead.
    static void OnView(void* target, std::string_view value, ReadContext&) {
        static_cast<std::string*>(target)->assign(value);
    }
    static void Write(std::string& out, const std::string& value, const WriteOptions&) {
        AppendString(out, value);
    }
};

template <>
struct Codec<Secret> : CodecBase<Codec<Secret>, Secret> {
    // There is no OnView here, so secrets arrive as a string that can be moved into place.
    static constexpr std::string_view Expected = "a string or null";
    static void OnNull(void* target, ReadContext&) { *static_cast<Secret*>(target) = Secret(); }
    static void OnString(void* target, std::string& value, ReadContext&) {
        *static_cast<Secret*>(target) = Secret(std::move(value));
    }
    // Never written in the clear.
    static void Write(std::string& out, const Secret&, const WriteOptions&) {
        // The mask does not depend on the value, so the output does not tell whether a secret is
        // set. IsNull stays that of CodecBase, so OmitNulls does not drop the member either.
        // Reading the output back gives the mask, not the secret.
        AppendString(out, Secret::Mask);
    }
};

template <>
struct Codec<Decimal> : CodecBase<Codec<Decimal>, Decimal> {
    // OnNull and OnString are not taken, so null and a number in quotes are both mismatches.
    static constexpr std::string_view Expected = "a number";
    static void OnInt(void* target, std::int64_t value, ReadContext&);
    static void OnUInt(void* target, std::uint64_t value, ReadContext&);
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext&);
    static void Write(std::string& out, const Decimal& value, const WriteOptions&) {
        // Appended without quotes and without passing through double, so it appears as a JSON
        // number with the digits that the decimal itself gives.
        out += value.Text();
    }
};

// ---- any JSON value ---------------------------------------------------

template <>
struct Codec<nlohmann::json> {
    static constexpr std::string_view Expected = "any value";
    // There is no CodecBase here because no event is refused; Reset and IsNull therefore have to
    // be declared as well.
    static void Reset(void* target);
    static void OnNull(void* target, ReadContext&);
    static void OnBool(void* target, bool value, ReadContext&);
    static void OnInt(void* target, std::int64_t value, ReadContext&);
    static void OnUInt(void* target, std::uint64_t value, ReadContext&);
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext&);
    static void OnString(void* target, std::string& value, ReadContext&);
    static void OnObject(void* target, ReadContext& context);
    static void OnArray(void* target, ReadContext& context);
    static void Write(std::string& out, const nlohmann::json& value, const WriteOptions&);
    static bool IsNull(const nlohmann::json& value) noexcept;
};

// ---- sequences --------------------------------------------------------

void AppendIndexPath(const Frame& frame, std::string& out);

// Where the arrays of a type are read before they move into their list or
// vector: one buffer (a `Buffer`: std::vector<T> or List<T>) per nesting
// depth and thread, kept between documents while small, so that a list gets
// one block of its final size instead of growing one element at a time.
template <class Buffer>
struct ArrayBuffers {
    // Buffers beyond this size are handed over as they are.
    static constexpr std::size_t KeptBytes = std::size_t{1} << 20;

    // One buffer per depth is needed because a type can nest in itself: a record with a list of
    // its own type has two lists of the same Buffer type open at once, and they must not mix their
    // elements.
    static Buffer& At(std::size_t depth) {
        thread_local std::vector<std::unique_ptr<Buffer>> buffers;
        while (buffers.size() <= depth) {
            // Frames hold the address of a buffer while deeper ones are added. The unique_ptr
            // keeps that address fixed when the outer vector grows and moves its elements.
            buffers.push_back(std::make_unique<Buffer>());
        }
        return *buffers[depth];
    }
};

// Opens a container that fills `target`: through the thread's buffer when
// this document may use the buffers (`buffered`: the buffer is the frame's
// target, `target` its owner), else directly (`direct`).
template <class Buffer, class Target>
void OpenBuffered(Target& target, const ContainerOps* direct, const ContainerOps* buffered,
                  ReadContext& context) {
    // A document without the use of the buffers fills the target itself, which must then be empty
    // and not null; the codecs see to that before they call.
    if (!context.OwnsBuffers()) {
        context.Push(&target, direct);
        return;
    }
    // Depth is taken before Push, so it differs from the depth used by the containers that are
    // still open around this one.
    Buffer& buffer = ArrayBuffers<Buffer>::At(context.Depth());
    // A read that failed halfway never reached End and may have left elements behind; they must
    // not turn up in this container.
    buffer.clear();
    context.Push(&buffer, buffered, &target);
}

// Moves what `buffer` holds into `items` and empties `buffer`.
template <class T>
void HandOver(std::vector<T>& buffer, std::vector<T>& items) {
    // The limit counts the element objects, not what they own. With 8-byte elements, a capacity of
    // 131072 is exactly 1 MiB and the buffer is kept; anything larger is given away, so that one
    // huge array does not hold its memory for the life of the thread.
    if (buffer.capacity() * sizeof(T) > ArrayBuffers<std::vector<T>>::KeptBytes) {
        items.swap(buffer);
    } else {
        // Moves the elements into storage of their own and leaves the buffer its capacity for the
        // next array.
        items.assign(std::make_move_iterator(buffer.begin()),
                     std::make_move_iterator(buffer.end()));
    }
    // After a swap this drops whatever `items` held before; after an assign it drops the
    // moved-from elements.
    buffer.clear();
}
template <class T>
void HandOver(List<T>& buffer, List<T>& items) {
    // The same limit as for vectors. The moved-from buffer needs no clear in this branch, since
    // OpenBuffered clears it before the next use.
    if (buffer.Items().capacity() * sizeof(T) > ArrayBuffers<List<T>>::KeptBytes) {
        items = std::move(buffer);
    } else {
        // ArenaBlock asks for the block from the open document arena. The number of elements is
        // known by now, so one block of the right size will do.
        items = List<T>(ArenaBlock{}, std::make_move_iterator(buffer.begin()),
                        std::make_move_iterator(buffer.end()));
        buffer.clear();
    }
}

// A frame whose target is the `Seq` (std::vector<T> or List<T>) its
// elements are appended to: a reused buffer when `owner`, the sequence the
// elements end up in, is set.
template <class Seq>
struct ArrayContainer {
    using T = typename Seq::value_type;
    static constexpr bool Bits = std::is_same_v<Seq, std::vector<bool>>;

    // vector<bool> elements have no address: they are appended by this
    // table instead, whose target is the frame.
    struct BoolAppend : CodecBase<BoolAppend, bool> {
        static constexpr std::string_view Expected = Codec<bool>::Expected;
        // The target is the Frame, not a bool: the inherited Reset would write a bool over the
        // start of the frame.
        static void Reset(void*) {}
        static void OnBool(void* frame, bool value, ReadContext&) {
            static_cast<std::vector<bool>*>(static_cast<Frame*>(frame)->target)->push_back(value);
        }
    };

    static Dest Next(Frame& frame, ReadContext&) {
        // Counted before the element is read, so while an element is open the count already
        // includes it.
        ++frame.count;
        if constexpr (Bits) {
            return Dest{&frame, &OpsTable<BoolAppend>::Value};
        } else {
            // The address holds until the sequence grows again. That is enough, because an
            // element, with all that nests in it, is finished before Next is called for the
            // following one.
            return Dest{&static_cast<Seq*>(frame.target)->emplace_back(), OpsOf<T>()};
        }
    }
    // Arrays have no member names, but the table needs an entry in this place.
    static void Key(Frame&, std::string_view, ReadContext&) {}
    static void End(Frame& frame) {
        // Without an owner the elements were appended to their final sequence directly, and
        // nothing is left to move. This test lets one Ops table serve both ways.
        if (frame.owner != nullptr) {
            HandOver(*static_cast<Seq*>(frame.target), *static_cast<Seq*>(frame.owner));
        }
    }
    static constexpr ContainerOps Ops{&Next, &Key, &AppendIndexPath, &End};

    // Opens the array that fills `items` (empty, or replaced when the array
    // is read into a buffer).
    static void Open(Seq& items, ReadContext& context) {
        // vector<bool> goes without a buffer and is appended to in place, so it relies on the
        // clear in the vector codec's OnArray.
        if constexpr (Bits) {
            context.Push(&items, &Ops);
        } else {
            OpenBuffered<Seq>(items, &Ops, &Ops, context);
        }
    }
};

template <class Items>
void WriteSequence(std::string& out, const Items& items, const WriteOptions& options) {
    using T = typename Items::value_type;
    // An empty sequence gives []. The comma goes before an item rather than after it, so none is
    // left over at the end.
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Iterating a vector<bool> may give a proxy object instead of a bool; the cast turns it
        // into the value that Write expects.
        if constexpr (std::is_same_v<T, bool>) {
            Codec<bool>::Write(out, static_cast<bool>(item), options);
        } else {
            Codec<T>::Write(out, item, options);
        }
    }
    out += ']';
}

template <class T>
struct Codec<List<T>> : CodecBase<Codec<List<T>>, List<T>> {
    static constexpr std::string_view Expected = "an array or null";
    // A null list is not an empty one: Write gives null for it and [] for a list without elements.
    static void OnNull(void* target, ReadContext&) { static_cast<List<T>*>(target)->SetNull(); }
    static void OnArray(void* target, ReadContext& context) {
        auto& list = *static_cast<List<T>*>(target);
        // A list filled in place must start empty and not null. With buffers the old list can stay
        // until HandOver replaces it as a whole.
        if (!context.OwnsBuffers()) {
            list = List<T>::Empty();  // filled in place
        }
        ArrayContainer<List<T>>::Open(list, context);
    }
    static void Write(std::string& out, const List<T>& list, const WriteOptions& options) {
        if (list.IsNull()) {
            out += "null";
        } else {
            WriteSequence(out, list.Items(), options);
        }
    }
    static bool IsNull(const List<T>& list) noexcept { return list.IsNull(); }
};

template <class T>
struct Codec<std::vector<T>> : CodecBase<Codec<std::vector<T>>, std::vector<T>> {
    static constexpr std::string_view Expected = "an array";
    static void OnArray(void* target, ReadContext& context) {
        auto& items = *static_cast<std::vector<T>*>(target);
        // Needed in both ways of reading: elements filled in place are appended, and HandOver may
        // swap the old contents into the buffer.
        items.clear();
        ArrayContainer<std::vector<T>>::Open(items, context);
    }
    static void Write(std::string& out, const std::vector<T>& items, const WriteOptions& options) {
        WriteSequence(out, items, options);
    }
};

// ---- maps -------------------------------------------------------------

void AppendKeyPath(const Frame& frame, std::string& out);
[[noreturn]] void FailMapKey(ReadContext& context, std::string_view key, std::string_view expected);
// Two overloads, so ReadDecimalKey can be used with just these two 64-bit types as N; ParseMapKey
// narrows to the key type afterwards.
bool ParseDecimalKey(std::string_view key, std::int64_t& value) noexcept;
bool ParseDecimalKey(std::string_view key, std::uint64_t& value) noexcept;

// ParseDecimalKey, with the common keys (up to 18 digits, a minus sign for
// signed numbers) read inline.
template <class N>
bool ReadDecimalKey(std::string_view key, N& value) noexcept {
    // For an unsigned N a minus sign is not skipped; it then fails the digit test below and the
    // key goes to ParseDecimalKey.
    std::size_t start = std::is_signed_v<N> && !key.empty() && key.front() == '-' ? 1 : 0;
    std::size_t digits = key.size() - start;
    // Eighteen digits cannot overflow: 999999999999999999 is below the signed 64-bit maximum of
    // 9223372036854775807. Longer keys, an empty one and a lone minus sign are left to
    // ParseDecimalKey.
    if (digits == 0 || digits > 18) {
        return ParseDecimalKey(key, value);
    }
    std::uint64_t magnitude = 0;
    for (std::size_t i = start; i < key.size(); ++i) {
        // A character below '0' wraps round to a huge unsigned number, so the single test for more
        // than 9 catches characters on both sides of the digits.
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(key[i]) - '0');
        if (digit > 9) {
            return ParseDecimalKey(key, value);
        }
        // For "-42" the magnitude goes 4, then 42, and the result is -42. Leading zeros add
        // nothing, so "007" and "7" give the same key.
        magnitude = magnitude * 10 + digit;
    }
    value = start == 0 ? static_cast<N>(magnitude) : -static_cast<N>(magnitude);
    return true;
}

template <class K>
K ParseMapKey(std::string& key, ReadContext& context) {
    if constexpr (std::is_same_v<K, std::string>) {
        // Returns a copy, so the frame still has the text of its key while the value is read.
        return key;
    } else if constexpr (JsonEnum<K>) {
        std::int64_t number = 0;
        // A number is tried before the names. One outside 32 bits fails at once, while one that no
        // member has is accepted, as it is for enumeration values.
        if (ReadDecimalKey(key, number)) {
            if (!std::in_range<std::int32_t>(number)) {
                FailMapKey(context, key, "a 32-bit enumeration number");
            }
            return static_cast<K>(static_cast<std::int32_t>(number));
        }
        if (auto member = EnumFromNameIgnoringCase<K>(key)) {
            return *member;
        }
        FailMapKey(context, key, "an enumeration number or member name");
    } else {
        static_assert(std::is_integral_v<K> && !std::is_same_v<K, bool>,
                      "map keys are numbers, enumerations or std::string");
        if constexpr (std::is_signed_v<K>) {
            std::int64_t number = 0;
            // Read at 64 bits and then checked against K: for an 8-bit signed key, "127" is taken
            // and "128" fails.
            if (!ReadDecimalKey(key, number) || !std::in_range<K>(number)) {
                FailMapKey(context, key, IntegerExpected<K>());
            }
            return static_cast<K>(number);
        } else {
            std::uint64_t number = 0;
            if (!ReadDecimalKey(key, number) || !std::in_range<K>(number)) {
                FailMapKey(context, key, IntegerExpected<K>());
            }
            return static_cast<K>(number);
        }
    }
}

template <class K>
void WriteMapKey(std::string& out, const K& key, const WriteOptions& options) {
    // Names in a JSON object must be strings, so numbers are put in quotes as well. Of the key
    // types, only std::string may hold characters that need escaping.
    if constexpr (std::is_same_v<K, std::string>) {
        AppendString(out, key);
    } else if constexpr (JsonEnum<K>) {
        // An enumeration key without a name in the table is written as its number, a form that
        // ParseMapKey also reads.
        if (options.EnumsAsNames && !EnumName(key).empty()) {
            out += '"';
            out += EnumName(key);
            out += '"';
        } else {
            out += '"';
            AppendInteger(out, static_cast<std::int32_t>(key));
            out += '"';
        }
    } else {
        out += '"';
        AppendInteger(out, key);
        out += '"';
    }
}

// A frame whose target is the `Owner` (Map<K, V> or OrderedMap<K, V>) being
// filled, or (when `owner` is set) the reused buffer its entries are read
// into first, so that the table is made at its final size when the object
// closes.
template <class Owner>
struct MapContainer {
    using K = typename Owner::key_type;
    using V = typename Owner::mapped_type;
    using Table = OrderedMap<K, V>;
    using Buffer = std::vector<std::pair<K, V>>;

    // The two overloads let Next work on the same kind of table whether the owner is a Map or an
    // OrderedMap.
    static Table& TableOf(Map<K, V>& map) { return map.Entries(); }
    static Table& TableOf(Table& table) { return table; }

    static Dest Next(Frame& frame, ReadContext& context) {
        auto& table = TableOf(*static_cast<Owner*>(frame.target));
        K key = ParseMapKey<K>(frame.key, context);
        // Looked up before inserting, to tell a repeated name from a new one. The old value has to
        // be cleared, or a record could keep members that its second appearance does not mention.
        V* value = table.TryGet(key);
        if (value) {
            *value = V{};  // a repeated name: the last one wins, in the first one's place
        } else {
            value = &table[key];
        }
        // The address holds until the table changes again, which is not before this value is
        // finished and the next name is handled.
        return Dest{value, OpsOf<V>()};
    }
    static Dest NextBuffered(Frame& frame, ReadContext& context) {
        auto& buffer = *static_cast<Buffer*>(frame.target);
        // Builds the value in place, default-made. Repeated names are not looked for here: they
        // become separate entries, and Fill settles them in order of arrival.
        auto& entry = buffer.emplace_back(std::piecewise_construct,
                                          std::forward_as_tuple(ParseMapKey<K>(frame.key, context)),
                                          std::forward_as_tuple());
        return Dest{&entry.second, OpsOf<V>()};
    }
    // Only the text is kept at this point; Next or NextBuffered parses it when the value begins.
    static void Key(Frame& frame, std::string_view name, ReadContext&) { frame.key.assign(name); }
    // Fills `table` (empty, with room for every entry of `buffer`).
    static void Fill(Table& table, Buffer& buffer) {
        for (auto& entry : buffer) {
            // A repeated name: the last one wins, in the first one's place.
            table.insert_or_assign(std::move(entry.first), std::move(entry.second));
        }
    }
    // Reached through BufferedOps alone, so the owner is set and the target is a Buffer.
    static void End(Frame& frame) {
        auto& buffer = *static_cast<Buffer*>(frame.target);
        auto& owner = *static_cast<Owner*>(frame.owner);
        if constexpr (std::is_same_v<Owner, Table>) {
            // The owner was cleared when the object was opened. The buffer's size counts repeated
            // names too, so it may reserve a little more than is used but not less.
            owner.reserve(buffer.size());
            Fill(owner, buffer);
        } else {
            // One block of the final size replaces the map.
            Owner map = Owner::Empty(buffer.size(), ArenaBlock{});
            Fill(map.Entries(), buffer);
            owner = std::move(map);
        }
        // A large buffer is swapped with a temporary, because clear would keep its memory; a small
        // one is kept with its capacity for the next object of this type at this depth.
        if (buffer.capacity() * sizeof(typename Buffer::value_type) >
            ArrayBuffers<Buffer>::KeptBytes) {
            Buffer().swap(buffer);
        } else {
            buffer.clear();
        }
    }
    // Names no End: entries read this way are already in their owner when the object closes.
    static constexpr ContainerOps Ops{&Next, &Key, &AppendKeyPath};
    static constexpr ContainerOps BufferedOps{&NextBuffered, &Key, &AppendKeyPath, &End};

    // Opens the object that fills `owner` (empty, or replaced when the
    // object is read into a buffer).
    static void Open(Owner& owner, ReadContext& context) {
        OpenBuffered<Buffer>(owner, &Ops, &BufferedOps, context);
    }
};

template <class K, class V>
void WriteTable(std::string& out, const OrderedMap<K, V>& table, const WriteOptions& options) {
    out += '{';
    // A flag is used rather than a position, because entries left out by OmitNulls must not bring
    // a comma: if the first of two is skipped, the second is still written without one.
    bool first = true;
    for (const auto& [key, value] : table) {
        if (options.OmitNulls && Codec<V>::IsNull(value)) {
            continue;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        WriteMapKey(out, key, options);
        out += ':';
        Codec<V>::Write(out, value, options);
    }
    out += '}';
}

template <class K, class V>
struct Codec<Map<K, V>> : CodecBase<Codec<Map<K, V>>, Map<K, V>> {
    static constexpr std::string_view Expected = "an object or null";
    // Null and empty stay apart: Write gives null for the one and {} for the other.
    static void OnNull(void* target, ReadContext&) { static_cast<Map<K, V>*>(target)->SetNull(); }
    static void OnObject(void* target, ReadContext& context) {
        auto& map = *static_cast<Map<K, V>*>(target);
        // As for lists: in place, the map has to start empty and not null, while the buffered way
        // replaces it in End.
        if (!context.OwnsBuffers()) {
            map = Map<K, V>::Empty();  // filled in place
        }
        MapContainer<Map<K, V>>::Open(map, context);
    }
    static void Write(std::string& out, const Map<K, V>& map, const WriteOptions& options) {
        if (map.IsNull()) {
            out += "null";
        } else {
            WriteTable(out, map.Entries(), options);
        }
    }
    static bool IsNull(const Map<K, V>& map) noexcept { return map.IsNull(); }
};

template <class K, class V>
struct Codec<OrderedMap<K, V>> : CodecBase<Codec<OrderedMap<K, V>>, OrderedMap<K, V>> {
    // An OrderedMap has no null state, so a null here is a mismatch, unlike for Map.
    static constexpr std::string_view Expected = "an object";
    static void OnObject(void* target, ReadContext& context) {
        auto& table = *static_cast<OrderedMap<K, V>*>(target);
        // Neither way of reading replaces the table itself, so entries from before would otherwise
        // remain among the new ones.
        table.clear();
        MapContainer<OrderedMap<K, V>>::Open(table, context);
    }
    static void Write(std::string& out, const OrderedMap<K, V>& table,
                      const WriteOptions& options) {
        WriteTable(out, table, options);
    }
};

// ---- nullable wrappers ------------------------------------------------

// Null empties the wrapper; any other event fills it with a new value.
template <class Wrapper, class T, class Fill>
struct NullableCodec {
    // This is the wording of T alone, although null is accepted as well.
    static constexpr std::string_view Expected = Codec<T>::Expected;
    static void Reset(void* target) { *static_cast<Wrapper*>(target) = Wrapper{}; }
    // Null stops here and is not passed to T: null read into an optional Text gives an empty
    // optional, not one that holds a null Text.
    static void OnNull(void* target, ReadContext&) { *static_cast<Wrapper*>(target) = Wrapper{}; }
    // Fill::New drops the old value and makes a default one before the codec of T sees the event.
    // If that codec refuses the event, the wrapper is therefore no longer empty.
    static void OnBool(void* target, bool value, ReadContext& context) {
        Codec<T>::OnBool(Fill::New(target), value, context);
    }
    static void OnInt(void* target, std::int64_t value, ReadContext& context) {
        Codec<T>::OnInt(Fill::New(target), value, context);
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext& context) {
        Codec<T>::OnUInt(Fill::New(target), value, context);
    }
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext& context) {
        Codec<T>::OnFloat(Fill::New(target), value, lexeme, context);
    }
    // The wrapper has no OnView, so strings reach even a wrapped Text or std::string through this
    // event.
    static void OnString(void* target, std::string& value, ReadContext& context) {
        Codec<T>::OnString(Fill::New(target), value, context);
    }
    static void OnObject(void* target, ReadContext& context) {
        Codec<T>::OnObject(Fill::New(target), context);
    }
    static void OnArray(void* target, ReadContext& context) {
        Codec<T>::OnArray(Fill::New(target), context);
    }
    // Looks at the wrapper alone: an optional that holds a null Text is not left out by OmitNulls
    // but written as null.
    static bool IsNull(const Wrapper& value) noexcept { return !value; }
    static void Write(std::string& out, const Wrapper& value, const WriteOptions& options) {
        if (!value) {
            out += "null";
        } else {
            Codec<T>::Write(out, *value, options);
        }
    }
};

template <class T>
struct OptionalFill {
    // The value lives inside the optional, so the address stays good for a pushed frame as long as
    // the optional itself stays where it is.
    static void* New(void* target) { return &static_cast<std::optional<T>*>(target)->emplace(); }
};
template <class T>
struct SharedFill {
    static void* New(void* target) {
        auto& pointer = *static_cast<std::shared_ptr<T>*>(target);
        // Makes a new object instead of writing into the old one, so other holders of the old
        // pointer do not see their value change.
        pointer = std::make_shared<T>();
        return pointer.get();
    }
};

template <class T>
struct Codec<std::optional<T>> : NullableCodec<std::optional<T>, T, OptionalFill<T>> {};
template <class T>
struct Codec<std::shared_ptr<T>> : NullableCodec<std::shared_ptr<T>, T, SharedFill<T>> {};

// ---- records ----------------------------------------------------------

constexpr bool IsPlainName(std::string_view name) {
    // Names that pass can be written between quotes as they are and compared byte by byte with the
    // name from the document. Being constexpr, the test can run while compiling.
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

// Left undefined, so that a member table holding anything but Field or Computed entries does not
// compile.
template <class Member>
struct MemberTraits;
template <class C, class M>
struct MemberTraits<Field<C, M>> {
    using Type = M;
    static constexpr bool Readable = true;
};
template <class C, class R>
struct MemberTraits<Computed<C, R>> {
    using Type = std::remove_cvref_t<R>;
    // A computed member comes from a function and has nowhere to store a value: it is written, but
    // its name is ignored when read.
    static constexpr bool Readable = false;
};

template <class T>
struct RecordInfo {
    static constexpr auto Members = T::JsonMembers();
    using MemberTuple = std::remove_cvref_t<decltype(Members)>;
    static constexpr std::size_t Size = std::tuple_size_v<MemberTuple>;
    // `Frame::seen` keeps one bit per member in 64 bits, and Select shifts by the member's index;
    // a larger index would shift out of range.
    static_assert(Size <= 64, "a record has at most 64 members");

    template <std::size_t I>
    static Dest MemberDest(void* record) noexcept {
        constexpr auto field = std::get<I>(Members);
        using M = typename MemberTraits<std::remove_cvref_t<decltype(field)>>::Type;
        // Valid only when `record` really points to a T, since the type was lost on the way
        // through void*.
        return Dest{&(static_cast<T*>(record)->*(field.member)), OpsOf<M>()};
    }
    template <std::size_t... I>
    static constexpr std::array<std::string_view, Size> MakeNames(std::index_sequence<I...>) {
        // The position in the member table is the index used throughout: in Names, Expects,
        // Selects, the bits of `seen`, and `frame.member`.
        return {std::get<I>(Members).name...};
    }
    static constexpr std::array<std::string_view, Size> Names =
        MakeNames(std::make_index_sequence<Size>{});

    static constexpr bool CheckNames() {
        for (std::size_t i = 0; i < Size; ++i) {
            if (!IsPlainName(Names[i])) {
                return false;
            }
        }
        return true;
    }
    static_assert(CheckNames(), "JSON names must be non-empty and need no escaping");

    // True when `name` is member I's name: a comparison with a constant of
    // known length, which the compiler turns into a few loads.
    template <std::size_t I>
    static bool NameIs(std::string_view name) noexcept {
        constexpr std::string_view expected = Names[I];
        // The sizes are compared first, so memcmp does not read past the end of a shorter name.
        return name.size() == expected.size() &&
               std::memcmp(name.data(), expected.data(), expected.size()) == 0;
    }
    template <std::size_t... I>
    static std::int32_t FindExact(std::string_view name, std::index_sequence<I...>) noexcept {
        // The fold stops at the first match, so the lower index wins if two names are equal. A
        // record without members leaves NoMember.
        std::int32_t index = NoMember;
        (void)((NameIs<I>(name) ? (index = static_cast<std::int32_t>(I), true) : false) || ...);
        return index;
    }

    static std::int32_t Find(std::string_view name) noexcept {
        // The exact pass covers all members before case is ignored. With members "id" and "ID",
        // the name "ID" finds the second, although the first would match too once case is ignored.
        std::int32_t index = FindExact(name, std::make_index_sequence<Size>{});
        if (index != NoMember) {
            return index;
        }
        for (std::size_t i = 0; i < Size; ++i) {
            if (EqualsIgnoreCase(Names[i], name)) {
                return static_cast<std::int32_t>(i);
            }
        }
        return NoMember;
    }

    // Member I is the one being read.
    template <std::size_t I>
    static void Select(Frame& frame) {
        constexpr std::uint64_t bit = std::uint64_t{1} << I;
        Dest dest = MemberDest<I>(frame.target);
        // Reading a record's value sets just the members it names, so without the reset parts of
        // the first value could show through the second.
        if (frame.seen & bit) {
            dest.ops->reset(dest.target);  // a repeated name: the last one wins
        }
        frame.seen |= bit;
        frame.member = static_cast<std::int32_t>(I);
        // For the last member this is Size, one past the end of the table, and Expects has an
        // entry for it.
        frame.hint = static_cast<std::uint32_t>(I + 1);
        frame.dest = dest;
    }

    // Members usually arrive in table order: `frame.hint` names the one
    // expected next, and its check is tried first, with no search.
    using ExpectFn = bool (*)(Frame&, std::string_view);
    template <std::size_t I>
    static bool Expect(Frame& frame, std::string_view name) {
        if constexpr (I < Size) {
            // For a computed member, or past the last one, this is a plain false, and the name
            // goes to KeyOutOfOrder.
            if constexpr (MemberTraits<std::tuple_element_t<I, MemberTuple>>::Readable) {
                if (NameIs<I>(name)) {
                    Select<I>(frame);
                    return true;
                }
            }
        }
        return false;
    }
    template <std::size_t... I>
    static constexpr std::array<ExpectFn, Size + 1> MakeExpects(std::index_sequence<I...>) {
        return {&Expect<I>...};
    }
    // One entry more than there are members: with three, the hint is 3 after the last, and
    // Expects[3] answers false without a range check in Key.
    static constexpr std::array<ExpectFn, Size + 1> Expects =
        MakeExpects(std::make_index_sequence<Size + 1>{});

    using SelectFn = void (*)(Frame&);
    template <std::size_t I>
    static constexpr SelectFn SelectAt() {
        if constexpr (MemberTraits<std::tuple_element_t<I, MemberTuple>>::Readable) {
            return &Select<I>;
        } else {
            // The null entry marks the member as read-only for KeyOutOfOrder.
            return nullptr;
        }
    }
    template <std::size_t... I>
    static constexpr std::array<SelectFn, Size> MakeSelects(std::index_sequence<I...>) {
        return {SelectAt<I>()...};
    }
    static constexpr std::array<SelectFn, Size> Selects =
        MakeSelects(std::make_index_sequence<Size>{});

    static void Key(Frame& frame, std::string_view name, ReadContext&) {
        // A match has already set the frame's member, bit, hint and destination through Select, so
        // nothing remains to be done.
        if (Expects[frame.hint](frame, name)) [[likely]] {
            return;
        }
        KeyOutOfOrder(frame, name);
    }
    static void KeyOutOfOrder(Frame& frame, std::string_view name) {
        std::int32_t index = Find(name);
        // The sign is tested first, because NoMember must not be used as an index.
        if (index < 0 || Selects[static_cast<std::size_t>(index)] == nullptr) {
            frame.member = SkippedMember;  // unknown or read-only: ignored
            frame.key.assign(name);
            // An empty destination leaves the value nowhere to go. The hint is not touched, so
            // after an extra name the expected member is still tried first.
            frame.dest = Dest{};
            return;
        }
        Selects[static_cast<std::size_t>(index)](frame);
    }
    static void Path(const Frame& frame, std::string& out) {
        // Uses the name from the table, which may differ in case from the one in the document. A
        // skipped member has no usable index, so its text comes from the frame's key. Before the
        // first name, nothing is added.
        if (frame.member >= 0) {
            out += '.';
            out += Names[static_cast<std::size_t>(frame.member)];
        } else if (frame.member == SkippedMember) {
            out += '.';
            out += frame.key;
        }
    }
    // Records have no Next: Key has already put the destination of the coming value into
    // `frame.dest`.
    static constexpr ContainerOps Ops{nullptr, &Key, &Path};

    template <class Member>
    static void WriteMember(std::string& out, const T& record, const Member& member,
                            const WriteOptions& options, bool& first) {
        using M = typename MemberTraits<Member>::Type;
        // The parentheses around the member access make decltype(auto) a reference, so a stored
        // member is not copied. A getter that returns by value gives a temporary, which the const
        // reference keeps alive to the end of the function.
        const auto& value = [&]() -> decltype(auto) {
            if constexpr (MemberTraits<Member>::Readable) {
                return (record.*(member.member));
            } else {
                return (record.*(member.get))();
            }
        }();
        // Tested before the comma is written, so a member left out leaves no trace. Computed
        // members can be left out in the same way.
        if (options.OmitNulls && Codec<M>::IsNull(value)) {
            return;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        // Needs no escaping, as CheckNames has made sure while compiling.
        out += member.name;
        out += "\":";
        Codec<M>::Write(out, value, options);
    }
    static void Write(std::string& out, const T& record, const WriteOptions& options) {
        out += '{';
        bool first = true;
        // The fold goes through the members in table order and hands the same `first` to each
        // call, so the comma logic carries over from one to the next.
        std::apply(
            [&](const auto&... member) { (WriteMember(out, record, member, options, first), ...); },
            Members);
        out += '}';
    }
};

template <JsonRecord T>
struct Codec<T> : CodecBase<Codec<T>, T> {
    static constexpr std::string_view Expected = "an object";
    static void OnObject(void* target, ReadContext& context) {
        // The record is filled in place and not reset: members that the document does not mention
        // keep the values they had before.
        context.Push(target, &RecordInfo<T>::Ops);
    }
    static void Write(std::string& out, const T& record, const WriteOptions& options) {
        RecordInfo<T>::Write(out, record, options);
    }
};

}  // namespace gorvane::json::detail
