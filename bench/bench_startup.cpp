// Start-up: loading the embedded server's sample world (what a run pays at its first sign-in)
// beside the same load plus one password hash at the server's default cost (what a boot paid while
// the seed account's password was hashed as the world loaded), and the client's boot to the login
// screen, which does without the sample world.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <memory>
#include <string>

#include "Platform/Data/DataAssets.h"
#include "Platform/Engine/World.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/Log/Log.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/FrontEnd.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace {

using namespace gorvane;

std::shared_ptr<gameserver::embedded::EmbeddedServer> LoadSampleWorld() {
    return gameserver::embedded::CreateEmbeddedServer(data::DataAssets::DefaultRoot() /
                                                      "ServerWorld" / "Default.json");
}

void BM_LoadSampleWorld(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    for (auto _ : state) {
        auto server = LoadSampleWorld();
        benchmark::DoNotOptimize(server);
    }
}
BENCHMARK(BM_LoadSampleWorld)->Unit(benchmark::kMillisecond);

// Reference: the load plus the hash a boot used to pay for the seed account.
void BM_LoadSampleWorldHashingTheSeedPassword(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    const gameserver::embedded::ServerOptions defaults;
    const std::string password = "sample-password";
    for (auto _ : state) {
        auto server = LoadSampleWorld();
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.data(), password.size(), defaults.PasswordOpsLimit,
                              defaults.PasswordMemLimit) != 0)
            state.SkipWithError("hash failed");
        benchmark::DoNotOptimize(server);
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_LoadSampleWorldHashingTheSeedPassword)->Unit(benchmark::kMillisecond);

// A fresh world booted to the login screen through the front end (as `--script` runs it); the
// world's sample server is not loaded for it (the first sign-in loads it).
void BM_BootToLoginScreen(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    prefs::TemporaryUserData userData;
    for (auto _ : state) {
        engine::World world;
        app::FrontEnd frontEnd(world);
        frontEnd.Boot();
        if (!frontEnd.ExecuteLine("wait-screen Authentication").ok)
            state.SkipWithError("the login screen did not open");
    }
}
BENCHMARK(BM_BootToLoginScreen)->Unit(benchmark::kMillisecond);

}  // namespace
