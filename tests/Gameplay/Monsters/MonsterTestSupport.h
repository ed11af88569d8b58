/*
 * Builds monster records for tests and a world in which they can be spawned. Skin makes one body
 * part, Record gathers parts under their layer, and DressedRecord combines both into a ready
 * example. The fixture sets up content first, then authentication, then spawn points and the spawn
 * system that uses them, and takes the world down before the content and its cache folder.
 */
#pragma once
// Monster tests: the sample content folder behind a content system with the monster template
// registered, a spawn system with one near and one far spawn point, and an authentication
// service so that animation tables can be fetched (from a test table).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Gameplay/Monsters/MonsterSpawnSystem.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// A body-part entry.
inline MonsterSkinInfo Skin(MonsterLayer layer, std::string id, std::vector<std::string> hex = {}) {
    // The texts are taken by value and moved into the entry, so callers can pass temporaries
    // without a further copy of the strings.
    MonsterSkinInfo skin;
    skin.Id = std::move(id);
    skin.Layer = layer;
    // Begins with an explicit empty list, so a part given no colours has an empty list and not
    // whatever a default member holds.
    skin.HexColor = json::List<json::Text>::Empty();
    for (auto& h : hex)
        skin.HexColor.push_back(json::Text(std::move(h)));
    return skin;
}

// A record with `skins` as its current body parts.
inline MonsterDbo Record(std::string id, std::vector<MonsterSkinInfo> skins = {}) {
    MonsterDbo dbo;
    dbo.NftId = std::move(id);
    dbo.CurrentHealthPoints = 100;
    // Without parts, Current keeps its default value and is not replaced by an empty map.
    if (!skins.empty()) {
        dbo.MonsterBodyPart.Current = decltype(dbo.MonsterBodyPart.Current)::Empty();
        // Parts are keyed by the number of their layer. If two parts share a layer, the later one
        // replaces the earlier.
        for (auto& skin : skins)
            dbo.MonsterBodyPart.Current.insert_or_assign(static_cast<std::int32_t>(skin.Layer),
                                                         skin);
    }
    return dbo;
}

// A body with five colours, an orange tiger-striped pattern and horns.
inline MonsterDbo DressedRecord(std::string id, std::string firstColor = "d2452b") {
    // Only the body carries colours, and firstColor is the first of its five. Changing it gives a
    // record that differs from the default one in that single colour.
    return Record(std::move(id), {Skin(MonsterLayer::Body, "Body01_base",
                                       {firstColor, "f2a33a", "f7d26a", "8a1f12", "3b0d06"}),
                                  Skin(MonsterLayer::BodyPattern, "BodyPattern_orangetigerstripes"),
                                  Skin(MonsterLayer::HeadAccessory, "Head_Horns01"),
                                  Skin(MonsterLayer::Mouth, "Mouth01_base")});
}

inline constexpr const char* kTestAnimations =
    R"({"monsterId": "", "animations": [
        {"animationId": "MGA_Idle_01", "actionType": 300},
        {"animationId": "MGA_StartBattle_01", "actionType": 1},
        {"animationId": "MGA_BasicAttack_01", "actionType": 0},
        {"animationId": "MGA_Die_01", "actionType": 2},
        {"animationId": "MGA_ReceiveDamage_01", "actionType": 401}]})";

// Members are shared with the derived tests, which reuse the points and settings for a second
// spawn system.
class MonsterWorldTest : public WorldTest {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's cache.
    MonsterWorldTest()
        : cache(std::filesystem::temp_directory_path() /
                ("gorvane-monsters-" + std::to_string(::getpid()))) {
        content::ContentSettings settings;
        settings.location = std::string(GORVANE_SOURCE_DIR) + "/content";
        settings.cacheFolder = cache;
        content = content::ContentSystem::Create(std::move(settings));
        // The monster content is registered before the system is installed as the shared one, so
        // nobody who reaches it that way finds it without the template.
        RegisterMonsterContent(*content);
        content::ContentSystem::Install(content);
        locator().Register<IAuthenticationService>(std::make_shared<IdleAuthenticationService>());

        auto near = engine::GameObject::Create("Near")->AddComponent<SpawnPoints>();
        auto point = engine::GameObject::Create("Point0", near->gameObject());
        // The parent stays at its default place, so the local position is also the world position
        // the tests expect: -3, -1, 0 for near and 3, -1, 0 for far.
        point->transform().localPosition = {-3, -1, 0};
        near->Points = {point};
        auto far = engine::GameObject::Create("Far")->AddComponent<SpawnPoints>();
        auto farPoint = engine::GameObject::Create("Point0", far->gameObject());
        farPoint->transform().localPosition = {3, -1, 0};
        far->Points = {farPoint};
        nearPoints = {near};
        farPoints = {far};
        settings_ = DefaultMonsterSpawnSettings();
        // Differs from a plain scale of 1, so a test can tell that the far scale was applied.
        settings_->FarMonsterScale = {2, 2, 2};
        spawn =
            engine::GameObject::Create("MonsterSpawnSystem")->AddComponent<MonsterSpawnSystem>();
        spawn->SetSpawnPointsAndSettings({settings_}, nearPoints, farPoints);
    }
    ~MonsterWorldTest() override {
        // The world goes first, while the content it uses still exists. Then this reference to the
        // content is dropped, and last the folder it cached into is deleted.
        TeardownWorld();
        content.reset();
        std::filesystem::remove_all(cache);
    }

    std::shared_ptr<Monster> Spawned(const tasks::Task<std::shared_ptr<IMonster>>& task) {
        // The task yields the interface; the cast gives null if the result is null or another kind
        // of monster, so callers assert on it before use.
        return std::dynamic_pointer_cast<Monster>(Await(task));
    }

    std::filesystem::path cache;
    std::shared_ptr<content::ContentSystem> content;
    std::vector<std::shared_ptr<SpawnPoints>> nearPoints;
    std::vector<std::shared_ptr<SpawnPoints>> farPoints;
    std::shared_ptr<MonsterSpawnSystemSettings> settings_;
    std::shared_ptr<MonsterSpawnSystem> spawn;
};

}  // namespace gorvane::testing
