// The ability service: records by id with their assets, effect ids, effect assets with shared
// loads, the match preload, the sample content and the end with the login.
#include <gtest/gtest.h>

#include <fstream>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Gameplay/Abilities/AbilitySystem.h"
#include "Platform/Json/Json.h"
#include "app/LoginServices.h"
#include "tests/Gameplay/Effects/EffectsTestSupport.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane::testing {
namespace {

// Serves as the body of all the valid sprites in the test folder, since the tests check that an
// icon loads and never look at its picture.
const std::string kSprite = R"({"texture": {"name": "t", "width": 8, "height": 8}})";
const std::string kVfx = R"({"_animationType": "CastFront", "_vfxCoreInfos": [
    {"_name": "Hit", "effect": "VFX_Impact", "castType": "Spawn", "spawnType": "Target"}]})";

// Sets up a logged-in world around one ability service. The constructor writes a small content
// folder, installs a content system that reads it, registers the catalogue and then raises the
// event on which the service is made. Tests therefore start with a live service and empty caches,
// and reach the content system directly to count decodes and references.
class AbilityServiceTest : public WorldTest {
protected:
    // With `sampleContent` set, the content system reads the repository's content folder instead
    // of the temporary one. The temporary folder is written in both cases and also holds the
    // cache. The process id in its name keeps test processes running side by side out of each
    // other's files.
    explicit AbilityServiceTest(bool sampleContent = false)
        : root(std::filesystem::temp_directory_path() /
               ("gorvane-abilities-" + std::to_string(::getpid()))),
          folder(root / "content") {
        // The entries differ on purpose: ember has both icons and an effect, tide has an effect
        // but no icons, and the broken icon is not valid JSON. Burn points at an icon that exists,
        // Paralyze at one that does not.
        folder.Add("Fire/IC_Ab-ember_01a.png", "Sprite", {}, "a.json", kSprite);
        folder.Add("Fire/IC_Ab-ember_01b.png", "Sprite", {}, "b.json", kSprite);
        folder.Add("Fire/Ab-ember.asset", "VfxCoreData", {}, "ember.json", kVfx);
        folder.Add("Water/Ab-tide.asset", "VfxCoreData", {}, "tide.json", kVfx);
        folder.Add("Earth/IC_Ab-broken_01a.png", "Sprite", {}, "broken.json", "{not json");
        folder.Add("BurnEffectData", "EffectData", {}, "burn.json",
                   R"({"_iconReference": "Effects/IC_Burn.png"})");
        folder.Add("Effects/IC_Burn.png", "Sprite", {}, "burn-icon.json", kSprite);
        folder.Add("ParalyzeEffectData", "EffectData", {}, "paralyze.json",
                   R"({"_iconReference": "Effects/IC_Missing.png"})");
        // Comes after the last `Add`, so that the catalog lists all the entries above, and before
        // the content system is created on this folder.
        folder.WriteCatalog();
        content::ContentSettings settings;
        settings.location =
            sampleContent ? std::string(GORVANE_SOURCE_DIR) + "/content" : folder.root().string();
        // Lies under `root`, so the destructor's single `remove_all` deletes the cache as well.
        settings.cacheFolder = root / "cache";
        content = content::ContentSystem::Create(std::move(settings));
        RegisterVfxContent(*content);
        content::ContentSystem::Install(content);
        catalogue->Add("ab-ember", Genesis::Fire);
        catalogue->Add("ab-tide", Genesis::Water);
        catalogue->Add("ab-broken", Genesis::Earth);
        // `Add` hands back the stored record, so its element list can be emptied in place. This
        // gives a known id with no element to build asset keys from.
        catalogue->Add("ab-empty", Genesis::None).Genesis = json::List<Genesis>::Empty();
        locator().Register<IGlobalDatabaseService>(catalogue);
        app::InstallLoginServices({"AbilitySystem"});
        // Must follow both the catalogue's registration and the installation of the login
        // services, because the service is made in answer to this event. The next line looks it up
        // without stepping the world, so it has to exist when `Invoke` returns.
        bus().Invoke(AfterStartGlobalIniatilizationEvent{});
        // The cast to the concrete class gives the tests the cache counters and `IsDisposed`. If
        // no service was made, the pointer is null, which the first test asserts against.
        service = std::dynamic_pointer_cast<AbilitySystem>(locator().Get<IAbilityService>());
    }
    // The world goes first, while the content system is still held here; the files are deleted
    // last, after this fixture has let go of the content system that uses them.
    ~AbilityServiceTest() override {
        TeardownWorld();
        content.reset();
        std::filesystem::remove_all(root);
    }

    // Only the type is required. The attribute index is an optional float, so a test can pass a
    // missing index or a fractional one such as 1.5.
    static AbilityEffectSpecDbo Spec(AbilityEffectType type,
                                     std::optional<float> attribute = std::nullopt,
                                     bool negative = false,
                                     std::optional<Genesis> genesis = std::nullopt) {
        AbilityEffectSpecDbo effect;
        effect.Type = type;
        effect.AttributeIndex = attribute;
        effect.IsNegativeEffect = negative;
        effect.Genesis = genesis;
        return effect;
    }

    std::filesystem::path root;
    ContentFolder folder;
    std::shared_ptr<content::ContentSystem> content;
    // The locator holds this same object, so an ability added here after the service was made is
    // still found by it. The sample content test depends on that.
    std::shared_ptr<AbilityCatalogue> catalogue = std::make_shared<AbilityCatalogue>();
    std::shared_ptr<AbilitySystem> service;
};

TEST_F(AbilityServiceTest, ARecordIsBuiltOnceWithItsAssets) {
    ASSERT_NE(service, nullptr) << "made on the catalogue's event";
    auto ember = Await(service->GetAbilityDataAsync("ab-ember"));
    ASSERT_NE(ember, nullptr);
    EXPECT_NE(ember->NormalIconReference(), nullptr);
    EXPECT_NE(ember->DeactivatedIconReference(), nullptr);
    ASSERT_NE(ember->VfxReference(), nullptr);
    EXPECT_EQ(ember->VfxReference()->AnimationType(), AnimActionType::CastFront);
    ASSERT_TRUE(ember->VfxReference()->VfxCoreInfo());
    EXPECT_EQ(ember->VfxReference()->VfxCoreInfo()->at(0).effect->name, "VFX_Impact");
    EXPECT_EQ(ember->AbilityDescription(), "About ab-ember");
    // Taken after the first request has finished, so any decode caused by the second one would
    // show as a difference.
    const auto decoded = content->DecodeCount();
    EXPECT_EQ(Await(service->GetAbilityDataAsync("ab-ember")), ember) << "the same record";
    EXPECT_EQ(content->DecodeCount(), decoded) << "the second request loads nothing";

    // Absent icons leave their fields empty; the record keeps its effect description.
    auto tide = Await(service->GetAbilityDataAsync("ab-tide"));
    ASSERT_NE(tide, nullptr);
    EXPECT_EQ(tide->NormalIconReference(), nullptr);
    EXPECT_NE(tide->VfxReference(), nullptr);
    // A missing icon is an accepted case and must not be reported as an asset that was not found.
    EXPECT_FALSE(logs.Contains("Not found assetReference"));
    // Counts ember and tide; the repeated request for ember adds no second entry.
    EXPECT_EQ(service->CachedAbilityCount(), 2u);
}

TEST_F(AbilityServiceTest, UnknownIdsAndBrokenAssetsCacheNothing) {
    // An unknown id is not a fault: the request completes with null and logs an error. A known
    // ability whose assets cannot be loaded, or whose keys cannot be formed, faults instead, so
    // callers have to handle both outcomes.
    EXPECT_EQ(Await(service->GetAbilityDataAsync("ab-unknown")), nullptr);
    EXPECT_TRUE(
        logs.Contains(log::Level::Error, "Error: Not found abilitiesDictionary id[ab-unknown]"));
    auto broken = service->GetAbilityDataAsync("ab-broken");
    // Waits for completion only, so that the fault can then be read from the task itself.
    RunUntil([&] { return broken.IsCompleted(); });
    EXPECT_TRUE(broken.IsFaulted()) << "a load that fails fails the request";
    auto empty = service->GetAbilityDataAsync("ab-empty");
    RunUntil([&] { return empty.IsCompleted(); });
    EXPECT_TRUE(empty.IsFaulted()) << "no element: no keys";
    EXPECT_EQ(service->CachedAbilityCount(), 0u);
}

TEST_F(AbilityServiceTest, EffectIds) {
    using T = AbilityEffectType;
    // For attribute modifiers the sign flag picks Buff or Debuff and the index picks the name, so
    // index 3 with the flag set gives "DebuffThrim". An index of 6, 1.5 or none at all gives an
    // empty id. Elemental effects put the element before Weakness or Strength, and the remaining
    // types here use their own name. The spelling "Ressurrect" is part of the id.
    const std::pair<AbilityEffectSpecDbo, const char*> cases[] = {
        {Spec(T::AttributeModifier, 0), "BuffSpeed"},
        {Spec(T::AttributeModifier, 1, true), "DebuffPower"},
        {Spec(T::AttributeModifier, 2), "BuffAccuracy"},
        {Spec(T::AttributeModifier, 3, true), "DebuffThrim"},
        {Spec(T::AttributeModifier, 4), "BuffStrength"},
        {Spec(T::AttributeModifier, 5, true), "DebuffHealth"},
        {Spec(T::AttributeModifier, 6), ""},
        {Spec(T::AttributeModifier, 1.5f), ""},
        {Spec(T::AttributeModifier), ""},
        {Spec(T::ElementalWeakness, std::nullopt, false, Genesis::Fire), "FireWeakness"},
        {Spec(T::ElementalStrength, std::nullopt, false, Genesis::DarkMatter),
         "DarkMatterStrength"},
        {Spec(T::Burn), "Burn"},
        {Spec(T::Ressurrect), "Ressurrect"},
        {Spec(T::NoEffect), "NoEffect"},
    };
    for (const auto& [effect, id] : cases)
        EXPECT_EQ(service->GetAbilityEffectId(effect), id);
}

TEST_F(AbilityServiceTest, EffectAssetsShareOneLoadAndAreReleasedAtLogout) {
    EXPECT_EQ(Await(service->GetEffectDataAsync("NoEffect")), nullptr);
    EXPECT_EQ(Await(service->GetEffectDataAsync("Especial")), nullptr);
    EXPECT_EQ(content->DecodeCount(), 0u) << "ids without an asset touch no content";

    // Both requests are made before either is awaited, so the second one finds the first still
    // running and joins it. That is why one load is counted and both tasks yield the same pointer.
    auto a = service->GetEffectDataAsync("Burn");
    auto b = service->GetEffectDataAsync("Burn");
    EXPECT_EQ(service->RunningEffectLoadCount(), 1u);
    auto burn = Await(a);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(Await(b), burn);
    EXPECT_EQ(burn->IconReference().RuntimeKey(), "Effects/IC_Burn.png");
    EXPECT_EQ(service->RunningEffectLoadCount(), 0u);
    // Two callers asked for the asset, yet the count is 1: references belong to the cache and not
    // to the callers, so one release at logout is enough to unload it.
    EXPECT_EQ(content->ReferenceCount("BurnEffectData"), 1) << "one reference kept by the cache";

    // The record stays in scope through the logout below. Its assets are unloaded all the same, so
    // holding a record does not keep its content loaded.
    auto record = Await(service->GetAbilityDataAsync("ab-ember"));
    EXPECT_TRUE(content->IsLoaded("Fire/Ab-ember.asset"));
    bus().Invoke(AfterLogoutEvent{});
    // The fixture's own pointer keeps the service object alive after the locator has dropped it,
    // which is what allows its state to be checked here.
    EXPECT_TRUE(service->IsDisposed());
    EXPECT_EQ(locator().Get<IAbilityService>(), nullptr);
    EXPECT_FALSE(content->IsLoaded("BurnEffectData"));
    EXPECT_FALSE(content->IsLoaded("Fire/Ab-ember.asset"));
    EXPECT_FALSE(content->IsLoaded("Fire/IC_Ab-ember_01a.png"));
    EXPECT_EQ(service->CachedEffectCount(), 0u);
}

TEST_F(AbilityServiceTest, PreloadingAMatchLoadsEachEffectOnceAndItsIcon) {
    using T = AbilityEffectType;
    Await(service->SetupEffectsData(
        {Spec(T::Burn), Spec(T::Burn), Spec(T::Burn), Spec(T::NoEffect)}));
    // Of the four specs, three name the same effect and `NoEffect` has no asset, which leaves one
    // cached entry. The reference count of 1 below shows that the repeats took no extra
    // references.
    EXPECT_EQ(service->CachedEffectCount(), 1u);
    EXPECT_EQ(content->ReferenceCount("BurnEffectData"), 1);
    EXPECT_TRUE(content->IsLoaded("Effects/IC_Burn.png"));
    // The number after the class name is part of the logged text, so these matches fail if the
    // message changes it.
    EXPECT_TRUE(logs.Contains("AbilitySystem:169 Preload all Effects done."));
    EXPECT_TRUE(logs.Contains("AbilitySystem:175 Preloading sprite: BurnEffectData"));

    // An effect whose icon is missing ends the preloading with a log line, not a failure.
    auto preload = service->SetupEffectsData({Spec(T::Paralyze), Spec(T::Taunt)});
    Await(preload);
    EXPECT_FALSE(preload.IsFaulted());
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "AbilitySystem:189 Error on Preloading Effect Sprites: ["));
    // Taunt has no asset in the test folder, so asking for it again still gives null.
    EXPECT_EQ(Await(service->GetEffectDataAsync("Taunt")), nullptr) << "none stays cached";
}

class SampleAbilityContentTest : public AbilityServiceTest {
protected:
    SampleAbilityContentTest() : AbilityServiceTest(true) {}
};

TEST_F(SampleAbilityContentTest, EverySampleAbilityHasIconsAndAPlayableDescription) {
    std::ifstream file(std::string(GORVANE_SOURCE_DIR) +
                       "/data/ServerWorld/Default/GameCatalogue.json");
    // Hides the fixture's member of the same name, which is why the service's catalogue is written
    // as `this->catalogue` further down.
    const auto catalogue = nlohmann::json::parse(file);
    int abilities = 0;
    for (const auto& entry : catalogue.at("storage")) {
        if (entry.at("collection") != "Abilities")
            continue;
        // `FromJson` takes text, so the parsed value is turned back into a string first.
        const auto dbo = json::FromJson<AbilityDbo>(entry.at("value").dump());
        // Has to happen before the request, because the service looks the id up in this catalogue.
        // An entry the fixture already added under the same id is replaced by the one from the
        // data file.
        this->catalogue->abilities->insert_or_assign(dbo.Id.Str(), dbo);
        auto record = Await(service->GetAbilityDataAsync(dbo.Id.Str()));
        ASSERT_NE(record, nullptr) << dbo.Id.Str();
        EXPECT_NE(record->NormalIconReference(), nullptr) << dbo.Id.Str();
        EXPECT_NE(record->DeactivatedIconReference(), nullptr) << dbo.Id.Str();
        ASSERT_NE(record->VfxReference(), nullptr) << dbo.Id.Str();
        ASSERT_TRUE(record->VfxReference()->VfxCoreInfo()) << dbo.Id.Str();
        // Becomes true once one step uses a template with a monster feedback time. An ability
        // without such a step would play its effects but never reach the moment at which the hit
        // is applied.
        bool feedback = false;
        for (const auto& step : *record->VfxReference()->VfxCoreInfo()) {
            if (step.effect) {
                // The begin and end iterators come from separate calls, so `SampleVfxTemplates`
                // must return the same container each time.
                const auto found = std::find_if(
                    SampleVfxTemplates().begin(), SampleVfxTemplates().end(),
                    [&](const VfxTemplateSettings& s) { return s.name == step.effect->name; });
                ASSERT_NE(found, SampleVfxTemplates().end());
                feedback = feedback || found->hasMonsterFeedbackTime;
            }
        }
        EXPECT_TRUE(feedback) << dbo.Id.Str() << " applies its hit";
        ++abilities;
    }
    // An exact count, so the test cannot pass by matching no entries at all. It has to change
    // together with the number of abilities in the data file.
    EXPECT_EQ(abilities, 12);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "Error"));
    for (const char* effect : {"Burn", "BuffThrim", "DebuffHealth", "InstantHeal"}) {
        auto asset = Await(service->GetEffectDataAsync(effect));
        ASSERT_NE(asset, nullptr) << effect;
        // Checks only that the icon's key leads to a place in the content; the sprite itself is
        // not loaded here.
        EXPECT_FALSE(content->Locate(asset->IconReference().RuntimeKey()).empty()) << effect;
    }
}

}  // namespace
}  // namespace gorvane::testing
