#pragma once
// The HTTP client: requests and file downloads run through libcurl on one worker thread (a curl
// multi loop) and complete on the main thread of the world that created the client.
//
// Create the client on the main thread of a running world and shut it down (or destroy it)
// before that world's scheduler goes: the worker posts every completion and progress report to
// that scheduler. Shutdown cancels whatever is in flight and joins the worker.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Http/Http.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::http {

struct DownloadProgress {
    std::int64_t receivedBytes = 0;
    // -1 while the length is unknown.
    std::int64_t totalBytes = -1;
};

struct DownloadRequest {
    std::string url;
    // Written only when the whole file arrived with a 2xx status: the body goes to a temporary
    // file beside it, which is flushed and renamed into place; on any failure it is removed.
    std::filesystem::path destination;
    Headers headers;
    // The whole download; zero means no limit.
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds connectTimeout{10000};
    // A transfer that receives nothing for this long fails as timed out; zero means no limit.
    std::chrono::milliseconds stallTimeout{30000};
    // A longer body fails the download (-1: no limit).
    std::int64_t maxBytes = -1;
    // Called on the main thread as bytes arrive (reports may be merged).
    std::function<void(DownloadProgress)> onProgress;
    tasks::CancellationToken cancellation;
};

struct DownloadResult {
    long statusCode = 0;
    std::int64_t bytes = 0;
};

class HttpClient {
public:
    struct Options {
        std::string userAgent = "Gorvane";
        long maxRedirects = 5;
    };

    // Throws std::logic_error outside a running world's main thread.
    explicit HttpClient(Options options);
    HttpClient() : HttpClient(Options{}) {}
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Completes on the main thread with the response, whatever its status. Fails with
    // HttpTimeoutException, HttpException (transport, too large, shut down) or, when the
    // request's token is canceled, tasks::OperationCanceledException.
    tasks::Task<HttpResponse> SendAsync(HttpRequest request);

    // Downloads `request.url` into `request.destination`. A status other than 2xx fails with
    // HttpStatusException (the error body is kept in it, the destination is not touched); a
    // connection dropped before the announced length arrived fails with a transport error.
    tasks::Task<DownloadResult> DownloadFileAsync(DownloadRequest request);

    // Cancels everything in flight (those tasks complete canceled at the next frame) and joins the
    // worker. Later requests fail at once. Safe to call twice.
    void Shutdown();
    bool IsShutDown() const;

    // Requests and downloads submitted and not yet finished by the worker.
    std::size_t ActiveCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

}  // namespace gorvane::http
