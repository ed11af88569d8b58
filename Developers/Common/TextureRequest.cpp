/*
 * Sends one GET and folds its outcome into a single result, stopping at the first obstacle: no
 * client, a failed send, an error status, then a body that does not decode. The parameters are
 * taken by value, so they outlive the wait.
 */
#include "Developers/Common/TextureRequest.h"

#include "Platform/Http/ImageDecode.h"
#include "Platform/Tasks/Try.h"

namespace gorvane {

tasks::Task<TextureRequestResult> RequestTextureAsync(std::shared_ptr<http::HttpClient> client,
                                                      std::string url) {
    TextureRequestResult result;
    if (!client) {
        result.connectionError = true;
        result.error = "no HTTP client";
        co_return result;
    }
    tasks::Task<http::HttpResponse> sending = client->SendAsync(http::HttpRequest::Get(url));
    // Try turns a failed send into an outcome, so callers get it in the result and need no catch
    // for it.
    tasks::Outcome<http::HttpResponse> outcome = co_await tasks::Try(sending);
    if (!outcome) {
        result.connectionError = true;
        result.error = outcome.Message();
        co_return result;
    }
    const http::HttpResponse& response = outcome.Value();
    // Set before the status check, so an error answer keeps its code.
    result.statusCode = response.statusCode;
    if (!response.IsSuccess()) {
        result.error = "HTTP/1.1 " + std::to_string(response.statusCode);
        co_return result;
    }
    result.texture = http::DecodePng(response.body);
    if (!result.texture)
        result.error = "the answer is not a PNG picture";
    co_return result;
}

}  // namespace gorvane
