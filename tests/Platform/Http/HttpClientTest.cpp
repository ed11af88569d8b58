/*
 * Runs the HTTP client against a loopback server whose routes each test scripts for itself:
 * statuses, headers, delays, chunks and dropped connections. A test sets its route, starts a
 * request, runs the main loop until the task completes, and then looks at the result or the
 * exception. Handlers run on a different thread from the test, so what they record needs a mutex
 * or an atomic. Download tests also inspect the folder on disk, and the last test covers the URL,
 * form and header helpers without any server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Platform/Http/HttpClient.h"
#include "Platform/Http/LoopbackServer.h"
#include "Platform/Http/OpenUrl.h"
#include "Platform/Tasks/Awaitables.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::http {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackWorldTest;

class HttpClientTest : public LoopbackWorldTest {
protected:
    // The process id and test name keep folders apart when several tests run at once. What an
    // earlier run left under that name is deleted first, so a second call within one test would
    // empty the folder it already had.
    std::filesystem::path TempFolder() {
        auto folder = std::filesystem::temp_directory_path() /
                      ("gorvane-http-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        _folders.push_back(folder);
        return folder;
    }
    // Cleaning up here rather than at the end of a test removes the folders even when an assertion
    // ends the test early.
    ~HttpClientTest() override {
        for (auto& f : _folders)
            std::filesystem::remove_all(f);
    }

private:
    std::vector<std::filesystem::path> _folders;
};

// Counts the direct entries only, subfolders included as one each. A folder that does not exist
// makes the iterator throw.
std::size_t FileCount(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST_F(HttpClientTest, ErrorStatusesKeepStatusHeadersAndBody) {
    struct Case {
        int status;
        std::string body;
    };
    for (const Case& c :
         {Case{404, "no such thing"}, Case{500, "{\"error\":\"boom\"}"}, Case{200, "fine"}}) {
        // Each pass sets the same path again and relies on the new handler taking the place of the
        // old one. The case is captured by copy because the server keeps the handler after the
        // pass ends.
        server.Route("/status", [c](const LoopbackRequest&, LoopbackResponse& response) {
            response = LoopbackResponse::Text(c.status, c.body, "application/json");
            response.headers.Add("X-Trace", "abc");
        });
        const HttpResponse response =
            AwaitReal(client->SendAsync(HttpRequest::Get(Url("/status"))));
        SCOPED_TRACE(c.status);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
        // Sent as "X-Trace" and looked up as "x-trace": header names are found whatever their
        // letter case.
        EXPECT_EQ(response.headers.Get("x-trace"), "abc");
        EXPECT_EQ(response.IsSuccess(), c.status == 200);
        // An error status arrives as an ordinary response, and the task does not fail. Only
        // EnsureSuccess turns it into an exception, which must still carry the status and body.
        if (c.status != 200) {
            try {
                response.EnsureSuccess();
                ADD_FAILURE() << "EnsureSuccess did not throw";
            } catch (const HttpStatusException& e) {
                EXPECT_EQ(e.statusCode(), c.status);
                EXPECT_EQ(e.body(), c.body);
            }
        }
    }
}

TEST_F(HttpClientTest, HeadersTravelInOrderBothWays) {
    std::mutex mutex;
    std::vector<Header> seen;
    server.Route("/headers", [&](const LoopbackRequest& request, LoopbackResponse& response) {
        {
            // The handler runs on the server's thread while the vector belongs to the test, which
            // takes the same lock before reading it.
            std::lock_guard lock(mutex);
            for (const auto& h : request.headers)
                if (h.name.starts_with("X-"))
                    seen.push_back(h);
        }
        response.headers.Add("X-Zulu", "1");
        response.headers.Add("X-Alpha", "2");
        response.headers.Add("X-Zulu", "3");
    });
    auto request = HttpRequest::Get(Url("/headers"));
    request.WithHeader("X-Second", "b").WithHeader("X-First", "a").WithHeader("X-Second", "c");
    const HttpResponse response = AwaitReal(client->SendAsync(std::move(request)));

    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<Header>{{"X-Second", "b"}, {"X-First", "a"}, {"X-Second", "c"}}));
    std::vector<Header> mine;
    // Keeping only the X- names means that headers added by the client or the server do not
    // disturb the comparison.
    for (const auto& h : response.headers)
        if (h.name.starts_with("X-"))
            mine.push_back(h);
    EXPECT_EQ(mine, (std::vector<Header>{{"X-Zulu", "1"}, {"X-Alpha", "2"}, {"X-Zulu", "3"}}));
    // Repeated headers stay separate entries; their values are neither joined nor replaced by the
    // last one.
    EXPECT_EQ(response.headers.GetAll("x-zulu"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(HttpClientTest, MethodsAndBodiesReachTheServer) {
    // Answers with method, content type, body and query joined by bars, so one string shows all
    // that arrived. A GET without type or body gives "GET|||a=1&b=two".
    server.Route("/echo", [](const LoopbackRequest& request, LoopbackResponse& response) {
        response = LoopbackResponse::Text(
            200, request.method + "|" + request.headers.Get("Content-Type").value_or("") + "|" +
                     request.body + "|" + request.query);
    });
    struct Case {
        HttpRequest request;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({HttpRequest::Get(Url("/echo?a=1&b=two")), "GET|||a=1&b=two"});
    // A space is sent as %20 and not as a plus sign. The & and = inside a value become %26 and
    // %3D, otherwise the server would see extra fields.
    cases.push_back({HttpRequest::PostForm(Url("/echo"), {{"grant type", "code"}, {"x", "a&b=c"}}),
                     "POST|application/x-www-form-urlencoded|grant%20type=code&x=a%26b%3Dc|"});
    cases.push_back({HttpRequest::Put(Url("/echo"), "{\"k\":1}", "application/json"),
                     "PUT|application/json|{\"k\":1}|"});
    cases.push_back({HttpRequest::Delete(Url("/echo")), "DELETE|||"});
    cases.push_back({HttpRequest::Post(Url("/echo"), std::string(5000, 'x'), "text/plain"),
                     "POST|text/plain|" + std::string(5000, 'x') + "|"});
    for (auto& c : cases) {
        const HttpResponse response = AwaitReal(client->SendAsync(c.request));
        EXPECT_EQ(response.body, c.expected);
    }
}

TEST_F(HttpClientTest, CompletesOnTheMainThread) {
    // Written on the server's thread and read on the test's, hence the atomic.
    std::atomic<std::thread::id> handlerThread;
    server.Route("/", [&](const LoopbackRequest&, LoopbackResponse& response) {
        handlerThread = std::this_thread::get_id();
        response = LoopbackResponse::Text(200, "hi");
    });
    struct Probe {
        // The client and URL are parameters, so the coroutine keeps its own copies while
        // suspended; captures of a lambda would end with the lambda object. The id is taken after
        // the wait and therefore names the thread that resumed it.
        static tasks::Task<std::thread::id> Run(HttpClient* client, std::string url) {
            co_await client->SendAsync(HttpRequest::Get(std::move(url)));
            co_return std::this_thread::get_id();
        }
    };
    const auto resumedOn = AwaitReal(Probe::Run(client.get(), Url("/")));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    // Shows that the request really crossed threads; without this, the check above would also pass
    // if everything ran on one thread.
    EXPECT_NE(handlerThread.load(), std::this_thread::get_id());
}

TEST_F(HttpClientTest, TimeoutFailsWithATimeoutError) {
    server.Route("/slow", [](const LoopbackRequest&, LoopbackResponse& response) {
        response = LoopbackResponse::Text(200, "late");
        response.delay = 3000ms;  // cut short when the server stops
    });
    // The query holds a recognisable word so that the end of the test can check that the error
    // text does not repeat it.
    auto request = HttpRequest::Get(Url("/slow?token=secret"));
    request.timeout = 150ms;
    const auto started = std::chrono::steady_clock::now();
    auto task = client->SendAsync(std::move(request));
    // The 2000 ms limit lies between the 150 ms timeout and the 3000 ms delay, so a task that
    // completes in time cannot have received the late answer.
    ASSERT_TRUE(RunRealUntil([&] { return task.IsCompleted(); }, 2000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
    try {
        task.Result();
        FAIL() << "no timeout";
    } catch (const HttpTimeoutException& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Timeout);
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

TEST_F(HttpClientTest, CancellationAndShutdownEndRequestsAsCanceled) {
    server.Route("/slow", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.delay = 3000ms;
    });
    tasks::CancellationTokenSource cancel;
    auto request = HttpRequest::Get(Url("/slow"));
    request.cancellation = cancel.Token();
    auto canceled = client->SendAsync(request);
    auto other = client->SendAsync(HttpRequest::Get(Url("/slow")));
    // Waits until both requests have reached the server, so that the cancellation meets a running
    // request and not one still to be sent.
    ASSERT_TRUE(RunRealUntil([&] { return server.RequestCount("/slow") == 2; }));
    cancel.Cancel();
    ASSERT_TRUE(RunRealUntil([&] { return canceled.IsCompleted(); }, 2000ms));
    EXPECT_TRUE(canceled.IsCanceled());
    // Only the first request was given the token, so the second must go on until the shutdown.
    EXPECT_FALSE(other.IsCompleted());

    client->Shutdown();
    // No request is active as soon as Shutdown returns, yet the waiting task may need the main
    // loop to run before it shows as complete.
    EXPECT_EQ(client->ActiveCount(), 0u);
    ASSERT_TRUE(RunRealUntil([&] { return other.IsCompleted(); }, 1000ms));
    EXPECT_TRUE(other.IsCanceled());
    auto late = client->SendAsync(HttpRequest::Get(Url("/slow")));
    // After a shutdown the returned task has already failed, so the loop need not run. It counts
    // as faulted and not canceled, because the request never started.
    ASSERT_TRUE(late.IsFaulted());
    EXPECT_THROW(late.Result(), HttpException);
}

TEST_F(HttpClientTest, RefusedConnectionIsATransportError) {
    // Starting and stopping a server yields an address whose port has just lost its listener. The
    // URL is read before the stop, while the server still has its address.
    LoopbackServer closed;
    closed.Start();
    const std::string url = closed.BaseUrl() + "/x";
    closed.Stop();
    auto task = client->SendAsync(HttpRequest::Get(url));
    ASSERT_TRUE(RunRealUntil([&] { return task.IsCompleted(); }));
    try {
        task.Result();
        FAIL() << "no failure";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Transport);
    }
}

TEST_F(HttpClientTest, DownloadReportsProgressOnTheMainThreadAndWritesTheWholeFile) {
    std::string payload(200000, '\0');
    // The pattern repeats every 251 bytes, which does not divide the chunk size of 50000 evenly
    // (the remainder is 51). A lost or swapped chunk therefore changes the content and fails the
    // final comparison.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 % 251);
    server.Route("/file.bin", [payload](const LoopbackRequest&, LoopbackResponse& response) {
        response.body = payload;
        // Makes four chunks of the 200000 bytes with a pause between them, which leaves time for
        // progress reports before the end.
        response.chunkSize = 50000;
        response.chunkDelay = 30ms;
    });
    const auto folder = TempFolder();
    std::vector<DownloadProgress> reports;
    bool allOnMain = true;
    DownloadRequest request;
    request.url = Url("/file.bin");
    // The "sub" folder does not exist yet; the download has to create it.
    request.destination = folder / "sub" / "file.bin";
    // The callback refers to locals of the test, which is sound because the test waits for the
    // download to finish before leaving.
    request.onProgress = [&](DownloadProgress p) {
        allOnMain = allOnMain && world().scheduler().IsMainThread();
        reports.push_back(p);
    };
    const DownloadResult result = AwaitReal(client->DownloadFileAsync(std::move(request)));
    EXPECT_EQ(result.statusCode, 200);
    EXPECT_EQ(result.bytes, static_cast<std::int64_t>(payload.size()));
    EXPECT_TRUE(allOnMain);
    ASSERT_GE(reports.size(), 2u);
    // Equal neighbours are allowed, since two reports may come without new bytes between them;
    // only a step backwards is wrong.
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].receivedBytes, reports[i].receivedBytes);
    EXPECT_LT(reports.front().receivedBytes, static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(reports.back().receivedBytes, static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(reports.back().totalBytes, static_cast<std::int64_t>(payload.size()));
    std::ifstream in(folder / "sub" / "file.bin", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, payload);
    EXPECT_EQ(FileCount(folder / "sub"), 1u);  // no temporary left beside it
}

TEST_F(HttpClientTest, FailedDownloadsLeaveNothingBehind) {
    const std::string payload(100000, 'p');
    server.Route("/dropped", [payload](const LoopbackRequest&, LoopbackResponse& response) {
        response.body = payload;
        // Closes the connection after 50000 of the 100000 bytes, so a partial download exists when
        // the failure comes.
        response.dropAfter = payload.size() / 2;
    });
    server.Route("/missing", [](const LoopbackRequest&, LoopbackResponse& response) {
        response = LoopbackResponse::Text(404, "gone");
    });
    server.Route("/big", [payload](const LoopbackRequest&, LoopbackResponse& response) {
        response.body = payload;
    });
    struct Case {
        std::string path;
        HttpErrorKind kind;
        // Compared only for the status failure; the zero in the other cases is a filler.
        long status;
    };
    const auto folder = TempFolder();
    for (const Case& c :
         {Case{"/dropped", HttpErrorKind::Transport, 0},
          Case{"/missing", HttpErrorKind::Status, 404}, Case{"/big", HttpErrorKind::TooLarge, 0}}) {
        SCOPED_TRACE(c.path);
        DownloadRequest request;
        request.url = Url(c.path);
        request.destination = folder / "out.bin";
        request.maxBytes = 50000;
        // The body is larger than the 50000 limit, so with that limit in place the case could end
        // as too large instead of reaching the dropped connection.
        if (c.path == "/dropped")
            request.maxBytes = -1;
        auto task = client->DownloadFileAsync(std::move(request));
        ASSERT_TRUE(RunRealUntil([&] { return task.IsCompleted(); }));
        try {
            task.Result();
            ADD_FAILURE() << "no failure";
        } catch (const HttpStatusException& e) {
            // Reaching this branch in a case that expects another kind is itself a failure, so the
            // expected kind is compared first.
            EXPECT_EQ(c.kind, HttpErrorKind::Status);
            EXPECT_EQ(e.statusCode(), c.status);
            EXPECT_EQ(e.body(), "gone");
        } catch (const HttpException& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
        // Neither the destination nor a partial file may remain. The cases share one folder, so a
        // leftover would also fail the ones after it.
        EXPECT_EQ(FileCount(folder), 0u);
    }
}

TEST_F(HttpClientTest, OpenUrlIsRecordedWhenHeadless) {
    EXPECT_TRUE(OpenUrl("https://example.invalid/login?state=1"));
    EXPECT_FALSE(OpenUrl(""));
    // Exactly one entry: the empty URL was refused and also not recorded.
    EXPECT_EQ(engine().application().openedUrls,
              (std::vector<std::string>{"https://example.invalid/login?state=1"}));
}

TEST(HttpHelpersTest, EncodingAndRedaction) {
    // The é is encoded byte by byte from its UTF-8 form, C3 A9, while the tilde needs no encoding.
    EXPECT_EQ(PercentEncode("a b&c/é~"), "a%20b%26c%2F%C3%A9~");
    // Malformed escapes, such as %zz or a %4 cut off at the end, stay as they are. A plus sign
    // becomes a space only when the second argument asks for it.
    EXPECT_EQ(PercentDecode("a%20b+c%zz%4"), "a b+c%zz%4");
    EXPECT_EQ(PercentDecode("a+b", true), "a b");
    EXPECT_EQ(EncodeForm({{"a", "1 2"}, {"b", ""}}), "a=1%202&b=");
    const auto fields = DecodeForm("code=x%2By&state=&flag");
    // A field with an empty value and a name without an equals sign both count, which makes three.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].value, "x+y");
    EXPECT_EQ(fields[2].name, "flag");
    struct Case {
        std::string url, redacted;
    };
    // Redaction removes the user information, query and fragment, where credentials may stand, and
    // keeps scheme, host, port and path.
    for (const Case& c : {Case{"https://u:p@host:8/a/b?token=1#f", "https://host:8/a/b"},
                          Case{"http://127.0.0.1:5/cb?code=z", "http://127.0.0.1:5/cb"},
                          Case{"https://host", "https://host"}})
        EXPECT_EQ(RedactUrl(c.url), c.redacted);
    Headers headers;
    headers.Add("A", "1");
    headers.Add("b", "2");
    headers.Add("a", "3");
    // Set ignores letter case: it replaces the first match where it stands, including the spelling
    // of its name, and removes later matches. A, b, a thus becomes a, b with the value 4 in front.
    headers.Set("a", "4");
    EXPECT_EQ(headers.items(), (std::vector<Header>{{"a", "4"}, {"b", "2"}}));
}

}  // namespace
}  // namespace gorvane::http
