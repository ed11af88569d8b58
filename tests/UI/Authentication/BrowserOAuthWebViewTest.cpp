// The desktop OAuth flow against a token service on the loopback: the test plays the browser by
// calling the redirect URI of the page the flow opened.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "Platform/Http/Http.h"
#include "Platform/Http/HttpClient.h"
#include "UI/Authentication/BrowserOAuthWebView.h"
#include "tests/Platform/Http/HttpTestSupport.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

// Runs the whole sign-in flow over real loopback HTTP, with the test in the browser's place. The
// constructor routes a token endpoint on the test server and points the view at it. A test then
// starts the flow, reads the page address recorded by the engine's application through Opened, and
// answers it through Redirect. The outcome lands in `finished` or `errors`, which the view's two
// events fill, so a test has to let the world run until Ended before it looks at them.
class BrowserOAuthWebViewTest : public testing::LoopbackWorldTest {
protected:
    BrowserOAuthWebViewTest() {
        server.Route("/oauth/token", [this](const http::LoopbackRequest& request,
                                            http::LoopbackResponse& response) {
            {
                // The form is written here and read later by the test body, so both sides take
                // this mutex. The scope closes before the response is built, which keeps the lock
                // away from anything but the copy.
                std::lock_guard lock(mutex);
                tokenForm = request.body;
            }
            // The status is read on each request, so a test can make the same route refuse a code
            // just by storing another number before it starts a flow.
            response = http::LoopbackResponse::Text(tokenStatus, tokenBody, "application/json");
        });
        auto object = engine::GameObject::Create("WebView");
        view = object->AddComponent<BrowserOAuthWebView>();
        view->_authorizationEndpoint = "https://auth.example/authorize";
        view->_tokenEndpoint = Url("/oauth/token");
        view->_clientId = "gorvane client";
        view->_scope = "openid email";
        view->_redirectPath = "/kavrin/auth/callback";
        gorvane::testing::KeepForTest(view->OnAuthenticationFinished().Add(
            [this](const OAuthTokenResponse& response) { finished.push_back(response); }));
        gorvane::testing::KeepForTest(view->OnAuthenticationError().Add(
            [this](std::int64_t code, const std::string& message) {
                errors.push_back({code, message});
            }));
    }

    // The query parameter of the page the flow opened last.
    std::string Opened(std::string_view name) const {
        // Takes the newest page and decodes everything after its first question mark as a form, so
        // an encoded value comes back readable, such as a client id with a space. No page and no
        // such parameter both give an empty string, so a caller can't tell them apart.
        const auto& urls = engine::CurrentEngine().application().openedUrls;
        if (urls.empty())
            return {};
        const std::string& url = urls.back();
        for (const auto& field : http::DecodeForm(url.substr(url.find('?') + 1)))
            if (field.name == name)
                return field.value;
        return {};
    }
    // The browser following the provider's redirect.
    long Redirect(const std::string& query) {
        // The query is appended as it stands, so the caller must pass it already encoded, as in
        // "The+user+said+no". The address is asked from the view on each call because its port
        // belongs to the running flow.
        auto answer = client->SendAsync(http::HttpRequest::Get(view->RedirectUri() + "?" + query));
        return AwaitReal(answer).statusCode;
    }
    // Either outcome counts, so a wait on a flow that failed stops at once and the test can print
    // the error instead of running into its time limit.
    bool Ended() const { return !finished.empty() || !errors.empty(); }

    std::mutex mutex;
    std::string tokenForm;
    std::atomic<int> tokenStatus{200};
    std::string tokenBody =
        R"({"access_token":"AT","refresh_token":"RT","id_token":"IT","scope":"openid email",)"
        R"("expires_in":3600,"token_type":"Bearer"})";
    std::shared_ptr<BrowserOAuthWebView> view;
    std::vector<OAuthTokenResponse> finished;
    std::vector<std::pair<std::int64_t, std::string>> errors;
};

TEST_F(BrowserOAuthWebViewTest, TheRedirectsCodeIsTradedForTheTokenResponse) {
    view->StartAuthentication();
    ASSERT_TRUE(view->IsRunning());
    EXPECT_EQ(Opened("response_type"), "code");
    EXPECT_EQ(Opened("client_id"), "gorvane client");
    EXPECT_EQ(Opened("scope"), "openid email");
    EXPECT_EQ(Opened("redirect_uri"), view->RedirectUri());
    // Searching backwards from position 0 makes this a prefix test. What follows the colon is left
    // open, because the port isn't fixed.
    EXPECT_EQ(view->RedirectUri().rfind("http://127.0.0.1:", 0), 0u);
    const std::string state = Opened("state");
    EXPECT_EQ(state.size(), 32u);

    // The 200 answers the browser only. It doesn't show that the code has been traded, so the test
    // still waits for the flow's own event.
    EXPECT_EQ(Redirect("code=C0DE&state=" + state), 200);
    ASSERT_TRUE(RunRealUntil([&] { return Ended(); }));
    ASSERT_EQ(finished.size(), 1u) << (errors.empty() ? "" : errors[0].second);
    EXPECT_EQ(finished[0].access_token.Str(), "AT");
    EXPECT_EQ(finished[0].refresh_token.Str(), "RT");
    EXPECT_EQ(finished[0].id_token.Str(), "IT");
    EXPECT_EQ(finished[0].expires_in, 3600);
    EXPECT_EQ(finished[0].token_type.Str(), "Bearer");
    EXPECT_FALSE(view->IsRunning());
    {
        std::lock_guard lock(mutex);
        // The encoded strings are compared whole, so the order of the fields counts as well as
        // their values. The redirect address must be the same one the page was opened with.
        EXPECT_EQ(tokenForm, http::EncodeForm({{"grant_type", "authorization_code"},
                                               {"code", "C0DE"},
                                               {"redirect_uri", view->RedirectUri()},
                                               {"client_id", "gorvane client"}}));
    }
    EXPECT_FALSE(logs.Contains(log::Level::Info, "C0DE"));
    // The closing quote makes the search match the token as it stands in the JSON body, not just
    // any text that contains the two letters.
    EXPECT_FALSE(logs.Contains(log::Level::Info, "AT\""));

    // The state is still the right one, so only the fact that the flow has ended can keep this
    // second code from being traded. The answer's status is ignored.
    Redirect("code=AGAIN&state=" + state);
    StepSeconds(0.1);
    EXPECT_EQ(finished.size(), 1u) << "a flow ends once";
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserOAuthWebViewTest, EveryOtherOutcomeFailsTheFlowWithItsCode) {
    struct Case {
        const char* what;
        // A function, since the state is made when the flow starts and isn't known while this
        // table is built.
        std::function<std::string(const std::string& state)> query;
        int tokenStatus;
        std::int64_t code;
        const char* message;
    };
    const std::vector<Case> cases{
        {"another state", [](const std::string&) { return std::string("code=C&state=forged"); },
         200, BrowserOAuthWebView::BadRedirectError, "The sign-in answer could not be checked"},
        {"no code", [](const std::string& s) { return "state=" + s; }, 200,
         BrowserOAuthWebView::BadRedirectError, "The sign-in answer could not be checked"},
        {"denied",
         [](const std::string& s) {
             return "error=access_denied&error_description=The+user+said+no&state=" + s;
         },
         200, BrowserOAuthWebView::DeniedError, "The user said no"},
        {"token refused", [](const std::string& s) { return "code=C&state=" + s; }, 400,
         BrowserOAuthWebView::TokenExchangeError,
         "The sign-in was refused by its token service (status 400)"},
    };
    for (const Case& c : cases) {
        // All cases share one view and one pair of lists. Without clearing them, the error of the
        // case before would satisfy Ended at once and spoil the count of one.
        finished.clear();
        errors.clear();
        tokenStatus = c.tokenStatus;
        view->StartAuthentication();
        Redirect(c.query(Opened("state")));
        ASSERT_TRUE(RunRealUntil([&] { return Ended(); })) << c.what;
        EXPECT_TRUE(finished.empty()) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].first, c.code) << c.what;
        EXPECT_EQ(errors[0].second, c.message) << c.what;
    }

    // The player never comes back: the flow times out.
    errors.clear();
    view->_timeoutSeconds = 2;
    view->StartAuthentication();
    // With a limit of 2 seconds, nothing may be reported after 1.5, and exactly one error must be
    // there after 2.5 in all.
    StepSeconds(1.5);
    EXPECT_TRUE(errors.empty());
    StepSeconds(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, BrowserOAuthWebView::TimedOutError);

    // A flow without its endpoints fails at once and opens nothing.
    errors.clear();
    // Earlier flows have already added pages, so the count is compared with its value from before
    // the call, not with zero. No time is stepped either: the error has to arrive inside
    // StartAuthentication.
    const auto opened = engine::CurrentEngine().application().openedUrls.size();
    view->_tokenEndpoint.clear();
    view->StartAuthentication();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, BrowserOAuthWebView::NotConfiguredError);
    EXPECT_EQ(engine::CurrentEngine().application().openedUrls.size(), opened);
}

}  // namespace
}  // namespace gorvane
