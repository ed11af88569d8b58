#pragma once
// The wallet client's HTTP layer: each operation builds one request for an absolute URL, applies
// the caller's headers (replacing a header of the same name that the operation set), sends it
// and completes on the main thread with a WebRequestResponse. An error status is not a failure
// here: the response says IsSuccess false and keeps the server's body. Nothing is retried,
// cached or read beyond the status.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Http/Http.h"
#include "Platform/Json/Text.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::http {
class HttpClient;
}

namespace gorvane::kavrin {

class WebRequestResponse {
public:
    WebRequestResponse(json::Text data, json::Text error, bool isSuccess)
        : _data(std::move(data)), _error(std::move(error)), _isSuccess(isSuccess) {}

    // The body as text on success and on failure alike; null for a request without a body
    // receiver (Delete).
    const json::Text& Data() const noexcept { return _data; }
    // The transport's description of the failure; null on success.
    const json::Text& Error() const noexcept { return _error; }
    bool IsSuccess() const noexcept { return _isSuccess; }

private:
    json::Text _data;
    json::Text _error;
    bool _isSuccess;
};

// Headers applied in their order; may be null (no extra headers). Read when the request starts.
using HeaderMap = const http::Headers*;
using Form = std::vector<http::FormField>;
using HttpClientPtr = std::shared_ptr<http::HttpClient>;

class WebRequestHandler {
public:
    static tasks::Task<WebRequestResponse> Get(HttpClientPtr client, std::string url,
                                               HeaderMap headers);
    static tasks::Task<WebRequestResponse> Post(HttpClientPtr client, std::string url,
                                                std::string jsonData, HeaderMap headers);
    static tasks::Task<WebRequestResponse> Post(HttpClientPtr client, std::string url, Form form,
                                                HeaderMap headers);
    // jsonData is a flat JSON object; numbers and booleans are sent as their text. Fails before
    // anything is sent for any other document.
    static tasks::Task<WebRequestResponse> PostUrlEncoded(HttpClientPtr client, std::string url,
                                                          std::string jsonData, HeaderMap headers);
    static tasks::Task<WebRequestResponse> Put(HttpClientPtr client, std::string url,
                                               std::string jsonData, HeaderMap headers);
    // A null form sends no body.
    static tasks::Task<WebRequestResponse> Put(HttpClientPtr client, std::string url,
                                               const Form* form, HeaderMap headers);
    static tasks::Task<WebRequestResponse> Delete(HttpClientPtr client, std::string url,
                                                  HeaderMap headers);

    // The PNG picture at `url` as a texture, or null (logged) when the request fails, takes
    // longer than `timeoutSeconds` or the answer is not a picture.
    static tasks::Task<std::shared_ptr<engine::Texture2D>> GetRemoteTexture(HttpClientPtr client,
                                                                            std::string url,
                                                                            int timeoutSeconds);

    // Applies the headers and sends; `keepBody` false gives a null Data.
    static tasks::Task<WebRequestResponse> SendRequest(HttpClientPtr client,
                                                       http::HttpRequest request, HeaderMap headers,
                                                       bool keepBody = true);

    // key=value pairs joined by "&": letters, digits and "-_.!*()" kept, a space as "+", every
    // other byte as %XX (upper case); a null value leaves the pair ending with "=".
    static std::string ToFormUrlEncodedString(
        const std::vector<std::pair<std::string, json::Text>>& map);

    // The server was reached, the status is below 400 and the answer arrived whole.
    static bool IsResponseSuccessful(long statusCode) noexcept {
        return statusCode > 0 && statusCode < 400;
    }
};

}  // namespace gorvane::kavrin
