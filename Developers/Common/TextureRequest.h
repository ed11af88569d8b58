#pragma once
// Pictures for the developer tools: a GET through the platform's HTTP client whose answer is
// decoded as a PNG picture into an RGBA texture (rows bottom-up, as textures keep them).
#include <memory>
#include <string>

#include "Platform/Engine/Assets.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

struct TextureRequestResult {
    // The request reached no server (refused, timed out, no such host...).
    bool connectionError = false;
    long statusCode = 0;
    // Why there is no texture ("" when there is one).
    std::string error;
    std::shared_ptr<engine::Texture2D> texture;

    bool Succeeded() const { return texture != nullptr; }
};

// Requests `url` with `client` and decodes the answer. An error status or an answer that is not
// a PNG picture gives no texture and its error text; a failed connection is marked as one.
tasks::Task<TextureRequestResult> RequestTextureAsync(std::shared_ptr<http::HttpClient> client,
                                                      std::string url);

}  // namespace gorvane
