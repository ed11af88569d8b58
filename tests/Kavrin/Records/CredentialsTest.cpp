/*
 * Checks the two forms credentials can take: text for people, in which tokens are masked, and JSON
 * for transport, in which they are kept whole. Two helpers build fully filled records from the
 * same token constants, so one set of strings can be searched for in each output. The combined
 * record is also written and read back.
 */
#include <gtest/gtest.h>

#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/CustomAuthCredentials.h"
#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/Json/Json.h"

namespace gorvane {
namespace {

// The values are distinct and share no text with the member names, so finding one in an output
// means that very token was printed.
constexpr const char* kAccess = "access-7f3a9c";
constexpr const char* kRefresh = "refresh-2b8e41";
constexpr const char* kId = "idtoken-c0ffee";

KavrinCredentials Kavrin() {
    KavrinCredentials c;
    c.access_token = kAccess;
    c.refresh_token = kRefresh;
    c.id_token = kId;
    c.scope = "openid offline_access";
    c.expires_in = "3600";
    c.token_type = "Bearer";
    return c;
}

CarvCredentials Carv() {
    CarvCredentials c;
    c.access_token = kAccess;
    c.refresh_token = kRefresh;
    c.id_token = kId;
    c.scope = "openid";
    c.expires_in = "900";
    c.token_type = "Bearer";
    // This member exists only here; the text form leaves it out, while the JSON carries it.
    c.code = "auth-code-5150";
    return c;
}

TEST(CredentialsTest, TextFormsListTheMembersInOrderWithTheTokensMasked) {
    EXPECT_EQ(Kavrin().ToString(),
              "access_token: ********\nrefresh_token: ********\nid_token: ********\n"
              "scope: openid offline_access\nexpires_in: 3600\ntoken_type: Bearer");
    // Goes through the formatter and not ToString, so both ways of printing are covered by the
    // test.
    const std::string carv = fmt::format("{}", Carv());
    EXPECT_EQ(carv,
              "access_token: ********\nrefresh_token: ********\nid_token: ********\n"
              "scope: openid\nexpires_in: 900\ntoken_type: Bearer");
    // The exact comparison above already pins the text; this search states the rule itself, that
    // no secret shows up anywhere, and names the one that did.
    for (const char* secret : {kAccess, kRefresh, kId, "auth-code-5150"}) {
        EXPECT_EQ(carv.find(secret), std::string::npos) << secret;
        EXPECT_EQ(fmt::format("{}", Kavrin()).find(secret), std::string::npos) << secret;
    }
    // An empty token says so, without revealing anything of a real one.
    EXPECT_EQ(KavrinCredentials{}.ToString().rfind("access_token: (none)\n", 0), 0u);
}

TEST(CredentialsTest, JsonCarriesTheTokensUnderTheirSnakeCaseNames) {
    EXPECT_EQ(json::ToJson(Kavrin()),
              R"({"access_token":"access-7f3a9c","refresh_token":"refresh-2b8e41",)"
              R"("id_token":"idtoken-c0ffee","scope":"openid offline_access",)"
              R"("expires_in":"3600","token_type":"Bearer"})");

    // Only one of the two credential members is filled, so the other must be written as null and
    // not left out.
    CustomAuthCredentials custom;
    custom.authType = CustomAuthCredentials::CarvAuthType;
    custom.carvCredentials = Carv();
    const std::string text = json::ToJson(custom);
    // Looks for the opening part alone, which fixes the member order and the number 1 for the type
    // without repeating the nested record.
    EXPECT_NE(text.find(R"("authType":1,"kavrinCredentials":null,"carvCredentials":{)"),
              std::string::npos)
        << text;

    const auto back = json::FromJson<CustomAuthCredentials>(text);
    EXPECT_EQ(back.authType, 1);
    // The null that was written comes back as no value, not as a record with empty members.
    EXPECT_FALSE(back.kavrinCredentials.has_value());
    // Stops the test here if the value is absent, because the next lines dereference it.
    ASSERT_TRUE(back.carvCredentials.has_value());
    EXPECT_EQ(back.carvCredentials->code, "auth-code-5150");
    EXPECT_EQ(back.carvCredentials->access_token, kAccess);
}

}  // namespace
}  // namespace gorvane
