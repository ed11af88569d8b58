/*
 * Stores a token pair through SessionTokens and then looks for it in three places: the accessors
 * must return it, the plain preferences must not have it, and the secure store's file must not
 * show it as text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Backend/Auth/SessionTokens.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace gorvane {
namespace {

TEST(SessionTokensTest, TokensLiveInTheSecureStoreOnly) {
    prefs::TemporaryUserData data;
    engine::World world;
    // Before the first Store a missing token reads as an empty string, not as an error.
    EXPECT_EQ(SessionTokens::AuthToken(), "");
    ASSERT_TRUE(SessionTokens::Store("auth-secret-1", "refresh-secret-1"));
    EXPECT_EQ(SessionTokens::AuthToken(), "auth-secret-1");
    EXPECT_EQ(SessionTokens::RefreshToken(), "refresh-secret-1");

    auto plain = prefs::Preferences::Instance();
    EXPECT_FALSE(plain->HasKey("server.authToken"));
    EXPECT_FALSE(plain->HasKey("server.refreshToken"));

    // Nothing readable on disk: the store file is enciphered.
    std::ifstream in(prefs::SecureStore::Instance()->StoreFile(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("auth-secret-1"), std::string::npos);
    // The key's name is searched for as well as the token.
    EXPECT_EQ(bytes.str().find("server.authToken"), std::string::npos);
}

}  // namespace
}  // namespace gorvane
