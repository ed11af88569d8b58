/*
 * Exercises a running loopback server over real sockets from two sides. Well-formed requests go
 * through the fixture's client while frames are stepped; targets and requests that have to arrive
 * exactly as written go through a raw socket. The raw exchange blocks the test thread without
 * stepping frames, so the server has to answer without the world's help. Routes are added after
 * the base fixture has started the server, and handlers write into locals of the test body, which
 * must outlive the requests.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "Platform/Http/LoopbackServer.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::http {
namespace {

using testing::LoopbackWorldTest;

// Sends `request` as written on a raw socket to 127.0.0.1:`port`; everything that comes back.
std::string RawExchange(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // MSG_NOSIGNAL makes sending to a closed peer an error return instead of a SIGPIPE that would
    // end the test process. If connecting or sending fails, the answer stays empty and the
    // caller's check on the status line reports it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // The loop ends when recv returns 0, that is when the server closes the connection; one
        // kept open would block here.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// Puts a served folder next to a file that must stay unreachable: root/sub/a.json is inside,
// secret.txt lies beside root, and two symlinks within root lead out to it.
class LoopbackServerTest : public LoopbackWorldTest {
protected:
    LoopbackServerTest() {
        // The process id keeps test processes that run side by side out of each other's folders.
        base = std::filesystem::temp_directory_path() /
               ("gorvane-loopback-" + std::to_string(::getpid()));
        // Leftovers of a run that ended before its destructor would make create_symlink throw, as
        // the links would already exist.
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "root" / "sub");
        std::ofstream(base / "root" / "sub" / "a.json") << "{\"a\":1}";
        std::ofstream(base / "secret.txt") << "outside";
        std::filesystem::create_symlink(base / "secret.txt", base / "root" / "link.txt");
        std::filesystem::create_directory_symlink(base, base / "root" / "up");
    }
    // remove_all deletes symlinks without following them, so `up`, which points back at base,
    // causes no loop.
    ~LoopbackServerTest() override { std::filesystem::remove_all(base); }
    std::filesystem::path base;
};

TEST_F(LoopbackServerTest, ServesFilesOnlyFromInsideTheRoot) {
    server.ServeFolder("/content/", base / "root");
    struct Case {
        std::string target;
        long status;
        std::string body;
    };
    // %61 is 'a', so the second case shows that targets are decoded; %2E%2E is '..', and two of
    // them climb from sub past root to secret.txt. The double slash leaves the absolute path
    // /etc/passwd after the prefix, which would replace the root if simply joined with operator/.
    // A folder itself is a 404 too.
    for (const Case& c :
         {Case{"/content/sub/a.json", 200, "{\"a\":1}"},
          Case{"/content/sub/%61.json", 200, "{\"a\":1}"}, Case{"/content/../secret.txt", 404, ""},
          Case{"/content/sub/%2E%2E/%2E%2E/secret.txt", 404, ""},
          Case{"/content/link.txt", 404, ""}, Case{"/content/up/secret.txt", 404, ""},
          Case{"/content//etc/passwd", 404, ""}, Case{"/content/sub", 404, ""},
          Case{"/elsewhere", 404, ""}}) {
        SCOPED_TRACE(c.target);
        // A raw socket, so that the target reaches the server exactly as written.
        const std::string answer =
            RawExchange(server.Port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status))) << answer;
        if (c.status == 200) {
            EXPECT_TRUE(answer.ends_with("\r\n\r\n" + c.body)) << answer;
        }
        // This is the content of secret.txt; it must not leak under any status.
        EXPECT_EQ(answer.find("outside"), std::string::npos);
    }
}

TEST_F(LoopbackServerTest, ListensOnLoopbackOnlyAndHandsQueriesToHandlers) {
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_NE(server.Port(), 0);
    std::string code;
    server.Route("/callback", [&](const LoopbackRequest& request, LoopbackResponse& response) {
        code = request.QueryValue("code").value_or("");
        response = LoopbackResponse::Text(200, "You can close this window.");
    });
    // The handler has to see the value decoded, a%2Fb as a/b, and the request is counted under its
    // path without the query.
    const auto response =
        AwaitReal(client->SendAsync(HttpRequest::Get(Url("/callback?state=s&code=a%2Fb"))));
    EXPECT_EQ(response.body, "You can close this window.");
    EXPECT_EQ(code, "a/b");
    EXPECT_EQ(server.RequestCount("/callback"), 1u);

    // Nothing answers on the machine's other addresses for this port: the socket is bound to
    // 127.0.0.1 alone, so 127.0.0.2 (also loopback, but another address) is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in other{};
    other.sin_family = AF_INET;
    other.sin_port = htons(server.Port());
    ::inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
    ::close(fd);
}

TEST_F(LoopbackServerTest, AFailingHandlerAnswers500AndStopIsPrompt) {
    server.Route("/throw", [](const LoopbackRequest&, LoopbackResponse&) {
        throw std::runtime_error("handler broke");
    });
    const auto response = AwaitReal(client->SendAsync(HttpRequest::Get(Url("/throw"))));
    EXPECT_EQ(response.statusCode, 500);

    // The delay is far above the two seconds allowed below, so Stop passes only if it cuts a
    // pending answer short.
    server.Route("/hang", [](const LoopbackRequest&, LoopbackResponse& r) {
        r.delay = std::chrono::milliseconds(10000);
    });
    auto hanging = client->SendAsync(HttpRequest::Get(Url("/hang")));
    // Stopping before the request has reached the server would leave nothing pending to interrupt.
    ASSERT_TRUE(RunRealUntil([&] { return server.RequestCount("/hang") == 1; }));
    const auto started = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
    EXPECT_FALSE(server.IsRunning());
    ASSERT_TRUE(RunRealUntil([&] { return hanging.IsCompleted(); }));
    EXPECT_THROW(hanging.Result(), HttpException);
}

TEST_F(LoopbackServerTest, MalformedOrOversizedRequestsGetAnErrorAndNoHandlerRuns) {
    // Atomic because the handler runs while the test thread is blocked in RawExchange.
    std::atomic<int> handled{0};
    server.Route("/", [&](const LoopbackRequest&, LoopbackResponse& response) {
        ++handled;
        response = LoopbackResponse::Text(200, "ok");
    });
    struct Case {
        std::string request;
        std::string status;
    };
    // In order: no valid request line, a header without a colon, a header block that is too large,
    // and a declared body that is too large. No body follows the last one, so the refusal has to
    // come from the headers alone.
    for (const Case& c : {
             Case{"GARBAGE\r\n\r\n", "400"},
             Case{"GET / HTTP/1.1\r\nHost x\r\n\r\n", "400"},
             Case{"GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n", "431"},
             Case{"POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "413"},
         }) {
        SCOPED_TRACE(c.request.substr(0, 40));
        const std::string answer = RawExchange(server.Port(), c.request);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + c.status)) << answer.substr(0, 200);
    }
    EXPECT_EQ(handled.load(), 0);
    // The server goes on answering well-formed requests, their bodies whole.
    const std::string answer =
        RawExchange(server.Port(), "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\nok")) << answer;
    EXPECT_EQ(handled.load(), 1);
}

}  // namespace
}  // namespace gorvane::http
