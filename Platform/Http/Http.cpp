/*
 * Builds and takes apart the text that HTTP messages are made of: header lists, percent and form
 * encoding, Base64 credentials, and URLs cut down for messages. The codecs keep no state and
 * return new strings. EncodeForm and DecodeForm work field by field on top of PercentEncode and
 * PercentDecode, and the request factories fill an HttpRequest from these parts. EnsureSuccess
 * turns a response with a non-2xx status into an exception whose message carries the shortened
 * URL.
 */
#include "Platform/Http/Http.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "Platform/Text/Hex.h"

namespace gorvane::http {
namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts to unsigned char keep std::tolower defined for bytes above 127, which plain char may hold
// as negative numbers.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Each result is a string literal, so its data() ends in a null byte; the HTTP client hands that
// pointer to libcurl as a C string.
std::string_view MethodName(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
    }
    return "GET";
}

void Headers::Add(std::string name, std::string value) {
    _items.push_back({std::move(name), std::move(value)});
}

void Headers::Set(std::string name, std::string value) {
    // The first match keeps its place but takes the new spelling of the name too. With A:1, B:2,
    // a:3, setting "a" to 9 leaves a:9, B:2.
    auto first = std::find_if(_items.begin(), _items.end(),
                              [&](const Header& h) { return EqualsIgnoreCase(h.name, name); });
    if (first == _items.end()) {
        Add(std::move(name), std::move(value));
        return;
    }
    first->name = std::move(name);
    first->value = std::move(value);
    const std::string kept = first->name;
    const auto index = first - _items.begin();
    // The predicate sees the fields in order, so i is the index of the field at hand and spares
    // the one just written, which matches the name too.
    std::size_t i = 0;
    std::erase_if(_items, [&](const Header& h) {
        const bool drop = static_cast<std::ptrdiff_t>(i) != index && EqualsIgnoreCase(h.name, kept);
        ++i;
        return drop;
    });
}

void Headers::Remove(std::string_view name) {
    std::erase_if(_items, [&](const Header& h) { return EqualsIgnoreCase(h.name, name); });
}

std::optional<std::string> Headers::Get(std::string_view name) const {
    for (const auto& h : _items)
        if (EqualsIgnoreCase(h.name, name))
            return h.value;
    return std::nullopt;
}

std::vector<std::string> Headers::GetAll(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& h : _items)
        if (EqualsIgnoreCase(h.name, name))
            values.push_back(h.value);
    return values;
}

std::string PercentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Bytes are escaped one at a time, so a two-byte UTF-8 character becomes two escapes. A
        // space becomes %20, not '+'.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            text::AppendHex(out, c, text::HexCase::Upper);
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie within the text: in "%41" the index i + 2 is 2 and the size 3, so 4
        // * 16 + 1 = 65 gives 'A'. For "%4" or "%zz" the '%' is copied and the loop goes on with
        // the next character.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = text::HexValue(text[i + 1]);
            const int lo = text::HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string EncodeForm(const std::vector<FormField>& fields) {
    std::string out;
    for (const auto& field : fields) {
        // Every field adds at least '=', so out is empty only before the first one, even when
        // names are empty.
        if (!out.empty())
            out.push_back('&');
        out += PercentEncode(field.name);
        out.push_back('=');
        out += PercentEncode(field.value);
    }
    return out;
}

std::vector<FormField> DecodeForm(std::string_view text) {
    std::vector<FormField> fields;
    while (!text.empty()) {
        const auto amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        // Without another '&' the rest becomes empty, which ends the loop. "a=1&&b" gives a with
        // "1" and b with an empty value; the empty piece between is skipped.
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (pair.empty())
            continue;
        // Only the first '=' splits, so "k=a=b" has the value "a=b". Splitting comes before
        // decoding, so an escaped %26 or %3D stays part of its name or value.
        const auto eq = pair.find('=');
        fields.push_back({PercentDecode(pair.substr(0, eq), true),
                          eq == std::string_view::npos ? std::string{}
                                                       : PercentDecode(pair.substr(eq + 1), true)});
    }
    return fields;
}

std::string Base64Encode(std::string_view bytes) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                                std::uint8_t(bytes[i + 2]);
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += Alphabet[(n >> 6) & 63];
        out += Alphabet[n & 63];
    }
    // "Ma" is 0x4D 0x61, so n is 0x4D6100 and the output "TWE="; with one byte left the third
    // character is padding as well.
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2) {
            n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        }
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += rest == 2 ? Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
    std::string pair(user);
    pair += ':';
    pair += password;
    return "Basic " + Base64Encode(pair);
}

std::string RedactUrl(std::string_view url) {
    std::string_view rest = url;
    std::string out;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        out = std::string(rest.substr(0, scheme + 3));
        rest.remove_prefix(scheme + 3);
    }
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // The last '@' counts, so one inside a password is dropped with it: the authority "u:p@q@host"
    // becomes "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    out += authority;
    if (authorityEnd != std::string_view::npos) {
        std::string_view path = rest.substr(authorityEnd);
        path = path.substr(0, path.find_first_of("?#"));
        out += path;
    }
    return out;
}

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.method = Method::Get;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Delete(std::string url) {
    HttpRequest r;
    r.method = Method::Delete;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    HttpRequest r;
    r.method = Method::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers.Add("Content-Type", std::move(contentType));
    return r;
}

HttpRequest HttpRequest::Put(std::string url, std::string body, std::string contentType) {
    HttpRequest r = Post(std::move(url), std::move(body), std::move(contentType));
    r.method = Method::Put;
    return r;
}

HttpRequest HttpRequest::PostForm(std::string url, const std::vector<FormField>& fields) {
    return Post(std::move(url), EncodeForm(fields), "application/x-www-form-urlencoded");
}

const HttpResponse& HttpResponse::EnsureSuccess() const {
    if (!IsSuccess())
        throw HttpStatusException(statusCode, body,
                                  fmt::format("HTTP {} from {}", statusCode, RedactUrl(url)));
    return *this;
}

}  // namespace gorvane::http
