/*
 * Checks how settings derive scheme, host and display name from the host type, how they hide the
 * server key, and how they load from an asset and through the registry. Most tests parse a literal
 * document or use a new object. The asset test also reads the source tree's data directory and
 * changes an environment variable of the process, which it removes again before its assertions, so
 * that an early exit cannot leak the override into later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Backend/Settings/DatabaseSettings.h"
#include "Backend/Settings/ServerSettings.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {
namespace {

using HostType = ServerSettings::HostType;

ServerSettings Deployment() {
    return json::FromJson<ServerSettings>(
        R"({"_port":7350,"_serverKey":"abcdefghij","_hostType":1,"_localHost":"127.0.0.1",)"
        R"("_stagingHost":"staging.example","_prodHost":"prod.example",)"
        R"("_internalHost":"192.0.2.7"})");
}

TEST(ServerSettings, HostSchemeAndNameFollowTheHostType) {
    struct Case {
        std::int32_t hostType;
        std::string_view scheme, host, name;
    };
    // Only type 0 uses plain http. Values outside 0 to 3 fall back to production: both 7 and -1
    // give https, prod.example and "Mainnet".
    const Case cases[] = {
        {0, "http", "127.0.0.1", "Local"},       {1, "https", "staging.example", "Testnet"},
        {2, "https", "prod.example", "Mainnet"}, {3, "https", "192.0.2.7", "Internal"},
        {7, "https", "prod.example", "Mainnet"}, {-1, "https", "prod.example", "Mainnet"},
    };
    // One object serves all cases, so every result has to follow the current host type and not one
    // remembered from the case before.
    ServerSettings settings = Deployment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostType);
        settings.SetHostType(static_cast<HostType>(c.hostType));
        EXPECT_EQ(settings.Scheme(), c.scheme);
        EXPECT_EQ(settings.Host(), c.host);
        EXPECT_EQ(settings.HostTypeName(), c.name);
    }
}

TEST(ServerSettings, ANewAssetHasThePortAndStagingSelected) {
    ServerSettings settings;
    EXPECT_EQ(settings.Port(), 7350);
    EXPECT_EQ(settings.GetHostType(), HostType::Staging);
    EXPECT_EQ(settings.HostTypeName(), "Testnet");
}

TEST(ServerSettings, TheKeyIsNeverShown) {
    ServerSettings settings = Deployment();
    // Shows that the key really is loaded; otherwise the searches below would pass on settings
    // without a key.
    EXPECT_EQ(settings.ServerKey().Reveal(), "abcdefghij");
    log::Capture capture;
    log::Info("{}", settings);
    log::Info("{}", settings.ServerKey());
    EXPECT_FALSE(capture.Contains("abcdefghij"));
    // The mask has eight stars for a ten-character key, so it does not give away the length.
    EXPECT_TRUE(capture.Contains("ServerKey: ********"));
    EXPECT_EQ(settings.ToString().find("abcdefghij"), std::string::npos);
    // The JSON form leaves the key out as well, so settings written this way cannot restore it.
    EXPECT_EQ(json::ToJson(settings).find("abcdefghij"), std::string::npos);
}

TEST(ServerSettings, TheDeploymentAssetLoadsAndTheEnvironmentOverridesTheKey) {
    data::DataAssets assets(GORVANE_SOURCE_DIR "/data");
    ::unsetenv(ServerSettings::ServerKeyVariable);
    // Loaded with the variable unset, so this is the asset's own key. Only its length is compared.
    auto settings = assets.Load<ServerSettings>("Default");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Port(), 7350);
    EXPECT_EQ(settings->ServerKey().Reveal().size(), 10u);
    // The asset may select any host type, so the expected scheme is worked out from it.
    EXPECT_EQ(settings->Scheme(), settings->GetHostType() == HostType::Local ? "http" : "https");

    ::setenv(ServerSettings::ServerKeyVariable, "overridden", 1);
    // The variable is set only around Preload, yet the key still reads "overridden" after its
    // removal: the override is taken while preloading and kept in the registered object.
    data::SettingsRegistry registry;
    auto registered = registry.Preload<ServerSettings>(assets);
    ::unsetenv(ServerSettings::ServerKeyVariable);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->ServerKey().Reveal(), "overridden");
    EXPECT_EQ(registry.Get<ServerSettings>(), registered);
}

TEST(ServerSettings, DatabaseConstants) {
    EXPECT_EQ(DatabaseSettings::ObjectListLimit, 100);
    EXPECT_EQ(DatabaseSettings::SystemUserId, "00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace gorvane
