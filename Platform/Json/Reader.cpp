/*
 * Holds the parts of reading that depend on no record type: failures with the path to the fault,
 * number conversion, and reading into a free-form JSON value. A document arrives as events on a
 * ReadContext, from text or from an already parsed value that Walk takes apart. Codecs store plain
 * values in their target; for an object or array they push a frame whose ContainerOps give the
 * slot for the next value. The same frames spell the path, so Fail has to run while they are still
 * on the stack. Failures leave by throwing JsonError.
 */
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "Platform/Json/JsonError.h"
#include "Platform/Json/Value.h"
#include "Platform/Json/detail/Codec.h"
#include "Platform/Json/detail/Reader.h"

namespace gorvane::json {

struct DecimalAccess {
    // Callers pass only text that is a number already: std::to_string output, a lexeme that
    // Decimal::IsNumberLiteral accepted, or what AppendDouble wrote.
    static Decimal Make(std::string text) { return Decimal(Decimal::Trusted{}, std::move(text)); }
};

namespace detail {

namespace {

// Joins pieces of text (appending avoids a false warning of GCC 12 about
// literal + string).
template <class... Pieces>
std::string Concat(const Pieces&... pieces) {
    std::string out;
    (out.append(std::string_view(pieces)), ...);
    return out;
}

// A piece of document text made safe for a message: at most `limit` bytes
// (cut at a character boundary), control characters replaced.
std::string Shorten(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t end = text.size();
    bool cut = false;
    if (end > limit) {
        // Example: "aé" is the bytes 61 C3 A9. With a limit of 2, text[2] is a continuation byte,
        // so the cut moves back to 1 and the result is "a...". The index is in range because the
        // limit is below the size here.
        end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        cut = true;
    }
    out.reserve(end + 3);
    for (std::size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // One byte is replaced by one '?', so the length does not change and the result is at most
        // `limit` + 3 bytes.
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (cut) {
        out += "...";
    }
    return out;
}

std::string Quote(std::string_view text) {
    return Concat("'", Shorten(text, 64), "'");
}

std::string NumberText(double value, std::string_view lexeme) {
    // The lexeme is the number as the document spelled it. It is empty for values that come from
    // Walk, and then the double is written out instead.
    if (!lexeme.empty()) {
        return Quote(lexeme);
    }
    std::string text;
    AppendDouble(text, value);
    return text;
}

}  // namespace

// Folds ASCII letters only, whatever the locale; other bytes, those of multi-byte characters
// included, must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// ---- the reading machine ----------------------------------------------

namespace {
// Documents being read on this thread (a codec may read one inside another).
thread_local int ActiveContexts = 0;
}  // namespace

ReadContext::ReadContext(Dest root, std::string_view typeName, const ReadOptions& options)
    : _root(root),
      _typeName(typeName),
      _maxDepth(options.MaxDepth),
      _ownsBuffers(ActiveContexts == 0) {
    // Counted only after `_ownsBuffers` was set from the old count, so the outermost context on
    // the thread sees zero and owns the buffers, while a nested one does not.
    ++ActiveContexts;
    _stack.reserve(16);
}

// Unwinding from a thrown JsonError runs this too, so a failed document does not leave the thread
// counted as still reading.
ReadContext::~ReadContext() {
    --ActiveContexts;
}

// Goes from the outermost frame to the innermost, each adding its own step. An array on its third
// item that holds an object at member "id" gives $[2]['id'].
std::string ReadContext::Path() const {
    std::string path = "$";
    for (const Frame& frame : _stack) {
        frame.ops->path(frame, path);
    }
    return path;
}

void ReadContext::Fail(std::string_view reason) const {
    std::string path = Path();
    constexpr std::size_t Keep = 100;
    // At 203 bytes or fewer, cutting to 100 + "..." + 100 would save nothing. The head's cut moves
    // back and the tail's moves forward, so neither part exceeds 100 bytes or splits a character.
    if (path.size() > 2 * Keep + 3) {
        // Keep the head and the tail of a very deep path, cut at characters.
        std::size_t head = Keep;
        while (head > 0 && (static_cast<unsigned char>(path[head]) & 0xC0) == 0x80) {
            --head;
        }
        std::size_t tail = path.size() - Keep;
        while (tail < path.size() && (static_cast<unsigned char>(path[tail]) & 0xC0) == 0x80) {
            ++tail;
        }
        // Concat finishes the new string before the assignment, so the two views into the old path
        // are still valid while they are copied.
        path = Concat(std::string_view(path).substr(0, head), "...",
                      std::string_view(path).substr(tail));
    }
    throw JsonError(_typeName, std::move(path), std::string(reason));
}

void ReadContext::FailTooDeep() const {
    Fail(Concat("objects and arrays nested deeper than ", std::to_string(_maxDepth), " levels"));
}

void ReadContext::Mismatch(std::string_view expected, std::string_view found) const {
    std::string reason = "expected ";
    reason += expected;
    reason += ", found ";
    reason += found;
    Fail(reason);
}

void ReadContext::FailRepeatedRoot() const {
    Fail("more than one value in the document");
}

// ---- failures ----------------------------------------------------------

void FailOutOfRange(ReadContext& context, std::string_view number, std::string_view expected) {
    context.Fail(Concat(number, " is out of range (expected ", expected, ")"));
}

void FailNotWhole(ReadContext& context, double value, std::string_view lexeme,
                  std::string_view expected) {
    std::string text = NumberText(value, lexeme);
    // Judged by spelling. 99999999999999999999 has no '.', 'e' or 'E' and became a double only
    // because it exceeds 64 bits, so it is "out of range"; 1.5 is "not an integer". Without a
    // lexeme the second wording is used.
    bool whole = !lexeme.empty() && lexeme.find_first_of(".eE") == std::string_view::npos;
    context.Fail(Concat(text, whole ? " is out of range" : " is not an integer", " (expected ",
                        expected, ")"));
}

void FailUnknownEnumName(ReadContext& context, std::string_view name, std::string_view enumName) {
    context.Fail(Concat(Quote(name), " is not a member of ", enumName));
}

void FailMapKey(ReadContext& context, std::string_view key, std::string_view expected) {
    context.Fail(
        Concat("member name ", Quote(key), " is not a key of this map (expected ", expected, ")"));
}

// ---- numbers ------------------------------------------------------------

bool ParseSpecialFloat(std::string_view text, double& value) noexcept {
    // The spelling must match exactly, case included. `value` is left alone when the result is
    // false.
    if (text == "NaN") {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (text == "Infinity") {
        value = std::numeric_limits<double>::infinity();
    } else if (text == "-Infinity") {
        value = -std::numeric_limits<double>::infinity();
    } else {
        return false;
    }
    return true;
}

float NarrowToFloat(double value, std::string_view lexeme, ReadContext& context) {
    // Halfway between the largest float and the next power of two: numbers
    // below it round to the largest float, numbers from it on overflow.
    constexpr double Limit = 3.4028235677973366e38;
    constexpr double Largest = std::numeric_limits<float>::max();
    // NaN and the infinities pass through as they are; only finite numbers can be out of range.
    if (!std::isfinite(value) || std::fabs(value) <= Largest) {
        return static_cast<float>(value);
    }
    // Converting a double beyond the largest float is undefined, so the rounding is done by hand.
    // 3.4028235e38 lies just above Largest and below Limit and gives Largest; 3.5e38 fails. Limit
    // itself fails too, since the tie rounds upwards.
    if (std::fabs(value) < Limit) {
        return static_cast<float>(value < 0 ? -Largest : Largest);
    }
    FailOutOfRange(context, NumberText(value, lexeme), "a single-precision number");
}

bool ParseDecimalKey(std::string_view key, std::int64_t& value) noexcept {
    // std::from_chars takes neither a plus sign nor leading white space, and the whole key must be
    // used up: "12a" is refused. Leading zeros are accepted, so "007" and "7" give the same key.
    // `value` may have changed even when the result is false ("12a" leaves 12).
    if (key.empty() || key.front() == '+') {
        return false;
    }
    auto result = std::from_chars(key.data(), key.data() + key.size(), value);
    return result.ec == std::errc() && result.ptr == key.data() + key.size();
}

bool ParseDecimalKey(std::string_view key, std::uint64_t& value) noexcept {
    // Refuses every minus sign, so "-0" is no key here although the signed overload reads it as 0.
    if (key.empty() || key.front() == '+' || key.front() == '-') {
        return false;
    }
    auto result = std::from_chars(key.data(), key.data() + key.size(), value);
    return result.ec == std::errc() && result.ptr == key.data() + key.size();
}

void Codec<Decimal>::OnInt(void* target, std::int64_t value, ReadContext&) {
    *static_cast<Decimal*>(target) = DecimalAccess::Make(std::to_string(value));
}

void Codec<Decimal>::OnUInt(void* target, std::uint64_t value, ReadContext&) {
    *static_cast<Decimal*>(target) = DecimalAccess::Make(std::to_string(value));
}

void Codec<Decimal>::OnFloat(void* target, double value, std::string_view lexeme, ReadContext&) {
    std::string text;
    // Keeps the document's own digits, which a double could lose: 0.10 stays "0.10", and a
    // fraction of thirty digits is not rounded. The double is the fallback when there is no usable
    // lexeme.
    if (!lexeme.empty() && Decimal::IsNumberLiteral(lexeme)) {
        text.assign(lexeme);
    } else {
        AppendDouble(text, value);
    }
    *static_cast<Decimal*>(target) = DecimalAccess::Make(std::move(text));
}

// ---- paths --------------------------------------------------------------

void AppendIndexPath(const Frame& frame, std::string& out) {
    // `count` goes up before an item is read, so the current item is count - 1. At zero no item
    // has begun, and the path stops at the array itself.
    if (frame.count > 0) {
        out += '[';
        out += std::to_string(frame.count - 1);
        out += ']';
    }
}

void AppendKeyPath(const Frame& frame, std::string& out) {
    out += '[';
    // Quote limits a long name to 64 bytes and replaces its control characters, so document text
    // cannot break up the message.
    out += Quote(frame.key);
    out += ']';
}

// ---- any JSON value -------------------------------------------------------

namespace {

nlohmann::json& AsValue(void* target) {
    return *static_cast<nlohmann::json*>(target);
}

struct ValueObjectContainer {
    static Dest Next(Frame& frame, ReadContext&) {
        // Uses the name that Key stored last, so Key must come before Next for each member. The
        // member is created when it is missing.
        nlohmann::json& slot = AsValue(frame.target)[frame.key];
        slot = nullptr;  // a repeated name: the last one wins
        return Dest{&slot, OpsOf<nlohmann::json>()};
    }
    static void Key(Frame& frame, std::string_view name, ReadContext&) { frame.key.assign(name); }
    static constexpr ContainerOps Ops{&Next, &Key, &AppendKeyPath};
};

struct ValueArrayContainer {
    static Dest Next(Frame& frame, ReadContext&) {
        ++frame.count;
        nlohmann::json& items = AsValue(frame.target);
        // Growing the array may move its items, so the pointer returned for one item holds only
        // until the next call. That suffices because an item, with everything nested in it, is
        // complete before the next begins.
        items.push_back(nullptr);
        return Dest{&items.back(), OpsOf<nlohmann::json>()};
    }
    // Array items have no names; the function only fills its place in ContainerOps.
    static void Key(Frame&, std::string_view, ReadContext&) {}
    static constexpr ContainerOps Ops{&Next, &Key, &AppendIndexPath};
};

}  // namespace

void Codec<nlohmann::json>::Reset(void* target) {
    AsValue(target) = nullptr;
}
void Codec<nlohmann::json>::OnNull(void* target, ReadContext&) {
    AsValue(target) = nullptr;
}
void Codec<nlohmann::json>::OnBool(void* target, bool value, ReadContext&) {
    AsValue(target) = value;
}
void Codec<nlohmann::json>::OnInt(void* target, std::int64_t value, ReadContext&) {
    AsValue(target) = value;
}
void Codec<nlohmann::json>::OnUInt(void* target, std::uint64_t value, ReadContext&) {
    AsValue(target) = value;
}
void Codec<nlohmann::json>::OnFloat(void* target, double value, std::string_view, ReadContext&) {
    AsValue(target) = value;
}
void Codec<nlohmann::json>::OnString(void* target, std::string& value, ReadContext&) {
    // Takes the characters out of `value`, so whoever raised the event cannot rely on the string
    // afterwards.
    AsValue(target) = std::move(value);
}
void Codec<nlohmann::json>::OnObject(void* target, ReadContext& context) {
    // Set before the frame is pushed, so that an object without members ends up as {} rather than
    // null. OnArray does the same for [].
    AsValue(target) = nlohmann::json::object();
    context.Push(target, &ValueObjectContainer::Ops);
}
void Codec<nlohmann::json>::OnArray(void* target, ReadContext& context) {
    AsValue(target) = nlohmann::json::array();
    context.Push(target, &ValueArrayContainer::Ops);
}
void Codec<nlohmann::json>::Write(std::string& out, const nlohmann::json& value,
                                  const WriteOptions&) {
    // Written on one line, with non-ASCII characters unescaped. Ill-formed UTF-8 becomes the
    // replacement character, where the library's default would throw. The write options do not
    // reach inside: nulls within the value are written even with OmitNulls.
    out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
bool Codec<nlohmann::json>::IsNull(const nlohmann::json& value) noexcept {
    return value.is_null();
}

// ---- text and parsed values as events ------------------------------------

namespace {

// Finds the message nlohmann's parser gives the first fault of a text (the
// events themselves are ignored).
class ErrorProbe {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    // Returning true from an event tells the parser to carry on, so it runs up to the first fault.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(number_integer_t) { return true; }
    bool number_unsigned(number_unsigned_t) { return true; }
    bool number_float(number_float_t, const string_t&) { return true; }
    bool string(string_t&) { return true; }
    bool binary(binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        // Copied because the exception does not outlive the call. Numbers too large for a double
        // are reported here as well as syntax errors.
        message = error.what();
        return false;
    }

    std::string message;
};

// Raises the events that reading the same value from text would raise, recursing once per nesting
// level. It is a template because json and ordered_json are separate types; the first yields
// members sorted by name, the second in insertion order.
template <class Value>
void Walk(const Value& value, ReadContext& context) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            context.Null();
            break;
        case Type::boolean:
            context.Bool(value.template get<bool>());
            break;
        case Type::number_integer:
            context.Int(value.template get<std::int64_t>());
            break;
        case Type::number_unsigned:
            context.UInt(value.template get<std::uint64_t>());
            break;
        case Type::number_float:
            // The original spelling is gone after parsing, so the lexeme is empty and codecs and
            // messages fall back on the double.
            context.Float(value.template get<double>(), {});
            break;
        case Type::string: {
            // A copy, because the String event takes a string it may move from, and the walked
            // value is const.
            std::string text = value.template get_ref<const std::string&>();
            context.String(text);
            break;
        }
        case Type::object: {
            context.StartObject();
            for (auto it = value.begin(); it != value.end(); ++it) {
                context.Key(it.key());
                Walk(it.value(), context);
            }
            context.EndObject();
            break;
        }
        case Type::array: {
            context.StartArray();
            for (const auto& item : value) {
                Walk(item, context);
            }
            context.EndArray();
            break;
        }
        case Type::binary:
            // Fail throws, so this case does not run on into the next. JSON text cannot produce a
            // binary value; one comes from code or from a binary format.
            context.Fail("binary values are not JSON");
        case Type::discarded:
            context.Fail("a discarded value is not JSON");
    }
}

}  // namespace

void FailSyntax(std::string_view text, ReadContext& context) {
    // The text is parsed a second time, from its start, only to obtain the message; this cost
    // falls on failed documents alone.
    ErrorProbe probe;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // A default-constructed string_view has a null pointer; an empty range stands in for it, so
    // the parser reports an empty document.
    if (begin == nullptr) {
        begin = end = "";
    }
    // The two flags mean strict, so text after the value is a fault, and comments are not skipped.
    // The result is not needed: a fault shows as a non-empty message.
    nlohmann::json::sax_parse(begin, end, &probe, nlohmann::json::input_format_t::json, true,
                              false);
    std::string_view message = probe.message;
    // Covers a text in which nlohmann's parser finds no fault, and makes reading message[0] below
    // valid.
    if (message.empty()) {
        context.Fail("malformed JSON text");
    }
    // "[json.exception.parse_error.101] parse error at ...": keep the text.
    if (auto close = message.find("] "); message[0] == '[' && close != std::string_view::npos) {
        message.remove_prefix(close + 2);
    }
    // The message can quote the document, hence the limit and the replaced control characters. The
    // path added by Fail is where the events had got to when the fault was met.
    context.Fail(Shorten(message, 240));
}

void WalkValue(const nlohmann::json& value, ReadContext& context) {
    Walk(value, context);
}
void WalkValue(const nlohmann::ordered_json& value, ReadContext& context) {
    Walk(value, context);
}

}  // namespace detail
}  // namespace gorvane::json
