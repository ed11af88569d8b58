/*
 * Runs the browser login step over real loopback connections: StartAsync hands the login address
 * to a tab and then waits for a redirect to a local callback address. A recording tab stands in
 * for the browser, so the tests play the user's part by fetching the redirect themselves. One test
 * follows a redirect to its result, the other covers cancelling and an address that is refused.
 * The port is looked up at run time, so no fixed one has to be free.
 */
#include <gtest/gtest.h>

#include "Kavrin/Plugins/StandaloneBrowser.h"
#include "Platform/Http/RedirectListener.h"
#include "Platform/Tasks/CompletionSource.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::kavrin {
namespace {

class RecordingTab : public BrowserTab {
public:
    void LaunchUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

using StandaloneBrowserTest = gorvane::testing::LoopbackWorldTest;

TEST_F(StandaloneBrowserTest, TheFirstRedirectToTheCallbackPathCompletesWithItsAddress) {
    auto browser = std::make_shared<StandaloneBrowser>();
    auto tab = std::make_shared<RecordingTab>();
    browser->browser = tab;
    const std::string base = "http://127.0.0.1:" + std::to_string(FreePort());
    // The login screen's flow holds another path on the same port meanwhile.
    auto other = http::RedirectListener::Listen(
        static_cast<std::uint16_t>(std::stoi(base.substr(17))), "/other",
        [](const http::LoopbackRequest&, http::LoopbackResponse& r) {
            r = http::LoopbackResponse::Text(200, "other");
        });
    tasks::CancellationTokenSource source;
    tasks::Task<BrowserResult> wait = browser->StartAsync(
        "https://login.example/authorize", base + "/carv/auth/callback", source.Token());
    // The tab has the address as soon as StartAsync returns, before any redirect has come in.
    ASSERT_EQ(tab->urls, (std::vector<std::string>{"https://login.example/authorize"}));

    // The path has to match as a whole: a longer path with the same beginning gets a 404 and does
    // not complete the wait, as the result below carries the later address.
    EXPECT_EQ(Fetch(base + "/carv/auth/callbackX").statusCode, 404);
    EXPECT_EQ(Fetch(base + "/").statusCode, 404);
    const http::HttpResponse page = Fetch(base + "/carv/auth/callback?code=c&state=s");
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_EQ(page.body, browser->closePageResponse);
    EXPECT_EQ(page.headers.Get("Content-Length"),
              std::to_string(browser->closePageResponse.size()));
    const BrowserResult result = AwaitReal(wait);
    EXPECT_EQ(result.status, BrowserStatus::Success);
    // The query is kept, since the code and state in it are what a caller needs from the redirect.
    EXPECT_EQ(result.redirectUrl, base + "/carv/auth/callback?code=c&state=s");

    // The callback path is released; the other claim still serves its own.
    EXPECT_EQ(Fetch(base + "/carv/auth/callback?code=c").statusCode, 404);
    EXPECT_EQ(Fetch(base + "/other").body, "other");
}

TEST_F(StandaloneBrowserTest, CancellingBeforeTheRedirectStopsTheListener) {
    auto browser = std::make_shared<StandaloneBrowser>();
    browser->browser = std::make_shared<RecordingTab>();
    const std::string base = "http://127.0.0.1:" + std::to_string(FreePort());
    tasks::CancellationTokenSource source;
    tasks::Task<BrowserResult> wait =
        browser->StartAsync("https://login.example/", base + "/cb/", source.Token());
    source.Cancel();
    // The wait may end a little after Cancel, so the loop runs until it has; Result then throws
    // instead of returning a status.
    ASSERT_TRUE(RunRealUntil([&] { return wait.IsCompleted(); }));
    EXPECT_THROW(wait.Result(), tasks::OperationCanceledException);
    http::HttpRequest request;
    request.url = base + "/cb";
    // Bounds the time the test can take should the connection not be refused at once.
    request.connectTimeout = std::chrono::milliseconds(500);
    // Nothing listens any more: the connection is refused.
    EXPECT_THROW(AwaitReal(client->SendAsync(request)), std::exception);

    EXPECT_EQ(
        StandaloneBrowser::AddForwardSlashIfNecessary("http://127.0.0.1:8080/carv/auth/callback"),
        "http://127.0.0.1:8080/carv/auth/callback/");
    EXPECT_EQ(StandaloneBrowser::AddForwardSlashIfNecessary("http://a/"), "http://a/");
    // Only loopback addresses are listened on.
    tasks::Task<BrowserResult> refused =
        browser->StartAsync("https://login.example/", "http://0.0.0.0:8080/cb", source.Token());
    // The source was cancelled above, yet the result is a status and not a cancellation, so the
    // address is turned down before the token matters. The task is complete on return, with
    // nothing to wait for.
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_EQ(refused.Result().status, BrowserStatus::UnknownError);
}

}  // namespace
}  // namespace gorvane::kavrin
