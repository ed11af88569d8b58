#pragma once
// The reading machine shared by every record type: a stack of containers
// being filled, fed with the events of a JSON parse (or of a walk over a
// parsed value). Each C++ type contributes a table of functions (ValueOps)
// that apply an event to a value of that type; containers contribute the
// functions that find where the next value goes (ContainerOps).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Json/Options.h"
#include "Platform/Json/detail/Blocks.h"

namespace gorvane::json::detail {

class ReadContext;
struct Frame;

// How one C++ type takes each JSON event.
struct ValueOps {
    void (*reset)(void* target);
    void (*onNull)(void* target, ReadContext& context);
    void (*onBool)(void* target, bool value, ReadContext& context);
    void (*onInt)(void* target, std::int64_t value, ReadContext& context);
    void (*onUInt)(void* target, std::uint64_t value, ReadContext& context);
    void (*onFloat)(void* target, double value, std::string_view lexeme, ReadContext& context);
    void (*onString)(void* target, std::string& value, ReadContext& context);
    void (*onObject)(void* target, ReadContext& context);  // pushes a frame or fails
    void (*onArray)(void* target, ReadContext& context);   // pushes a frame or fails
    // A string as a view, for types that copy it anyway (null: onString).
    void (*onView)(void* target, std::string_view value, ReadContext& context) = nullptr;
};

// Where a value goes. A null target means: skip the value.
struct Dest {
    void* target = nullptr;
    const ValueOps* ops = nullptr;
};

// How one container (record, array, map) places its members or elements.
// A null `next` means: the value goes to `Frame::dest` (set by `key`); a
// non-null `end` runs when the container closes.
struct ContainerOps {
    Dest (*next)(Frame& frame, ReadContext& context);
    void (*key)(Frame& frame, std::string_view name, ReadContext& context);
    void (*path)(const Frame& frame, std::string& out);
    void (*end)(Frame& frame) = nullptr;
};

inline constexpr std::int32_t NoMember = -1;
inline constexpr std::int32_t SkippedMember = -2;

struct Frame {
    void* target = nullptr;
    const ContainerOps* ops = nullptr;
    std::int32_t member = NoMember;  // records: the member being read
    std::uint32_t hint = 0;          // records: the member expected next
    std::uint64_t seen = 0;          // records: members read so far
    std::size_t count = 0;           // arrays: elements so far
    std::string key;                 // maps, skipped members: the member name
    Dest dest;                       // records: where the member's value goes
    void* owner = nullptr;           // arrays read into a buffer: where they end up
};

class ReadContext {
public:
    ReadContext(Dest root, std::string_view typeName, const ReadOptions& options);
    ~ReadContext();
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    // Opens a container; fails the document when nesting is too deep.
    inline void Push(void* target, const ContainerOps* ops, void* owner = nullptr);
    Frame& Top() noexcept { return _stack.back(); }
    // The number of open containers.
    std::size_t Depth() const noexcept { return _stack.size(); }
    // True when this is the only document being read on this thread: its
    // arrays may be read into the thread's reused buffers.
    bool OwnsBuffers() const noexcept { return _ownsBuffers; }

    // Fail the document at the current member.
    [[noreturn]] void Fail(std::string_view reason) const;
    [[noreturn]] void Mismatch(std::string_view expected, std::string_view found) const;
    [[noreturn]] void FailTooDeep() const;
    std::string Path() const;

    // Events, in document order.
    void Null();
    void Bool(bool value);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    void Float(double value, std::string_view lexeme);
    void String(std::string& value);
    // The string `value`, copied into `buffer` (unless it is there already)
    // for a type that takes it as a std::string.
    void String(std::string_view value, std::string& buffer);
    void StartObject();
    void Key(std::string_view name);
    void EndObject();
    void StartArray();
    void EndArray();

private:
    Dest NextDest();
    void StartSkip();
    // An event for a value: to its destination, unless it is skipped.
    template <auto Handler, class... Args>
    void Deliver(Args&&... args);
    // An object or array: opened by its destination, or skipped whole.
    template <auto Handler>
    void Open();
    [[noreturn]] void FailRepeatedRoot() const;

    std::vector<Frame> _stack;
    Dest _root;
    bool _rootTaken = false;
    std::size_t _skipDepth = 0;
    std::string_view _typeName;
    std::size_t _maxDepth;
    bool _ownsBuffers;
    // The lists and maps of the outermost document come from its arena.
    DocumentArena _arena;
};

// ---- events (inline: the text parser calls them for every token) -------

inline void ReadContext::Push(void* target, const ContainerOps* ops, void* owner) {
    if (_stack.size() + 1 > _maxDepth) {
        FailTooDeep();
    }
    Frame& frame = _stack.emplace_back();
    frame.target = target;
    frame.ops = ops;
    frame.owner = owner;
}

inline Dest ReadContext::NextDest() {
    if (_stack.empty()) {
        if (_rootTaken) {
            FailRepeatedRoot();
        }
        _rootTaken = true;
        return _root;
    }
    Frame& top = _stack.back();
    if (top.ops->next == nullptr) {
        return top.dest;
    }
    return top.ops->next(top, *this);
}

inline void ReadContext::StartSkip() {
    _skipDepth = 1;
    if (_stack.size() + _skipDepth > _maxDepth) {
        FailTooDeep();
    }
}

template <auto Handler, class... Args>
inline void ReadContext::Deliver(Args&&... args) {
    if (_skipDepth > 0) {
        return;
    }
    Dest dest = NextDest();
    if (dest.target) {
        (dest.ops->*Handler)(dest.target, std::forward<Args>(args)..., *this);
    }
}

inline void ReadContext::Null() {
    Deliver<&ValueOps::onNull>();
}
inline void ReadContext::Bool(bool value) {
    Deliver<&ValueOps::onBool>(value);
}
inline void ReadContext::Int(std::int64_t value) {
    Deliver<&ValueOps::onInt>(value);
}
inline void ReadContext::UInt(std::uint64_t value) {
    Deliver<&ValueOps::onUInt>(value);
}
inline void ReadContext::Float(double value, std::string_view lexeme) {
    Deliver<&ValueOps::onFloat>(value, lexeme);
}
inline void ReadContext::String(std::string& value) {
    Deliver<&ValueOps::onString>(value);
}

inline void ReadContext::String(std::string_view value, std::string& buffer) {
    if (_skipDepth > 0) {
        return;
    }
    Dest dest = NextDest();
    if (!dest.target) {
        return;
    }
    if (dest.ops->onView != nullptr) {
        dest.ops->onView(dest.target, value, *this);
        return;
    }
    if (value.data() != buffer.data()) {
        buffer.assign(value);
    }
    dest.ops->onString(dest.target, buffer, *this);
}

template <auto Handler>
inline void ReadContext::Open() {
    if (_skipDepth > 0) {
        ++_skipDepth;
        if (_stack.size() + _skipDepth > _maxDepth) {
            FailTooDeep();
        }
        return;
    }
    Dest dest = NextDest();
    if (!dest.target) {
        StartSkip();
        return;
    }
    (dest.ops->*Handler)(dest.target, *this);
}

inline void ReadContext::StartObject() {
    Open<&ValueOps::onObject>();
}
inline void ReadContext::StartArray() {
    Open<&ValueOps::onArray>();
}

inline void ReadContext::Key(std::string_view name) {
    if (_skipDepth > 0) {
        return;
    }
    Frame& top = _stack.back();
    top.ops->key(top, name, *this);
}

inline void ReadContext::EndObject() {
    if (_skipDepth > 0) {
        --_skipDepth;
        return;
    }
    Frame& top = _stack.back();
    if (top.ops->end != nullptr) {
        top.ops->end(top);
    }
    _stack.pop_back();
}

inline void ReadContext::EndArray() {
    EndObject();
}

// ASCII letter case is ignored.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

// Feeds `text` through the JSON parser into `context`.
void ParseText(std::string_view text, ReadContext& context);

// Fails `context` with the message that describes the first fault of `text`
// (malformed JSON).
[[noreturn]] void FailSyntax(std::string_view text, ReadContext& context);

}  // namespace gorvane::json::detail
