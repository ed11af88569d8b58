#pragma once
// Requests, responses, headers and failures of the HTTP layer, and the small URL helpers the
// layer and its users share.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Tasks/Cancellation.h"

namespace gorvane::http {

enum class Method { Get, Post, Put, Delete };
std::string_view MethodName(Method method);

struct Header {
    std::string name;
    std::string value;
    friend bool operator==(const Header&, const Header&) = default;
};

// Header fields in the order they were added (and are sent or were received). Lookups ignore the
// case of the name.
class Headers {
public:
    void Add(std::string name, std::string value);
    // Replaces every field of that name with one field (at the first one's place, else at the end).
    void Set(std::string name, std::string value);
    void Remove(std::string_view name);
    // The first field of that name.
    std::optional<std::string> Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Get(name).has_value(); }
    // Every value of that name, in order.
    std::vector<std::string> GetAll(std::string_view name) const;

    const std::vector<Header>& items() const { return _items; }
    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }
    void clear() { _items.clear(); }

private:
    std::vector<Header> _items;
};

struct FormField {
    std::string name;
    std::string value;
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(std::string_view text);
// Decodes %XX escapes (and '+' as a space when asked); a malformed escape is kept as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace = false);
// An application/x-www-form-urlencoded body of the fields, in order.
std::string EncodeForm(const std::vector<FormField>& fields);
// The name=value pairs of a query or form text, decoded, in order.
std::vector<FormField> DecodeForm(std::string_view text);
// Standard Base64 (with "+", "/" and "=" padding).
std::string Base64Encode(std::string_view bytes);
// The value of an HTTP Basic "Authorization" header for the pair.
std::string BasicAuthorization(std::string_view user, std::string_view password);
// The URL without credentials, query or fragment: what logs and messages may show (a query may
// hold a code or token).
std::string RedactUrl(std::string_view url);

struct HttpRequest {
    Method method = Method::Get;
    std::string url;
    Headers headers;
    std::string body;
    // The whole exchange; zero means no limit.
    std::chrono::milliseconds timeout{30000};
    std::chrono::milliseconds connectTimeout{10000};
    bool followRedirects = true;
    // A longer response body fails the request.
    std::size_t maxResponseBytes = 64u << 20;
    tasks::CancellationToken cancellation;

    static HttpRequest Get(std::string url);
    static HttpRequest Delete(std::string url);
    static HttpRequest Post(std::string url, std::string body, std::string contentType);
    static HttpRequest Put(std::string url, std::string body, std::string contentType);
    // A POST of a url-encoded form.
    static HttpRequest PostForm(std::string url, const std::vector<FormField>& fields);

    HttpRequest& WithHeader(std::string name, std::string value) {
        headers.Add(std::move(name), std::move(value));
        return *this;
    }
};

struct HttpResponse {
    long statusCode = 0;
    // The fields of the final response (after redirects), in the order received.
    Headers headers;
    // Kept for every status, error statuses included.
    std::string body;
    // The URL that answered (after redirects).
    std::string url;

    bool IsSuccess() const { return statusCode >= 200 && statusCode < 300; }
    // Throws HttpStatusException (with the status and body) unless the status is 2xx.
    const HttpResponse& EnsureSuccess() const;
};

enum class HttpErrorKind {
    Transport,  // no answer: refused, reset, dropped half-way, name not found, TLS...
    Timeout,
    Status,    // an answer with a status that the operation cannot take (see HttpStatusException)
    TooLarge,  // the answer is longer than the request allows
    File,      // the downloaded file could not be written
    Shutdown,  // the client was shut down
};

class HttpException : public std::runtime_error {
public:
    HttpException(HttpErrorKind kind, const std::string& message)
        : std::runtime_error(message), _kind(kind) {}
    HttpErrorKind kind() const { return _kind; }

private:
    HttpErrorKind _kind;
};

class HttpTimeoutException : public HttpException {
public:
    explicit HttpTimeoutException(const std::string& message)
        : HttpException(HttpErrorKind::Timeout, message) {}
};

class HttpStatusException : public HttpException {
public:
    HttpStatusException(long statusCode, std::string body, const std::string& message)
        : HttpException(HttpErrorKind::Status, message),
          _statusCode(statusCode),
          _body(std::move(body)) {}
    long statusCode() const { return _statusCode; }
    const std::string& body() const { return _body; }

private:
    long _statusCode;
    std::string _body;
};

}  // namespace gorvane::http
