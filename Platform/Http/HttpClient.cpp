/*
 * Runs HTTP exchanges and file downloads for the main thread on one worker thread that drives a
 * libcurl multi handle. SendAsync and DownloadFileAsync pack the request into a Transfer and queue
 * it under the mutex; Run takes it up, Setup configures its curl handle, the callbacks gather
 * headers and data, and Finish posts an Outcome back to the scheduler, where the task is
 * completed. Cancellation and shutdown set flags and wake the worker. A client needs a running
 * scheduler when it is made, and Shutdown joins the worker before the multi handle is cleaned up.
 */
#include "Platform/Http/HttpClient.h"

// libcurl is loaded when the first HTTP client is made, not with the executable: a run that never
// reaches the network does not load it and the many libraries it needs. Its calls below go
// through the table `g_curl`, filled from the loaded library.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::http {
namespace {

// decltype takes each signature from the curl headers without using the function, so the table
// needs no link against libcurl and calls through it are still checked against the real
// prototypes.
struct CurlApi {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
};
CurlApi g_curl;

std::once_flag g_curlInit;
std::string g_curlFailure;

// The library is loaded once per process. A failure is stored rather than thrown inside call_once,
// which would run the loader again at the next call; later callers get the same runtime_error. The
// library stays open because g_curl points into it.
void EnsureCurl() {
    std::call_once(g_curlInit, [] {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            g_curlFailure = std::string("libcurl could not be loaded: ") + (why ? why : "");
            return;
        }
        bool complete = true;
        auto load = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            complete = complete && function;
        };
        load(g_curl.global_init, "curl_global_init");
        load(g_curl.easy_init, "curl_easy_init");
        load(g_curl.easy_cleanup, "curl_easy_cleanup");
        load(g_curl.easy_setopt, "curl_easy_setopt");
        load(g_curl.easy_getinfo, "curl_easy_getinfo");
        load(g_curl.easy_strerror, "curl_easy_strerror");
        load(g_curl.slist_append, "curl_slist_append");
        load(g_curl.slist_free_all, "curl_slist_free_all");
        load(g_curl.multi_init, "curl_multi_init");
        load(g_curl.multi_cleanup, "curl_multi_cleanup");
        load(g_curl.multi_add_handle, "curl_multi_add_handle");
        load(g_curl.multi_remove_handle, "curl_multi_remove_handle");
        load(g_curl.multi_perform, "curl_multi_perform");
        load(g_curl.multi_poll, "curl_multi_poll");
        load(g_curl.multi_wakeup, "curl_multi_wakeup");
        load(g_curl.multi_info_read, "curl_multi_info_read");
        if (!complete) {
            g_curlFailure = "libcurl lacks a function the HTTP client calls";
            return;
        }
        // Kept inside call_once so that two clients made at the same time cannot both run it. It
        // has to come before the first easy or multi handle.
        g_curl.global_init(CURL_GLOBAL_DEFAULT);
    });
    if (!g_curlFailure.empty())
        throw std::runtime_error(g_curlFailure);
}

constexpr std::size_t kMaxErrorBody = 64u << 10;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// What the worker hands back to the main thread.
struct Outcome {
    // When this is set the exchange failed and the other members do not count; otherwise a request
    // uses response and a download uses download.
    std::exception_ptr error;
    HttpResponse response;
    DownloadResult download;
};

// The parts of a transfer that belong to the main thread. The worker only carries the pointer and
// gives it back inside the posted completion, so this is created and destroyed on the main thread.
struct MainSide {
    tasks::CancellationRegistration registration;
    std::function<void(Outcome&)> complete;
    std::function<void(DownloadProgress)> onProgress;
};

// The latest progress, written by the worker and read on the main thread. pending is true while a
// report waits in the scheduler, so a fast download does not queue one for each chunk. A total of
// -1 means unknown.
struct ProgressSlot {
    std::atomic<std::int64_t> now{0};
    std::atomic<std::int64_t> total{-1};
    std::atomic<bool> pending{false};
};

}  // namespace

// One exchange with all it needs. The caller's side fills it, and from Submit on it belongs to the
// worker. It must not change its address, hence the unique_ptr: libcurl keeps pointers to the
// object, its error buffer and its body.
struct Transfer {
    HttpClient::Impl* impl = nullptr;
    bool isDownload = false;
    Method method = Method::Get;
    std::string url;
    Headers headers;
    std::string body;
    // The limits are long because curl_easy_setopt is variadic and reads a long for these options.
    // Zero means no overall limit, libcurl's own default for connecting, and no stall check.
    long timeoutMs = 0;
    long connectTimeoutMs = 0;
    long stallTimeoutMs = 0;
    bool followRedirects = true;
    std::size_t maxResponseBytes = 0;
    // A negative value means no limit.
    std::int64_t maxBytes = -1;
    std::filesystem::path destination;
    std::filesystem::path temporary;
    int fd = -1;

    // Shared with the token's callback, which may fire after this object is gone.
    std::shared_ptr<std::atomic<bool>> canceled;
    std::shared_ptr<MainSide> main;
    std::shared_ptr<ProgressSlot> progress;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    std::int64_t written = 0;
    // This flag and fileError tell why a callback stopped the transfer. libcurl reports just a
    // write error then, so Finish looks at them before the code.
    bool tooLarge = false;
    bool fileError = false;
    std::string fileErrorText;
    std::string errorBody;

    ~Transfer() {
        // The easy handle goes first, since it still refers to the header list and the error
        // buffer.
        if (easy)
            g_curl.easy_cleanup(easy);
        if (headerList)
            g_curl.slist_free_all(headerList);
        if (fd >= 0)
            ::close(fd);
    }
};

struct HttpClient::Impl {
    tasks::SchedulerHandle scheduler;
    Options options;

    std::mutex mutex;
    CURLM* multi = nullptr;  // guarded by mutex for wake-ups; the worker uses it freely
    std::vector<std::unique_ptr<Transfer>> queue;
    bool stopping = false;
    bool shutDown = false;
    std::atomic<std::size_t> active{0};
    std::thread worker;

    // The mutex keeps Shutdown from cleaning up the handle during the call; afterwards multi is
    // null and there is nothing to wake.
    void Wake() {
        std::lock_guard lock(mutex);
        if (multi)
            g_curl.multi_wakeup(multi);
    }

    void Submit(std::unique_ptr<Transfer> transfer) {
        // Counted before the worker can see the transfer, so the decrement in Finish cannot come
        // first and wrap the unsigned count.
        ++active;
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(transfer));
            // A wakeup sent while the worker is not polling makes its next poll return at once, so
            // a transfer queued between its look at the queue and the poll is not left waiting.
            if (multi)
                g_curl.multi_wakeup(multi);
        }
    }

    // A client outliving its world drops the work (the world's frames are gone).
    void Post(std::function<void()> work) { scheduler.Post(std::move(work)); }

    bool Setup(Transfer& t);
    void Finish(std::unique_ptr<Transfer> t, CURLcode code);
    void Run();
};

namespace {

// libcurl calls this once for each header line, status lines included. Returning the full length
// means go on, so a line without a colon is passed over and does not fail the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response begins (a redirect or an interim answer): keep only the last one's.
        t->response.headers.clear();
        return length;
    }
    line = Trim(line);
    if (line.empty())
        return length;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    t->response.headers.Add(std::string(Trim(line.substr(0, colon))),
                            std::string(Trim(line.substr(colon + 1))));
    return length;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (!t->isDownload) {
        // Checked before appending, so the body does not grow past the limit; exactly
        // maxResponseBytes still passes. Returning 0 for a chunk makes libcurl end the transfer.
        if (t->response.body.size() + length > t->maxResponseBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->response.body.append(data, length);
        return length;
    }
    long status = 0;
    g_curl.easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        // An error page: keep (the start of) it for the failure, never in the file.
        const std::size_t room = kMaxErrorBody - std::min(kMaxErrorBody, t->errorBody.size());
        // With 65000 bytes kept, room is 65536 - 65000 = 536, so a chunk of 1000 adds 536. The
        // full length is returned all the same, which lets the transfer run to its end and Finish
        // report the status.
        t->errorBody.append(data, std::min(room, length));
        return length;
    }
    if (t->maxBytes >= 0 && t->written + static_cast<std::int64_t>(length) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from done; a call interrupted by a
    // signal is repeated.
    while (done < length) {
        const ssize_t n = ::write(t->fd, data + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            t->fileError = true;
            t->fileErrorText = std::strerror(errno);
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    t->written += static_cast<std::int64_t>(length);
    if (t->progress) {
        curl_off_t total = -1;
        g_curl.easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        t->progress->now = t->written;
        t->progress->total = total > 0 ? static_cast<std::int64_t>(total) : -1;
        // exchange returns the old value, so a report is posted only when none is waiting. The
        // lambda holds the slot and the main side, not the Transfer, which may be gone when it
        // runs.
        if (!t->progress->pending.exchange(true)) {
            t->impl->Post([slot = t->progress, main = t->main] {
                // Cleared before the counts are read: a chunk stored after the read then finds
                // pending false and posts a new report. In the other order that update could go
                // unreported.
                slot->pending = false;
                if (main->onProgress)
                    main->onProgress({slot->now.load(), slot->total.load()});
            });
        }
    }
    return length;
}

// libcurl calls this while it works on the transfer; a non-zero result makes it abort with
// CURLE_ABORTED_BY_CALLBACK, so a cancellation can take effect inside multi_perform.
int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->canceled->load() ? 1 : 0;
}

}  // namespace

// Runs on the worker. It returns false with easy still null, either with fileError set or because
// no handle could be made; Finish tells the two apart and removes a temporary file that was
// already created.
bool HttpClient::Impl::Setup(Transfer& t) {
    if (t.isDownload) {
        std::error_code ec;
        const auto folder = t.destination.parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, ec);
        // For "data/a.zip" the pattern is "data/.a.zip.part-XXXXXX". The same folder keeps the
        // later rename within one file system. mkostemp writes the chosen name over the X's, hence
        // the writable copy with its own null byte.
        std::string pattern =
            (folder / ("." + t.destination.filename().string() + ".part-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        t.fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (t.fd < 0) {
            t.fileError = true;
            t.fileErrorText = std::strerror(errno);
            return false;
        }
        t.temporary = name.data();
    }
    t.easy = g_curl.easy_init();
    if (!t.easy)
        return false;
    CURL* e = t.easy;
    g_curl.easy_setopt(e, CURLOPT_URL, t.url.c_str());
    g_curl.easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Keeps libcurl from using signals for its timeouts, as it runs in one thread among others.
    g_curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    g_curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes as the first URL, so an answer cannot lead to a
    // file: or ftp: address.
    g_curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    g_curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.followRedirects ? 1L : 0L);
    g_curl.easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Loopback hosts are reached directly even when the environment names a proxy.
    g_curl.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    g_curl.easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
    g_curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    g_curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeoutMs);
    g_curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    if (t.stallTimeoutMs > 0) {
        // Ends the transfer when it stays under 1 byte a second for the given time, which arrives
        // as CURLE_OPERATION_TIMEDOUT. The time is in whole seconds: 2500 ms becomes 2, and 400 ms
        // becomes 1 because 0 would switch the check off.
        g_curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        g_curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, t.stallTimeoutMs / 1000));
    }
    g_curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    g_curl.easy_setopt(e, CURLOPT_HEADERDATA, &t);
    g_curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
    g_curl.easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Without this libcurl does not call the transfer-info callback, which is off by default.
    g_curl.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    g_curl.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    g_curl.easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    switch (t.method) {
        case Method::Get:
            g_curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case Method::Post:
            g_curl.easy_setopt(e, CURLOPT_POST, 1L);
            break;
        case Method::Put:
        case Method::Delete:
            g_curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, MethodName(t.method).data());
            break;
    }
    // An empty Post or Put still sets the fields, giving a body of length 0; a Post without them
    // would make libcurl ask its read callback for data. libcurl does not copy the body, so t.body
    // must stay unchanged while the handle lives. The explicit size lets it hold null bytes.
    if (t.method != Method::Get && (t.method != Method::Delete || !t.body.empty())) {
        g_curl.easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
        g_curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    }
    bool hasExpect = false;
    for (const auto& h : t.headers) {
        // libcurl takes "Name:" as an order to leave the header out; "Name;" sends it with an
        // empty value.
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        t.headerList = g_curl.slist_append(t.headerList, line.c_str());
        if (h.name.size() == 6 && strncasecmp(h.name.c_str(), "Expect", 6) == 0)
            hasExpect = true;
    }
    // No "100-continue" round trip for larger bodies.
    if (!hasExpect)
        t.headerList = g_curl.slist_append(t.headerList, "Expect:");
    g_curl.easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    return true;
}

// Ends a transfer on the worker, whatever its result. The easy handle must be off the multi handle
// by now, or never added, because the Transfer is destroyed here and cleans it up.
void HttpClient::Impl::Finish(std::unique_ptr<Transfer> t, CURLcode code) {
    auto outcome = std::make_shared<Outcome>();
    long status = 0;
    if (t->easy) {
        g_curl.easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        g_curl.easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
        t->response.url = effective ? effective : t->url;
    } else {
        t->response.url = t->url;
    }
    t->response.statusCode = status;
    const std::string what = fmt::format("HTTP {} {}", MethodName(t->method), RedactUrl(t->url));

    try {
        // The order matters: a canceled transfer counts as canceled even if its data arrived, and
        // the callback flags and the missing handle come before code, which would name just a
        // general write or init error for them.
        if (t->canceled->load() || code == CURLE_ABORTED_BY_CALLBACK) {
            throw tasks::OperationCanceledException();
        } else if (t->tooLarge) {
            throw HttpException(HttpErrorKind::TooLarge,
                                what + " failed: the answer is longer than allowed");
        } else if (t->fileError) {
            throw HttpException(HttpErrorKind::File,
                                fmt::format("{} failed: cannot write {}: {}", what,
                                            t->destination.string(), t->fileErrorText));
        } else if (!t->easy) {
            throw HttpException(HttpErrorKind::Transport, what + " failed: no curl handle");
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            throw HttpTimeoutException(what + " timed out");
        } else if (code != CURLE_OK) {
            throw HttpException(
                HttpErrorKind::Transport,
                fmt::format("{} failed: {}", what,
                            t->errorBuffer[0] ? t->errorBuffer : g_curl.easy_strerror(code)));
        } else if (t->isDownload && (status < 200 || status >= 300)) {
            // Only downloads fail on the status here; a plain request hands an error answer to its
            // caller, who may call EnsureSuccess.
            throw HttpStatusException(status, std::move(t->errorBody),
                                      fmt::format("{} answered {}", what, status));
        }
        if (t->isDownload) {
            if (::fsync(t->fd) != 0 || ::close(t->fd) != 0) {
                t->fd = -1;
                throw HttpException(HttpErrorKind::File,
                                    fmt::format("{} failed: cannot write {}: {}", what,
                                                t->destination.string(), std::strerror(errno)));
            }
            t->fd = -1;
            std::error_code ec;
            // The target gets its name only once the data is complete and flushed, so a failure
            // before this leaves an earlier file there untouched.
            std::filesystem::rename(t->temporary, t->destination, ec);
            if (ec)
                throw HttpException(HttpErrorKind::File,
                                    fmt::format("{} failed: cannot write {}: {}", what,
                                                t->destination.string(), ec.message()));
            t->temporary.clear();
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    if (t->fd >= 0) {
        ::close(t->fd);
        t->fd = -1;
    }
    // The name is still set after any failure since the file was created, so the partial file is
    // removed.
    if (!t->temporary.empty())
        ::unlink(t->temporary.c_str());

    outcome->response = std::move(t->response);
    outcome->download = {status, t->written};
    // Moved out before the Transfer is destroyed, so that the main side travels with the posted
    // work and is not released on the worker.
    std::shared_ptr<MainSide> main = std::move(t->main);
    std::shared_ptr<ProgressSlot> progress = std::move(t->progress);
    t.reset();
    // The count drops before the completion runs, so ActiveCount can be 0 while a task is still
    // about to complete.
    --active;
    Post([main = std::move(main), progress = std::move(progress), outcome] {
        // Disposed first, so that a token canceled from here on no longer reaches this finished
        // transfer.
        main->registration.Dispose();
        // One last report, so the callback has seen the final size before the task completes. A
        // failed or empty download gets none.
        if (!outcome->error && progress && main->onProgress && progress->now.load() > 0)
            main->onProgress({progress->now.load(), progress->total.load()});
        main->complete(*outcome);
    });
}

// The worker's loop: take the queue, start new transfers, abort canceled ones, let libcurl work,
// collect results, then sleep. running belongs to this thread alone, so only the queue and the
// stop flag need the mutex.
void HttpClient::Impl::Run() {
    std::vector<std::unique_ptr<Transfer>> running;
    auto take = [&](CURL* easy) -> std::unique_ptr<Transfer> {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if ((*it)->easy == easy) {
                auto t = std::move(*it);
                running.erase(it);
                return t;
            }
        }
        return nullptr;
    };
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            incoming.swap(queue);
            stop = stopping;
        }
        if (stop) {
            // Transfers cut off by shutdown, started or not, end with OperationCanceledException.
            // A running one leaves the multi handle first, as libcurl requires before the cleanup
            // that Finish brings about.
            for (auto& t : running) {
                g_curl.multi_remove_handle(multi, t->easy);
                t->canceled->store(true);
                Finish(std::move(t), CURLE_ABORTED_BY_CALLBACK);
            }
            for (auto& t : incoming) {
                t->canceled->store(true);
                Finish(std::move(t), CURLE_ABORTED_BY_CALLBACK);
            }
            return;
        }
        for (auto& t : incoming) {
            // Canceled while it was queued: it ends before Setup creates a file or a handle.
            if (t->canceled->load()) {
                Finish(std::move(t), CURLE_ABORTED_BY_CALLBACK);
            } else if (!Setup(*t)) {
                Finish(std::move(t), CURLE_FAILED_INIT);
            } else if (g_curl.multi_add_handle(multi, t->easy) != CURLM_OK) {
                Finish(std::move(t), CURLE_FAILED_INIT);
            } else {
                running.push_back(std::move(t));
            }
        }
        // Cancellations requested since the last turn.
        for (std::size_t i = 0; i < running.size();) {
            if (running[i]->canceled->load()) {
                auto t = std::move(running[i]);
                // The index stays, as the next transfer has moved into this place.
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                g_curl.multi_remove_handle(multi, t->easy);
                Finish(std::move(t), CURLE_ABORTED_BY_CALLBACK);
            } else {
                ++i;
            }
        }
        int stillRunning = 0;
        g_curl.multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = g_curl.multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // Both values are copied first, because removing the handle makes msg invalid.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            g_curl.multi_remove_handle(multi, easy);
            if (auto t = take(easy))
                Finish(std::move(t), result);
        }
        // Sleeps until there is network activity, a libcurl timer runs out or a wakeup arrives,
        // but at most 500 ms.
        g_curl.multi_poll(multi, nullptr, 0, 500, nullptr);
    }
}

HttpClient::HttpClient(Options options) : _impl(std::make_shared<Impl>()) {
    tasks::Scheduler* scheduler = tasks::Scheduler::Current();
    if (!scheduler || !scheduler->IsMainThread())
        throw std::logic_error("An HTTP client is created on the main thread of a running world");
    EnsureCurl();
    _impl->scheduler = scheduler->Handle();
    _impl->options = std::move(options);
    _impl->multi = g_curl.multi_init();
    if (!_impl->multi)
        throw std::runtime_error("curl_multi_init failed");
    // The thread gets a plain pointer, which holds because Shutdown joins it before the client
    // lets go of Impl. multi is set before the thread starts, so Run reads it without the lock.
    _impl->worker = std::thread([impl = _impl.get()] { impl->Run(); });
}

HttpClient::~HttpClient() {
    Shutdown();
}

void HttpClient::Shutdown() {
    {
        std::lock_guard lock(_impl->mutex);
        // A repeated call, such as the destructor's after an explicit Shutdown, ends here.
        if (_impl->shutDown)
            return;
        _impl->shutDown = true;
        _impl->stopping = true;
        g_curl.multi_wakeup(_impl->multi);
    }
    // Joined without the mutex, which Run takes at each turn; holding it would block both threads
    // for good.
    if (_impl->worker.joinable())
        _impl->worker.join();
    std::lock_guard lock(_impl->mutex);
    g_curl.multi_cleanup(_impl->multi);
    // A cancellation callback that comes later finds null in Wake and leaves the handle alone.
    _impl->multi = nullptr;
}

bool HttpClient::IsShutDown() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->shutDown;
}

std::size_t HttpClient::ActiveCount() const {
    return _impl->active.load();
}

namespace {

// Registers the cancellation of `token` on the main thread: it flags the transfer and wakes the
// worker, which aborts it.
void WatchCancellation(const std::shared_ptr<HttpClient::Impl>& impl, MainSide& main,
                       const tasks::CancellationToken& token,
                       const std::shared_ptr<std::atomic<bool>>& canceled) {
    if (!token.CanBeCanceled())
        return;
    // Weak, because the token may outlive the client and should not keep Impl alive. The flag is
    // shared, so setting it works either way.
    std::weak_ptr<HttpClient::Impl> weak = impl;
    main.registration = token.Register([weak, canceled] {
        canceled->store(true);
        if (auto strong = weak.lock())
            strong->Wake();
    });
}

}  // namespace

tasks::Task<HttpResponse> HttpClient::SendAsync(HttpRequest request) {
    // The caller gets a failed task rather than an exception from the call itself; with the worker
    // gone, a queued transfer would not be finished.
    if (IsShutDown())
        return tasks::Task<HttpResponse>::FromException(std::make_exception_ptr(
            HttpException(HttpErrorKind::Shutdown,
                          fmt::format("HTTP {} {} failed: the client is shut down",
                                      MethodName(request.method), RedactUrl(request.url)))));
    tasks::CompletionSource<HttpResponse> source;
    auto t = std::make_unique<Transfer>();
    t->impl = _impl.get();
    t->method = request.method;
    t->url = std::move(request.url);
    t->headers = std::move(request.headers);
    t->body = std::move(request.body);
    t->timeoutMs = static_cast<long>(request.timeout.count());
    t->connectTimeoutMs = static_cast<long>(request.connectTimeout.count());
    t->followRedirects = request.followRedirects;
    t->maxResponseBytes = request.maxResponseBytes;
    t->canceled = std::make_shared<std::atomic<bool>>(false);
    t->main = std::make_shared<MainSide>();
    t->main->complete = [source](Outcome& outcome) mutable {
        if (outcome.error)
            source.TrySetException(outcome.error);
        else
            source.TrySetResult(std::move(outcome.response));
    };
    // Registered before Submit, which gives the Transfer away. If the token is canceled in
    // between, the flag is already set when Run picks the transfer up.
    WatchCancellation(_impl, *t->main, request.cancellation, t->canceled);
    _impl->Submit(std::move(t));
    return source.GetTask();
}

tasks::Task<DownloadResult> HttpClient::DownloadFileAsync(DownloadRequest request) {
    if (IsShutDown())
        return tasks::Task<DownloadResult>::FromException(std::make_exception_ptr(HttpException(
            HttpErrorKind::Shutdown,
            fmt::format("HTTP GET {} failed: the client is shut down", RedactUrl(request.url)))));
    tasks::CompletionSource<DownloadResult> source;
    auto t = std::make_unique<Transfer>();
    t->impl = _impl.get();
    t->isDownload = true;
    t->method = Method::Get;
    t->url = std::move(request.url);
    t->headers = std::move(request.headers);
    t->destination = std::move(request.destination);
    t->timeoutMs = static_cast<long>(request.timeout.count());
    t->connectTimeoutMs = static_cast<long>(request.connectTimeout.count());
    t->stallTimeoutMs = static_cast<long>(request.stallTimeout.count());
    t->maxBytes = request.maxBytes;
    t->canceled = std::make_shared<std::atomic<bool>>(false);
    t->main = std::make_shared<MainSide>();
    // Without a callback there is no slot, and OnWrite and Finish skip the progress work
    // altogether.
    if (request.onProgress) {
        t->progress = std::make_shared<ProgressSlot>();
        t->main->onProgress = std::move(request.onProgress);
    }
    t->main->complete = [source](Outcome& outcome) mutable {
        if (outcome.error)
            source.TrySetException(outcome.error);
        else
            source.TrySetResult(outcome.download);
    };
    WatchCancellation(_impl, *t->main, request.cancellation, t->canceled);
    _impl->Submit(std::move(t));
    return source.GetTask();
}

}  // namespace gorvane::http
