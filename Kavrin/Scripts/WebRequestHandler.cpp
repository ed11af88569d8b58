/*
 * Builds one HttpRequest per operation and hands it to SendRequest, which adds the caller's
 * headers, awaits the client and folds both an error status and a transport exception into a
 * WebRequestResponse. JSON and form operations differ only in how they fill the body and
 * Content-Type before that point. PostUrlEncoded can also throw, since it parses its input first.
 * GetRemoteTexture calls the client itself, because it needs the raw bytes and its own time limit,
 * and reports failure as null. No state is kept between calls, but the caller's header pointer
 * must stay valid until the request has started.
 */
#include "Kavrin/Scripts/WebRequestHandler.h"

#include <stdexcept>

#include "Platform/Http/HttpClient.h"
#include "Platform/Http/ImageDecode.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Tolerant.h"
#include "Platform/Log/Log.h"
#include "Platform/Text/Hex.h"

namespace gorvane::kavrin {

namespace {

constexpr const char* JsonType = "application/json";
constexpr const char* FormType = "application/x-www-form-urlencoded";

http::HttpRequest MakeRequest(http::Method method, std::string url) {
    http::HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    // The request runs until the transport finishes it.
    request.timeout = std::chrono::milliseconds(0);
    return request;
}

// Content-Type is set here, before SendRequest applies the caller's headers, so a caller can
// replace it by passing a header of that name.
http::HttpRequest WithBody(http::Method method, std::string url, std::string body,
                           const char* contentType) {
    http::HttpRequest request = MakeRequest(method, std::move(url));
    request.body = std::move(body);
    request.headers.Set("Content-Type", contentType);
    return request;
}

// A JSON body with its content type.
tasks::Task<WebRequestResponse> SendJson(HttpClientPtr client, http::Method method, std::string url,
                                         std::string jsonData, HeaderMap headers) {
    return WebRequestHandler::SendRequest(
        std::move(client), WithBody(method, std::move(url), std::move(jsonData), JsonType),
        headers);
}

}  // namespace

// Three outcomes are possible. Status 200 gives the body, a null Error and success. Status 404
// gives the body, the Error "HTTP/1.1 404" and no success. An HttpException gives an empty but
// non-null body, the exception's text and no success. Other exception types are not caught and
// leave through the task.
tasks::Task<WebRequestResponse> WebRequestHandler::SendRequest(HttpClientPtr client,
                                                               http::HttpRequest request,
                                                               HeaderMap headers, bool keepBody) {
    // Applied after the operation has set its own headers; in the opposite order the operation's
    // Content-Type would win over the caller's.
    if (headers) {
        for (const http::Header& header : *headers) {
            request.headers.Set(header.name, header.value);
        }
    }
    json::Text data;
    json::Text error;
    bool success = false;
    try {
        tasks::Task<http::HttpResponse> send = client->SendAsync(std::move(request));
        http::HttpResponse response = co_await send;
        // Each status from 1 to 399 counts as success, so a 304 or a redirect that the client
        // hands back has a null Error.
        success = IsResponseSuccessful(response.statusCode);
        if (keepBody) {
            data = json::Text(std::move(response.body));
        }
        if (!success) {
            // The text is made from the status code alone; its protocol prefix is fixed and does
            // not tell which HTTP version was used.
            error = json::Text("HTTP/1.1 " + std::to_string(response.statusCode));
        }
    } catch (const http::HttpException& failure) {
        // With keepBody false, Data stays null here too, so null keeps meaning "no body was asked
        // for" and not "the request failed".
        if (keepBody) {
            data = json::Text(std::string());
        }
        error = json::Text(std::string(failure.what()));
    }
    co_return WebRequestResponse(std::move(data), std::move(error), success);
}

tasks::Task<WebRequestResponse> WebRequestHandler::Get(HttpClientPtr client, std::string url,
                                                       HeaderMap headers) {
    return SendRequest(std::move(client), MakeRequest(http::Method::Get, std::move(url)), headers);
}

tasks::Task<WebRequestResponse> WebRequestHandler::Post(HttpClientPtr client, std::string url,
                                                        std::string jsonData, HeaderMap headers) {
    return SendJson(std::move(client), http::Method::Post, std::move(url), std::move(jsonData),
                    headers);
}

tasks::Task<WebRequestResponse> WebRequestHandler::Post(HttpClientPtr client, std::string url,
                                                        Form form, HeaderMap headers) {
    http::HttpRequest request = http::HttpRequest::PostForm(std::move(url), form);
    // PostForm builds the request without MakeRequest, so the timeout has to be cleared here for
    // this overload to behave like the others.
    request.timeout = std::chrono::milliseconds(0);
    return SendRequest(std::move(client), std::move(request), headers);
}

tasks::Task<WebRequestResponse> WebRequestHandler::PostUrlEncoded(HttpClientPtr client,
                                                                  std::string url,
                                                                  std::string jsonData,
                                                                  HeaderMap headers) {
    // Read and encode first: a document that is not a flat object fails before anything is sent.
    const auto map = json::FromJson<json::Map<std::string, json::LooseText>>(jsonData);
    // The JSON text "null" parses without an error into a null map, so it needs this check of its
    // own; otherwise it would not be told apart from an object with no members.
    if (map.IsNull()) {
        throw json::JsonError("form", "$", "expected an object, found null");
    }
    // The document {"id":7,"q":"a b"} becomes the pairs id/7 and q/"a b", and then the body
    // "id=7&q=a+b".
    std::vector<std::pair<std::string, json::Text>> pairs;
    for (const auto& [key, value] : map.Entries()) {
        pairs.emplace_back(key, value);
    }
    http::HttpRequest request =
        WithBody(http::Method::Post, std::move(url), ToFormUrlEncodedString(pairs), FormType);
    // Only the names are collected for the log, as a header such as Authorization carries a
    // credential in its value.
    std::string names;
    if (headers) {
        for (const http::Header& header : *headers) {
            names += names.empty() ? "" : ", ";
            names += header.name;
        }
    }
    log::Info("Sending request with headers: " + names);
    tasks::Task<WebRequestResponse> send =
        SendRequest(std::move(client), std::move(request), headers);
    co_return co_await send;
}

tasks::Task<WebRequestResponse> WebRequestHandler::Put(HttpClientPtr client, std::string url,
                                                       std::string jsonData, HeaderMap headers) {
    return SendJson(std::move(client), http::Method::Put, std::move(url), std::move(jsonData),
                    headers);
}

// This is not a coroutine: the form is encoded before the call returns, so it needs to live no
// longer than the call, while the headers must last until the request starts.
tasks::Task<WebRequestResponse> WebRequestHandler::Put(HttpClientPtr client, std::string url,
                                                       const Form* form, HeaderMap headers) {
    http::HttpRequest request = MakeRequest(http::Method::Put, std::move(url));
    if (form) {
        request.body = http::EncodeForm(*form);
    }
    // Set for a null form as well, so a request without a body still names the form type.
    request.headers.Set("Content-Type", FormType);
    return SendRequest(std::move(client), std::move(request), headers);
}

tasks::Task<WebRequestResponse> WebRequestHandler::Delete(HttpClientPtr client, std::string url,
                                                          HeaderMap headers) {
    // The false argument drops the server's body even on an error status, so Error is then the
    // only description of what went wrong.
    return SendRequest(std::move(client), MakeRequest(http::Method::Delete, std::move(url)),
                       headers, false);
}

tasks::Task<std::shared_ptr<engine::Texture2D>> WebRequestHandler::GetRemoteTexture(
    HttpClientPtr client, std::string url, int timeoutSeconds) {
    // The URL is copied, not moved, because the failure message at the end still needs it.
    http::HttpRequest request = MakeRequest(http::Method::Get, url);
    // A zero or negative limit becomes 0, the same value MakeRequest uses for requests that run
    // until the transport ends them.
    request.timeout = std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0);
    http::HttpResponse response;
    try {
        tasks::Task<http::HttpResponse> send = client->SendAsync(std::move(request));
        response = co_await send;
    } catch (const http::HttpException& failure) {
        log::Error(std::string("Error while downloading texture: ") + failure.what());
        co_return nullptr;
    }
    std::string error;
    std::shared_ptr<engine::Texture2D> texture;
    // The body is decoded only after a successful status, so an error page is reported by its
    // status and not as a broken picture. Both failures leave the texture null, which is what the
    // check below relies on.
    if (!IsResponseSuccessful(response.statusCode)) {
        error = "HTTP/1.1 " + std::to_string(response.statusCode);
    } else if (!(texture = http::DecodePng(response.body))) {
        error = "the answer is not a PNG picture";
    }
    if (!texture)
        log::Error("Failed to download texture from " + url + ": " + error);
    co_return texture;
}

std::string WebRequestHandler::ToFormUrlEncodedString(
    const std::vector<std::pair<std::string, json::Text>>& map) {
    // Works byte by byte, so a UTF-8 character becomes several escapes: "é" is the bytes C3 A9 and
    // gives "%C3%A9". A literal plus sign becomes "%2B", which keeps it distinct from an encoded
    // space.
    auto encode = [](std::string& out, std::string_view text) {
        for (const char c : text) {
            // Plain char may be signed, which would make bytes above 7F negative; the conversion
            // gives the comparisons and the hex output a value from 0 to 255.
            const auto byte = static_cast<unsigned char>(c);
            const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                              (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' ||
                              c == '!' || c == '*' || c == '(' || c == ')';
            if (keep) {
                out += c;
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                text::AppendHex(out, byte, text::HexCase::Upper);
            }
        }
    };
    std::string out;
    // Pairs keep their order and repeated keys are all written. For example, the pair "a b"/"1"
    // followed by "c"/null gives "a+b=1&c=".
    for (const auto& [key, value] : map) {
        // Each pair adds at least its "=", so the text is empty only before the first pair, even
        // when that pair's key is empty.
        if (!out.empty()) {
            out += '&';
        }
        encode(out, key);
        out += '=';
        if (!value.IsNull()) {
            encode(out, value.Str());
        }
    }
    return out;
}

}  // namespace gorvane::kavrin
