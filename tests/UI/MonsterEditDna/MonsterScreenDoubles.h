/*
 * Supplies monster screen tests with in-memory services whose answers come from plain public
 * fields, plus a helper that builds the DNA editing scene. A test fills the roster's `records`,
 * and the roster copies the current one into a single shared monster object, which reads its
 * attributes straight from that copy. The player data service notes the changes it is asked for
 * and returns answers prepared beforehand, without altering the roster's records. Services have to
 * be registered by the test itself, and the built screen still needs its `Setup` call.
 */
#pragma once
// Doubles for the monster screens' tests: a monster that shows its record's attributes,
// stamina, abilities, genesis and match history; a roster of such records with a selected
// position and one shown monster; a player data service that records the monster changes it is
// asked for and answers as told; a catalogue with the sample DNA records.
#include <memory>
#include <string>
#include <vector>

#include "Audio/IAudioService.h"
#include "Backend/Services/IAnalyticsService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Engine/Engine.h"
#include "UI/MonsterEditDna/EditDnaScene.h"
#include "UI/MonsterEditDna/EditDnaScreen.h"
#include "tests/Support/CountingIntros.h"
#include "tests/Support/IdleCatalogue.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/UserDataFakes.h"

namespace gorvane::testing {

// Works out its answers from `record` at the time of the call and caches nothing, so assigning a
// new record changes what the monster reports at once.
class StatMonster : public RecordMonster {
public:
    using RecordMonster::RecordMonster;
    // The positions used in these six getters have to match the order of `names` in
    // `MonsterRecord`. Changing one without the other would swap attributes silently.
    AttributeDbo SpeedAttribute() const override { return At(0); }
    AttributeDbo PowerAttribute() const override { return At(1); }
    AttributeDbo DexterityAttribute() const override { return At(2); }
    AttributeDbo FocusAttribute() const override { return At(3); }
    AttributeDbo StrengthAttribute() const override { return At(4); }
    AttributeDbo HealthAttribute() const override { return At(5); }
    float EnergyAttribute() const override { return record.CurrentEnergyPoints.Percentage; }
    std::vector<AbilitySlotDbo> Abilities() const override {
        return {record.Abilities.begin(), record.Abilities.end()};
    }
    std::vector<Genesis> TypeGenesis() const override {
        return {record.Genesis.begin(), record.Genesis.end()};
    }
    // A record without a history yields a default one, so the pointer is not followed when it is
    // null.
    MonsterMatchHistory MatchHistory() const override {
        return record.MatchHistory ? *record.MatchHistory : MonsterMatchHistory{};
    }

private:
    // A missing position gives a default attribute. Records made without an attribute list, such
    // as `MonsterRecord("99", "Stranger", 1, Tier::F2P)`, can therefore be shown too.
    AttributeDbo At(std::size_t i) const {
        return i < record.Attributes.size() ? record.Attributes[i] : AttributeDbo{};
    }
};

// A monster record: attributes in the server's order speed, power, dexterity, focus, strength,
// health.
inline MonsterDbo MonsterRecord(std::string id, std::string nickname, std::uint32_t level,
                                Tier tier, std::vector<float> attributes = {}) {
    static const char* const names[] = {"speed", "power",    "dexterity",
                                        "focus", "strength", "health"};
    MonsterDbo record;
    record.NftId = std::move(id);
    record.Nickname = std::move(nickname);
    record.Level = level;
    record.Tier = tier;
    record.Attributes = json::List<AttributeDbo>::Empty();
    // Values past the sixth are dropped and a shorter list leaves the record short. One number
    // fills three fields of the attribute: in {9, 10, 8, 8, 8, 9} the second entry becomes "power"
    // with 10 in all three.
    for (std::size_t i = 0; i < attributes.size() && i < 6; ++i)
        record.Attributes.push_back(
            AttributeDbo{attributes[i], attributes[i], attributes[i], json::Text(names[i])});
    return record;
}

// The methods that return a monster overwrite `shown` and return that same pointer. A caller that
// kept an earlier result therefore sees it turn into the newly selected monster, so compare ids
// taken before the step, not pointers.
class RecordRoster : public IdleMonsterPersistence {
public:
    std::vector<MonsterDbo> records;
    int index = 0;
    std::shared_ptr<StatMonster> shown = std::make_shared<StatMonster>();
    std::vector<std::string> reloaded;

    MonsterDbo GetCurrentIndexMonsterDbo() const override {
        if (records.empty())
            return {};
        // An index past the end falls back to the first record. A negative one does as well,
        // because the cast to an unsigned type makes it very large.
        return records[static_cast<std::size_t>(index) < records.size() ? index : 0];
    }
    std::shared_ptr<IMonster> GetCurrentIndexImonster() override {
        shown->record = GetCurrentIndexMonsterDbo();
        return shown;
    }
    // Shows the given record without moving `index` or touching `records`, so the shown monster
    // need not be in the list.
    std::shared_ptr<IMonster> SetupMonster(const MonsterDbo& record) override {
        shown->record = record;
        return shown;
    }
    std::vector<MonsterDbo> MonsterDboList() const override { return records; }
    std::shared_ptr<IMonster> HandleSelectLeftButtonClick(
        const std::shared_ptr<IMonster>&) override {
        // The size is added before the 1 is taken away so that the remainder can't be negative:
        // with two records, index 0 gives (0 + 2 - 1) % 2 = 1. The empty list is handled first
        // because a remainder by zero is undefined.
        index = records.empty() ? 0
                                : (index + static_cast<int>(records.size()) - 1) %
                                      static_cast<int>(records.size());
        return GetCurrentIndexImonster();
    }
    std::shared_ptr<IMonster> HandleSelectRightButtonClick(
        const std::shared_ptr<IMonster>&) override {
        // Wraps at the end: with two records, index 1 gives (1 + 1) % 2 = 0.
        index = records.empty() ? 0 : (index + 1) % static_cast<int>(records.size());
        return GetCurrentIndexImonster();
    }
    std::shared_ptr<IMonster> SetMonsterIndex(int value) override {
        // Stored without a range check. An index outside the list stays in the field, while the
        // monster returned is the first record.
        index = value;
        return GetCurrentIndexImonster();
    }
    // The server's copy, as the next read gives it.
    std::vector<MonsterDbo> serverCopy;
    // Notes the id even when nothing matches. A match replaces the entry in `records`, but `shown`
    // keeps its old copy until the next call that fills it.
    tasks::Task<void> UpdateSingleMonster(std::string id) override {
        reloaded.push_back(id);
        for (const MonsterDbo& stored : serverCopy)
            for (MonsterDbo& record : records)
                if (record.NftId == stored.NftId && stored.NftId == id)
                    record = stored;
        return tasks::CompletedTask();
    }
};

// The request is noted first and the answer field is read at that moment, so a test sets the
// answer before it triggers the action and checks the lists afterwards.
class MonsterChangesDatabase : public FakeMonsterGrowth,
                               public FakeMonsterRoster,
                               public FakeInventory,
                               public FakeProgress {
public:
    std::vector<IncreaseAttributePayload> increases;
    IncreaseAttributeResponse increaseAnswer{true, nullptr};
    std::vector<RenameMonsterPayload> renames;
    RenameMonsterResponse renameAnswer{true, nullptr};
    // Holds just the monster ids of level requests, which succeed every time.
    std::vector<std::string> levels;
    std::map<std::string, ItemStackDbo> stacks;

    tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) override {
        increases.push_back(payload);
        return tasks::FromResult(increaseAnswer);
    }
    tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) override {
        renames.push_back(payload);
        return tasks::FromResult(renameAnswer);
    }
    tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) override {
        levels.push_back(payload.MonsterId.Str());
        return tasks::FromResult(IncreaseLevelResponse{true, nullptr});
    }
    // Builds a new map on each call, so a result already handed out does not change when the test
    // edits `stacks`. Entries go in sorted by id, the order of `std::map`.
    tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() override {
        auto map = std::make_shared<json::OrderedMap<std::string, ItemStackDbo>>();
        for (const auto& [id, stack] : stacks)
            map->insert_or_assign(id, stack);
        return tasks::FromResult(ReadOnlyMap<std::string, ItemStackDbo>(map));
    }
};

// The sample catalogue's six DNA records ("Health" names the health record).
class DnaCatalogue : public IdleCatalogue {
public:
    std::shared_ptr<json::OrderedMap<std::string, DnaDbo>> dna =
        std::make_shared<json::OrderedMap<std::string, DnaDbo>>();
    DnaCatalogue() {
        // This order differs from the attribute order in `MonsterRecord`: "Speed" has index 4 here
        // but is attribute 0 there. Look records up by name, not by attribute position.
        const char* const names[] = {"Dexterity", "Focus", "Health", "Power", "Speed", "Strength"};
        for (int i = 0; i < 6; ++i) {
            DnaDbo record;
            record.Name = names[i];
            record.Description = std::string("About ") + names[i];
            record.ValueFormat = "{0:F0}";
            record.Effects = json::List<Effect>::Empty();
            record.Effects.push_back(Effect{json::Text(names[i]), json::Text(" pts"), 2, 10});
            record.Index = i;
            dna->insert_or_assign(names[i], record);
        }
    }
    View<DnaDbo> FetchDna() override { return dna; }
};

// The DNA editing screen's scene built into the active scene (its set-up not run).
inline std::shared_ptr<EditDnaScreen> BuildEditDnaForTest(engine::Engine& engine) {
    // The scene is built between `BeginBuild` and `EndBuild`, and the search comes after. It looks
    // at root objects alone and returns the first match, so a screen left over from an earlier
    // build in the same scene could be found instead. The result is null when no root carries the
    // component.
    auto scene = engine.scenes().activeScene();
    engine.BeginBuild(scene);
    BuildEditDnaScene(*scene, {nullptr, nullptr, nullptr,
                               DnaEffectsIconData::Load(data::DataAssets(), "Default")});
    engine.EndBuild();
    for (const auto& root : scene->GetRootGameObjects())
        if (auto found = root->GetComponent<EditDnaScreen>())
            return found;
    return nullptr;
}

class QuietAudio : public IAudioService {
public:
    // Counts `PlayAudio` calls alone; sounds asked for through `PlayUiAudioData` leave it
    // unchanged.
    int played = 0;
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {
        ++played;
    }
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

// "<screen> <reason> <detail>" per screen-ended record.
class EndedScreens : public IAnalyticsService {
public:
    std::vector<std::string> ended;
    // The enums are written as their integer values, so reordering them changes the strings that
    // tests expect. The unnamed float is left out of the record.
    void RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason, float,
                           std::string detail) override {
        ended.push_back(std::to_string(static_cast<int>(screen)) + " " +
                        std::to_string(static_cast<int>(reason)) + " " + detail);
    }
};

}  // namespace gorvane::testing
