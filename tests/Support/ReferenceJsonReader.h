/*
 * Reads a record from JSON text by letting nlohmann's parser raise its events and passing each one
 * straight to a ReadContext, which writes into the result object. The adaptor keeps only a
 * reference to that context; its handlers either return true, so parsing goes on, or end the read
 * through Fail. The result is returned only after the whole text has been parsed.
 */
#pragma once
// The record reader driven by nlohmann's SAX parser instead of the library's
// own tokenizer: the reference the tokenizer is checked against (the same
// events in the same order, the same values, the same errors).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "Platform/Json/Json.h"

namespace gorvane::testing {

namespace reference_json {

class SaxAdaptor {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    explicit SaxAdaptor(json::detail::ReadContext& context) : _context(context) {}

    bool null() {
        _context.Null();
        return true;
    }
    bool boolean(bool value) {
        _context.Bool(value);
        return true;
    }
    bool number_integer(number_integer_t value) {
        _context.Int(value);
        return true;
    }
    // nlohmann reports a non-negative integer such as 340 here and a negative one such as -5
    // through number_integer; an integer too large for either arrives in number_float.
    bool number_unsigned(number_unsigned_t value) {
        _context.UInt(value);
        return true;
    }
    bool number_float(number_float_t value, const string_t& lexeme) {
        _context.Float(value, lexeme);
        return true;
    }
    bool string(string_t& value) {
        _context.String(value);
        return true;
    }
    // No return statement follows, as Fail leaves by throwing; parse_error relies on the same.
    bool binary(binary_t&) { _context.Fail("binary values are not JSON"); }
    bool start_object(std::size_t) {
        _context.StartObject();
        return true;
    }
    bool key(string_t& name) {
        _context.Key(name);
        return true;
    }
    bool end_object() {
        _context.EndObject();
        return true;
    }
    bool start_array(std::size_t) {
        _context.StartArray();
        return true;
    }
    bool end_array() {
        _context.EndArray();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        std::string_view message = error.what();
        // nlohmann starts its messages with a tag such as [json.exception.parse_error.101]; only
        // the text after it is kept.
        if (auto close = message.find("] ");
            !message.empty() && message[0] == '[' && close != std::string_view::npos) {
            message.remove_prefix(close + 2);
        }
        // At most 240 bytes (cut at a character), control characters replaced.
        std::size_t length = message.size();
        bool cut = false;
        if (length > 240) {
            length = 240;
            // message[length] is the first byte dropped. While it is a UTF-8 continuation byte the
            // cut moves back: a three-byte character at 239 to 241 gives length 239, which drops
            // it whole.
            while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) {
                --length;
            }
            cut = true;
        }
        std::string safe;
        for (char c : message.substr(0, length)) {
            const auto byte = static_cast<unsigned char>(c);
            safe += byte < 0x20 || byte == 0x7F ? '?' : c;
        }
        if (cut) {
            safe += "...";
        }
        _context.Fail(safe);
    }

private:
    json::detail::ReadContext& _context;
};

}  // namespace reference_json

// FromJson<T>, parsed by nlohmann's SAX parser. Throws JsonError.
template <class T>
T ReferenceFromJson(std::string_view text, const json::ReadOptions& options = {}) {
    T result{};
    json::detail::ReadContext context(json::detail::Dest{&result, json::detail::OpsOf<T>()},
                                      json::detail::TypeName<T>(), options);
    reference_json::SaxAdaptor adaptor(context);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // A default string_view has a null data pointer; the empty literal gives the parser a valid
    // empty range, which it reports as a parse error.
    if (begin == nullptr) {
        begin = end = "";
    }
    // The flags turn strict mode on, which rejects text after the value, and leave comments
    // unaccepted.
    nlohmann::json::sax_parse(begin, end, &adaptor, nlohmann::json::input_format_t::json, true,
                              false);
    return result;
}

}  // namespace gorvane::testing
