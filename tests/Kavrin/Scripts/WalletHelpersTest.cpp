/*
 * Covers the helpers around a wallet login: reading the expiry out of a token, turning hex amounts
 * into decimal text, and sending web requests. The token and amount tests are pure calls with
 * fixed inputs, and the clock is passed in where expiry is decided. The request tests go through a
 * real loopback server whose /echo route records what arrived and answers with what the test set
 * beforehand. Each of them therefore sets the answer, runs one operation to its end and then looks
 * at the response, the recorded request or the log.
 */
#include <gtest/gtest.h>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinAmounts.h"
#include "Kavrin/Scripts/KavrinManager.h"
#include "Kavrin/Scripts/WebRequestHandler.h"
#include "Platform/GameServer/Detail/Codec.h"
#include "tests/Developers/DevToolsTestSupport.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::kavrin {
namespace {

using namespace std::chrono_literals;

// Joins three encoded parts with dots. The header and signature are filler that merely has to
// decode, so only the payload varies. The encoder comes from the game server codec and not from
// JwtUtils, so an error in the latter's own encoder cannot hide in these tokens.
std::string Token(std::string_view payload) {
    return gameserver::detail::Base64UrlEncode(R"({"alg":"none"})") + "." +
           gameserver::detail::Base64UrlEncode(payload) + "." +
           gameserver::detail::Base64UrlEncode("sig");
}

// Gives the message of the exception, or an empty text when nothing was thrown. A check against ""
// with EXPECT_NE thus asks for some failure without fixing its wording.
std::string ErrorOf(std::string_view token) {
    try {
        JwtUtils::GetTokenExpirationTime(token);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(JwtUtilsTest, MalformedTokensFailWithTheirReason) {
    const std::string good = Token(R"({"exp":1700000000})");
    EXPECT_EQ(JwtUtils::GetTokenExpirationTime(good), 1700000000);
    EXPECT_EQ(JwtUtils::GetTokenExpirationTime(Token("{}")), 0);  // no exp
    EXPECT_EQ(ErrorOf("a.b"), "Token must consist from 3 delimited by dot parts");
    EXPECT_EQ(ErrorOf(good + ".x"), "Token must consist from 3 delimited by dot parts");
    // Only the signature is replaced, so this part is decoded as well although the expiry stands
    // in the payload. Five characters are one group of four and one left over, whose six bits
    // cannot fill a byte, so the length alone is illegal.
    EXPECT_EQ(ErrorOf(good.substr(0, good.rfind('.')) + ".abcde"), "Illegal base64url string!");
    EXPECT_NE(ErrorOf("e30.e30.a*b="), "");         // outside the alphabet
    EXPECT_NE(ErrorOf("e30.bm90IGpzb24.e30"), "");  // payload not JSON
    // An empty token is simply not valid, but a malformed one throws, so callers of IsTokenValid
    // have to expect both.
    EXPECT_FALSE(JwtUtils::IsTokenValid(""));
    EXPECT_THROW(JwtUtils::IsTokenValid("x"), std::invalid_argument);
}

TEST(JwtUtilsTest, ATokenExpiresOnceTheClockHasPassedItsExpirySecond) {
    // Goes through a duration of double, since the cases need half seconds that whole seconds
    // could not express.
    const auto at = [](double seconds) {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(seconds)));
    };
    const std::string token = Token(R"({"exp":1000})");
    struct Case {
        double now;
        bool expired;
    };
    // The expiry second itself still counts as valid: 1000.0 passes and 1000.5 does not. The
    // current time is therefore not cut to whole seconds before it is compared.
    for (const Case& c :
         {Case{999.0, false}, Case{1000.0, false}, Case{1000.5, true}, Case{1001.0, true}}) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(JwtUtils::IsTokenExpired(token, at(c.now)), c.expired);
        EXPECT_EQ(JwtUtils::IsTokenValid(token, at(c.now)), !c.expired);
    }
    EXPECT_TRUE(JwtUtils::IsTokenExpired(Token("{}"), at(1)));  // no exp: long expired
}

TEST(JwtUtilsTest, Base64UrlHasNoPaddingAndTheUrlAlphabet) {
    // These three bytes split into the six-bit values 62, 63, 62, 63, the two places where the URL
    // alphabet differs from plain base64, which would write "+/+/".
    EXPECT_EQ(JwtUtils::Base64UrlEncode(std::string("\xFB\xFF\xBF", 3)), "-_-_");
    // One byte needs two characters; plain base64 would fill them up with "==".
    EXPECT_EQ(JwtUtils::Base64UrlEncode(std::string(1, '\0')), "AA");
    EXPECT_EQ(JwtUtils::Base64UrlDecode("-_-_"), std::string("\xFB\xFF\xBF", 3));
    EXPECT_EQ(JwtUtils::Base64UrlDecode("AA"), std::string(1, '\0'));
}

TEST(WalletAmountsTest, HexAmountsAreFormattedExactlyAtAnySize) {
    struct Case {
        std::string hex;
        int decimals;
        std::string text;
    };
    // The hex value is shifted by the number of decimals and loses its trailing zeros: 0x3e8 is
    // 1000, which two decimals make "10", and 0x4d2 is 1234, which becomes "12.34". An empty text
    // counts as zero and the prefix may be in upper case. The 64 f digits are 2^256 - 1 with 78
    // decimal digits, so 40 decimals leave 38 before the point.
    const Case cases[] = {
        {"0x3e8", 2, "10"},
        {"0x4d2", 2, "12.34"},
        {"0x1", 18, "0.000000000000000001"},
        {"0x0", 6, "0"},
        {"0x64", 0, "100"},
        {"", 3, "0"},
        {"0XFF", 1, "25.5"},
        // 2^96 and far beyond keep every digit.
        {"0x1000000000000000000000000", 0, "79228162514264337593543950336"},
        {"0x1000000000000000000000000", 18, "79228162514.264337593543950336"},
        {"0x" + std::string(64, 'f'), 40,
         "11579208923731619542357098500868790785.3269984665640564039457584007913129639935"},
        {"0x5", 40, "0.0000000000000000000000000000000000000005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(KavrinAmounts::HexToNumber(c.hex, c.decimals), c.text);
    }
    EXPECT_EQ(KavrinAmounts::ParseHexToBigInteger("0X1F").ToString(), "31");
    // Caught by hand because the message has to name the offending character; ADD_FAILURE covers
    // the case that nothing is thrown.
    try {
        KavrinAmounts::ParseHexToBigInteger("0xG1");
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid hex character: G");
    }
    // A negative number of decimals is an error and is not taken as a multiplication.
    EXPECT_THROW(KavrinAmounts::HexToNumber("0x1", -1), std::invalid_argument);
}

// Adds the /echo route, which stores each request and replies with the status and body last given
// to Answer. The mutex guards these fields because the route handler and the test body can run on
// different threads. Last hands out a copy, so a later request does not change what a test is
// looking at.
class WebRequestHandlerTest : public gorvane::testing::LoopbackWorldTest {
protected:
    WebRequestHandlerTest() {
        server.Route("/echo", [this](const http::LoopbackRequest& request,
                                     http::LoopbackResponse& response) {
            std::lock_guard lock(_mutex);
            _last = request;
            response = http::LoopbackResponse::Text(_status, _body, "application/json");
        });
        // Only borrows the client: the empty deleter leaves its destruction to the base fixture,
        // whose members outlive this one.
        shared = std::shared_ptr<http::HttpClient>(client.get(), [](http::HttpClient*) {});
    }
    http::LoopbackRequest Last() {
        std::lock_guard lock(_mutex);
        return _last;
    }
    void Answer(int status, std::string body) {
        std::lock_guard lock(_mutex);
        _status = status;
        _body = std::move(body);
    }
    WebRequestResponse Run(tasks::Task<WebRequestResponse> task) { return AwaitReal(task); }

    HttpClientPtr shared;

private:
    std::mutex _mutex;
    http::LoopbackRequest _last;
    int _status = 200;
    std::string _body;
};

TEST_F(WebRequestHandlerTest, HeadersApplyInOrderAndReplaceTheOperationsContentType) {
    http::Headers headers;
    headers.Add("x-api-key", "k");
    headers.Add("Content-Type", "text/custom");
    headers.Add("kavrin-client-id", "c");
    Run(WebRequestHandler::Post(shared, Url("/echo"), "{\"a\":1}", &headers));
    auto request = Last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "{\"a\":1}");
    // GetAll would show a second entry if the caller's value were added beside the operation's own
    // instead of replacing it.
    EXPECT_EQ(request.headers.GetAll("Content-Type"), std::vector<std::string>{"text/custom"});
    EXPECT_EQ(request.headers.Get("x-api-key"), "k");

    // The form is given as the text of a flat JSON object and sent in its order. A space becomes a
    // plus and a slash %2F, numbers and booleans are written as their JSON text, and null leaves
    // an empty value after the equals sign.
    Run(WebRequestHandler::PostUrlEncoded(shared, Url("/echo"),
                                          R"({"grant_type":"authorization_code","code":"a b/c",)"
                                          R"("n":5,"flag":true,"none":null})",
                                          nullptr));
    request = Last();
    EXPECT_EQ(request.body, "grant_type=authorization_code&code=a+b%2Fc&n=5&flag=true&none=");
    EXPECT_EQ(request.headers.Get("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(logs.Contains(log::Level::Info, "Sending request with headers: "));

    Run(WebRequestHandler::PostUrlEncoded(shared, Url("/echo"), "{}", &headers));
    EXPECT_EQ(Last().body, "");
    // The log lists the header names in the order they were added, without their values, since a
    // header such as x-api-key can carry a key. The next check makes sure that a value does not
    // slip in.
    EXPECT_TRUE(
        logs.Contains("Sending request with headers: x-api-key, Content-Type, kavrin-client-id"));
    EXPECT_FALSE(logs.Contains("text/custom"));

    // The cast names the pointer type, so that the overload taking a Form is chosen. A null form
    // sends an empty body but still the form content type.
    Run(WebRequestHandler::Put(shared, Url("/echo"), static_cast<const Form*>(nullptr), nullptr));
    request = Last();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.headers.Get("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestHandlerTest, ErrorStatusesKeepTheBodyAndDeleteHasNone) {
    // An error status still delivers the body, where a service may explain itself, while Error
    // holds the protocol version and status code.
    Answer(404, R"({"error":"not found"})");
    auto response = Run(WebRequestHandler::Get(shared, Url("/echo"), nullptr));
    EXPECT_FALSE(response.IsSuccess());
    EXPECT_EQ(response.Error(), "HTTP/1.1 404");
    EXPECT_EQ(response.Data(), R"({"error":"not found"})");

    Answer(200, "");
    response = Run(WebRequestHandler::Get(shared, Url("/echo"), nullptr));
    EXPECT_TRUE(response.IsSuccess());
    // Null and empty differ here: a success has a null error, and an empty body is an empty text.
    // Delete below gives null data even though the server did send a body.
    EXPECT_TRUE(response.Error().IsNull());
    EXPECT_EQ(response.Data(), "");

    Answer(200, "body");
    response = Run(WebRequestHandler::Delete(shared, Url("/echo"), nullptr));
    EXPECT_TRUE(response.IsSuccess());
    EXPECT_TRUE(response.Data().IsNull());

    // No server: a transport failure, not an exception.
    response = Run(WebRequestHandler::Get(shared, "http://127.0.0.1:1/none", nullptr));
    EXPECT_FALSE(response.IsSuccess());
    EXPECT_FALSE(response.Error().IsNullOrEmpty());
    EXPECT_EQ(response.Data(), "");

    // A form text that is not a flat object fails before anything is sent.
    const auto before = server.RequestCount("/echo");
    // In turn null, an array, a nested object and text that is not JSON at all. The task is
    // already complete on return, so no request can still be under way when the count is compared
    // afterwards.
    for (const char* bad : {"null", "[1]", R"({"a":{"b":1}})", "nope"}) {
        SCOPED_TRACE(bad);
        auto task = WebRequestHandler::PostUrlEncoded(shared, Url("/echo"), bad, nullptr);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_THROW(task.Result(), json::JsonError);
    }
    EXPECT_EQ(server.RequestCount("/echo"), before);
}

TEST_F(WebRequestHandlerTest, RemoteTexturesDecodeOrLogWhyThereIsNone) {
    server.Route("/picture", [](const http::LoopbackRequest&, http::LoopbackResponse& response) {
        response = http::LoopbackResponse::Text(
            200,
            gorvane::testing::EncodePng(
                3, 2,
                [](int x, int) {
                    return engine::Color32{static_cast<unsigned char>(x * 100), 0, 0, 255};
                }),
            "image/png");
    });
    auto texture = AwaitReal(WebRequestHandler::GetRemoteTexture(shared, Url("/picture"), 5));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    // Column 2 was painted with red 2 * 100 = 200, so this also shows that the columns arrive in
    // their order.
    EXPECT_EQ(texture->GetPixel32(2, 0).r, 200);

    // A failed download gives an empty texture and no exception, so the log is what tells the
    // causes apart: an error status, a body that is no picture, and no connection.
    Answer(404, "{}");
    EXPECT_FALSE(AwaitReal(WebRequestHandler::GetRemoteTexture(shared, Url("/echo"), 5)));
    EXPECT_TRUE(logs.Contains(
        log::Level::Error, "Failed to download texture from " + Url("/echo") + ": HTTP/1.1 404"));
    Answer(200, "not a picture");
    EXPECT_FALSE(AwaitReal(WebRequestHandler::GetRemoteTexture(shared, Url("/echo"), 5)));
    EXPECT_TRUE(logs.Contains("the answer is not a PNG picture"));
    EXPECT_FALSE(
        AwaitReal(WebRequestHandler::GetRemoteTexture(shared, "http://127.0.0.1:1/none", 5)));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Error while downloading texture: "));
}

TEST(WebRequestHandlerFormTest, FormEncodingKeepsOrderAndSeparatesPairs) {
    EXPECT_EQ(WebRequestHandler::ToFormUrlEncodedString({}), "");
    EXPECT_EQ(WebRequestHandler::ToFormUrlEncodedString(
                  {{"grant_type", "authorization_code"}, {"code", "a b/c"}}),
              "grant_type=authorization_code&code=a+b%2Fc");
    // Of these marks only the tilde is escaped. A null value still writes its key and the equals
    // sign, and keys are encoded like values: the accented letter is two UTF-8 bytes, each with
    // its own percent code.
    EXPECT_EQ(WebRequestHandler::ToFormUrlEncodedString(
                  {{"z", "-_.!*()~"}, {"k", json::Text()}, {"\xC3\xA9", "x"}}),
              "z=-_.!*()%7E&k=&%C3%A9=x");
}

}  // namespace
}  // namespace gorvane::kavrin
