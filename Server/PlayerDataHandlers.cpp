/*
 * Answers the player-data calls of the embedded game server: generating, re-rolling, renaming and
 * levelling monsters, filling their ability slots and choosing battle teams. Install binds the
 * RPCs to one shared Handlers object, whose dice make the random rolls. A typical changing call
 * reads the caller's record from storage, checks the request, alters a copy in memory and writes
 * it back only when nothing was refused. Monsters, body parts, unlocked abilities and saved teams
 * are separate storage records, while the current teams, the default monster and the list of
 * generated monsters sit in the account metadata. GrantStarterMonster takes the same generation
 * path without spending a slot.
 */
#include "Server/PlayerDataHandlers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/BattleTeamDbo.h"
#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/RaceDbo.h"
#include "Backend/Payloads/ChangeAbilityPayload.h"
#include "Backend/Payloads/IdPayload.h"
#include "Backend/Payloads/IncreaseAttributePayload.h"
#include "Backend/Payloads/IncreaseLevelPayload.h"
#include "Backend/Payloads/ReadMonsterPayload.h"
#include "Backend/Payloads/RenameMonsterPayload.h"
#include "Backend/Payloads/RerollPayload.h"
#include "Backend/Payloads/SetBattleMonstersPayload.h"
#include "Backend/Payloads/SetBattleTeamPayload.h"
#include "Backend/Payloads/SetBattleTeamsToBattlePayload.h"
#include "Backend/Responses/GetLastBattleTeamResponse.h"
#include "Backend/Responses/GetNFTsResponse.h"
#include "Backend/Responses/IncreaseAttributeResponse.h"
#include "Backend/Responses/IncreaseLevelResponse.h"
#include "Backend/Responses/RandomizeDNAResponse.h"
#include "Backend/Responses/ReadMonsterSkillsResponse.h"
#include "Backend/Responses/RenameMonsterResponse.h"
#include "Backend/Responses/SetBattleMonstersResponse.h"
#include "Backend/Responses/SetBattleTeamResponse.h"
#include "Backend/Responses/SetBattleTeamsToBattleResponse.h"
#include "Backend/Responses/UpdateMonsterResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Settings/DatabaseSettings.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Json.h"
#include "Server/Battle/BattleRules.h"
#include "Server/GeneratorSlots.h"

namespace gorvane {

namespace {

using gameserver::ApiResponseException;
using gameserver::ErrorKind;
using gameserver::ReadPermission;
using gameserver::WritePermission;
using gameserver::WriteStorageObject;
using gameserver::embedded::EmbeddedServer;
using gameserver::embedded::Register;
using gameserver::embedded::RpcContext;
using Json = nlohmann::json;
using DB = UserDatabaseSystem;

// These names become the attribute ids of a generated monster, and IncreaseAttribute finds an
// attribute by comparing that id. Changing a name here leaves monsters already stored with the old
// one.
const char* const kAttributeNames[] = {"speed", "power",    "dexterity",
                                       "focus", "strength", "health"};
// RollGenesis indexes this array with a roll of 0 to 5, so its length and that range have to
// change together.
const Genesis kGeneses[] = {Genesis::Fire,  Genesis::Water, Genesis::Toxic,
                            Genesis::Earth, Genesis::Ice,   Genesis::DarkMatter};
// The body-part layers a generated (free-to-play) monster wears: Body, Mouth, and the
// free-to-play back and face accessories.
const int kLayers[] = {29, 24, 44, 13};

// One key form serves the monster, its body parts and its unlocked abilities, so a single id finds
// all three records in their collections. NextNftId relies on the prefix when it cuts the id back
// out of a key.
std::string NftKey(const std::string& nftId) {
    return DB::NftKeyPrefix + nftId;
}

// Turns a context without a server into an Internal error, so the handlers can use the reference
// without a check of their own.
EmbeddedServer& ServerOf(const RpcContext& context) {
    if (!context.Server)
        throw ApiResponseException(ErrorKind::Internal, "No server.");
    return *context.Server;
}

// ---- storage of the caller ----------------------------------------------------------------

template <class T>
std::optional<T> ReadObject(const EmbeddedServer& server, const char* collection,
                            const std::string& key, const std::string& owner) {
    auto object = server.ReadStorage(collection, key, owner);
    // An absent object is an ordinary result here, not an error: callers turn the empty optional
    // into a refusal, an empty list or a default.
    if (!object)
        return std::nullopt;
    return json::FromJson<T>(object->Value);
}

// Serialises a record and stores it under the owner's id. The permissions let the owner's client
// read the record but not write it, so a change has to go through a handler and its checks.
template <class T>
void WriteObject(EmbeddedServer& server, const std::string& owner, const char* collection,
                 const std::string& key, const T& value) {
    WriteStorageObject object;
    object.Collection = collection;
    object.Key = key;
    object.Value = json::ToJson(value);
    object.PermissionRead = ReadPermission::OwnerRead;
    object.PermissionWrite = WritePermission::NoWrite;
    server.WriteStorage(owner, object);
}

// Looks only among the owner's own objects. This is the ownership check of the handlers: another
// player's monster id gives the same empty result as an id that does not exist.
std::optional<MonsterDbo> FindMonster(const EmbeddedServer& server, const std::string& owner,
                                      const std::string& nftId) {
    return ReadObject<MonsterDbo>(server, DB::MonstersCollection, NftKey(nftId), owner);
}

// Takes the monster by value, so blanking the body parts below leaves the caller's copy as it was.
// The storage key comes from the monster's own NftId, which must therefore be set before the call.
void StoreMonster(EmbeddedServer& server, const std::string& owner, MonsterDbo monster) {
    monster.MonsterBodyPart = MonsterBodyPartDbo{};  // body parts live in their own collection
    WriteObject(server, owner, DB::MonstersCollection, NftKey(monster.NftId.Str()), monster);
}

// Reads the player's whole monster collection, in the order the storage lists it. The body parts
// in these records are blank, as StoreMonster leaves them.
std::vector<MonsterDbo> Roster(const EmbeddedServer& server, const std::string& owner) {
    std::vector<MonsterDbo> monsters;
    for (const auto& object : server.ListStorage(DB::MonstersCollection, owner))
        monsters.push_back(json::FromJson<MonsterDbo>(object.Value));
    return monsters;
}

// A player who has no stored selection yet gets an empty vector, which lets MakeMonster append to
// the result without a special case.
std::vector<std::string> InGameIds(const EmbeddedServer& server, const std::string& owner) {
    std::vector<std::string> ids;
    if (auto stored = ReadObject<DB::AccountActiveMonsters>(
            server, DB::UserInGameMonstersCollection, owner, owner))
        for (const auto& id : stored->MonstersIds)
            ids.push_back(id.Str());
    return ids;
}

// Replaces the whole selection with the given ids, so a caller that wants to add one must read the
// old list first, as MakeMonster does. The owner's id serves as both the owner and the key, which
// gives each player one such record.
void StoreInGameIds(EmbeddedServer& server, const std::string& owner,
                    const std::vector<std::string>& ids) {
    DB::AccountActiveMonsters stored;
    stored.MonstersIds = json::List<json::Text>::Empty();
    for (const auto& id : ids)
        stored.MonstersIds.push_back(json::Text(id));
    WriteObject(server, owner, DB::UserInGameMonstersCollection, owner, stored);
}

// ---- account metadata ---------------------------------------------------------------------

Json Metadata(const EmbeddedServer& server, const std::string& userId) {
    auto account = server.FindAccount(userId);
    if (!account)
        throw ApiResponseException(ErrorKind::NotFound, "Account not found.");
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object. Such text, like valid JSON of another type, therefore counts as empty metadata,
    // and callers can look up keys without checking the type first.
    Json metadata = Json::parse(account->User.Metadata, nullptr, false);
    return metadata.is_object() ? metadata : Json::object();
}

// Reads the metadata, lets the callback change it and writes the whole document back, so keys the
// callback does not touch survive. The callback should work on the object it is handed, not on
// metadata read earlier, which may lack later changes.
void UpdateMetadata(EmbeddedServer& server, const std::string& userId,
                    const std::function<void(Json&)>& change) {
    Json metadata = Metadata(server, userId);
    change(metadata);
    server.SetMetadata(userId, metadata.dump());
}

// Builds the team entry that is kept in the account metadata. The mode is stored as its number,
// and the ids as plain strings under "monsterIds", the key GetLastTeam reads.
Json TeamJson(const std::string& id, const std::string& name,
              const std::vector<std::string>& monsterIds, BattleMode mode) {
    return Json{{"id", id},
                {"teamName", name},
                {"battleMode", static_cast<int>(mode)},
                {"monsterIds", monsterIds}};
}

// Names the metadata key that holds the team chosen for a mode, giving each of the three modes its
// own entry. Any other value gives null, which the caller must test before using the result as a
// key.
const char* ModeEntry(BattleMode mode) {
    switch (mode) {
        case BattleMode::x1:
            return "currentBattleTeamModeOne";
        case BattleMode::x2:
            return "currentBattleTeamModeTwo";
        case BattleMode::x3:
            return "currentBattleTeamModeThree";
        default:
            return nullptr;
    }
}

// ---- rolls --------------------------------------------------------------------------------

// Random rolls of the server; the seed source makes a run repeatable for tests.
struct Dice {
    std::mt19937 engine{20240611u};
    // Both ends are included, so Roll(5, 8) can give 5, 6, 7 or 8. Each roll advances the engine,
    // so adding, removing or reordering rolls changes the later results of a run with the same
    // seed.
    int Roll(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
};

json::List<AttributeDbo> RollAttributes(Dice& dice) {
    auto attributes = json::List<AttributeDbo>::Empty();
    for (const char* name : kAttributeNames) {
        // A new monster keeps points to spend: six rolls of 5 to 8 use at most 48 of the 54
        // points of a new free-to-play monster.
        const float value = static_cast<float>(dice.Roll(5, 8));
        // The base value and the two values beside it start equal. IncreaseAttribute later raises
        // the base and current values together.
        attributes.push_back(AttributeDbo{value, value, value, json::Text(name)});
    }
    return attributes;
}

json::List<Genesis> RollGenesis(Dice& dice) {
    auto genesis = json::List<Genesis>::Empty();
    // The list always gets exactly one genesis, and MakeMonster depends on that when it reads
    // element 0 to pick the abilities.
    genesis.push_back(kGeneses[dice.Roll(0, 5)]);
    return genesis;
}

// Skin ids are "<part label>_<variant>" as the sample content names its sprites; the body
// carries five colours (hex digits without "#").
MonsterBodyPartDbo BodyPartsFor(const std::string& raceId, Dice& dice) {
    static const char* const kPalette[] = {"d2452b", "f2a33a", "2b6fd2", "8fd3f2",
                                           "7a6a55", "c2b59b", "5fbf4a", "a04ad0"};
    // Rolls one variant for the whole monster and builds a skin for each layer in kLayers. The
    // result goes to its own collection, because StoreMonster strips the parts from the monster
    // record.
    MonsterBodyPartDbo parts;
    parts.Current = decltype(parts.Current)::Empty();
    parts.Original = decltype(parts.Original)::Empty();
    parts.Available = decltype(parts.Available)::Empty();
    // The single roll gives "01" or "02" and is shared by all layers, so the parts match: with
    // "02" the body is "Body02_base" and the mouth "Mouth02_base".
    const std::string variant = "0" + std::to_string(dice.Roll(1, 2));
    for (int layer : kLayers) {
        MonsterSkinInfo skin;
        switch (static_cast<MonsterLayer>(layer)) {
            case MonsterLayer::Body:
                skin.Id = "Body" + variant + "_base";
                break;
            case MonsterLayer::Mouth:
                skin.Id = "Mouth" + variant + "_base";
                break;
            case MonsterLayer::BackAccessory:
                skin.Id = "Back_GMBA" + variant;
                break;
            default:
                skin.Id = "Face_GMFA" + variant;
                break;
        }
        skin.Name = raceId + " layer " + std::to_string(layer);
        skin.Description = "";
        skin.Layer = static_cast<MonsterLayer>(layer);
        // Layers other than the body keep this empty list. The body gets five separate palette
        // rolls, so the same colour can appear more than once; the range 0 to 7 matches the eight
        // entries of kPalette.
        skin.HexColor = json::List<json::Text>::Empty();
        if (skin.Layer == MonsterLayer::Body)
            for (int i = 0; i < 5; ++i)
                skin.HexColor.push_back(json::Text(kPalette[dice.Roll(0, 7)]));
        // A new monster wears its original skin and has nothing else to choose from, so the same
        // skin goes into all three maps, in Available as a list of one.
        parts.Current.insert_or_assign(layer, skin);
        parts.Original.insert_or_assign(layer, skin);
        parts.Available.insert_or_assign(layer, json::List<MonsterSkinInfo>{skin});
    }
    return parts;
}

// The race catalogue belongs to the system user, not to the player. An empty result makes
// MakeMonster refuse before anything is spent or stored.
std::vector<RaceDbo> Races(const EmbeddedServer& server) {
    std::vector<RaceDbo> races;
    for (const auto& object :
         server.ListStorage("Races", std::string(DatabaseSettings::SystemUserId)))
        races.push_back(json::FromJson<RaceDbo>(object.Value));
    return races;
}

// The catalogue's abilities of a genesis (those made for several kinds included), in catalogue
// order; an ability record that does not read is left out.
std::vector<std::string> AbilityIds(const EmbeddedServer& server, Genesis genesis) {
    std::vector<std::string> ids;
    for (const auto& object :
         server.ListStorage("Abilities", std::string(DatabaseSettings::SystemUserId))) {
        // The try block sits inside the loop so that one unreadable record costs only itself and
        // the rest of the catalogue still counts.
        try {
            const auto ability = json::FromJson<AbilityDbo>(object.Value);
            if (std::find(ability.Genesis.begin(), ability.Genesis.end(), genesis) !=
                ability.Genesis.end())
                ids.push_back(object.Key);
        } catch (const std::exception&) {
        }
    }
    return ids;
}

// A new monster's fixed ability (the one its Attack plays): the cheapest ability of its genesis
// that deals damage, the first by id among equal costs; the genesis's first ability when none
// does.
std::string FixedAbility(const EmbeddedServer& server, Genesis genesis) {
    std::string fixed;
    std::optional<std::uint32_t> cheapest;
    std::string first;
    for (const auto& object :
         server.ListStorage("Abilities", std::string(DatabaseSettings::SystemUserId))) {
        try {
            const auto ability = json::FromJson<AbilityDbo>(object.Value);
            // The genesis test comes before both candidates, so neither the fallback nor the
            // cheapest attack can come from a foreign genesis.
            if (std::find(ability.Genesis.begin(), ability.Genesis.end(), genesis) ==
                ability.Genesis.end())
                continue;
            if (first.empty())
                first = object.Key;
            // The strict comparison keeps the earlier ability on a tie: for damaging abilities
            // costing 3, 2 and 2, in that order, the second one wins. The empty optional lets the
            // first damaging ability in whatever it costs.
            if (battle::DealsDamage(ability) && (!cheapest || ability.Cost < *cheapest)) {
                cheapest = ability.Cost;
                fixed = object.Key;
            }
        } catch (const std::exception&) {
        }
    }
    // When the catalogue has no ability of this genesis at all, both strings are empty and so is
    // the result, which MakeMonster tests for.
    return fixed.empty() ? first : fixed;
}

// The id of a new monster: past every id of the owner's roster and every id generated for any
// player before (a server-wide counter), so no two players' monsters share an id and the two
// teams of a battle never collide.
std::string NextNftId(EmbeddedServer& server, const std::string& owner) {
    // The starting value makes 1001 the lowest id ever given. With roster ids 1001 and 1005 and a
    // counter of 1003, the highest is 1005, the result is "1006" and the counter becomes 1006.
    std::int64_t highest = 1000;
    for (const auto& object : server.ListStorage(DB::MonstersCollection, owner)) {
        const std::string id = object.Key.substr(std::string(DB::NftKeyPrefix).size());
        // A key whose remainder does not start with a number, or is too large for the type, makes
        // stoll throw. It is skipped, since it cannot collide with a numeric id.
        try {
            highest = std::max<std::int64_t>(highest, std::stoll(id));
        } catch (const std::exception&) {
        }
    }
    constexpr const char* kCounters = "ServerCounters";
    constexpr const char* kLastNftId = "lastGeneratedNftId";
    const std::string system(DatabaseSettings::SystemUserId);
    if (const auto counter = server.ReadStorage(kCounters, kLastNftId, system)) {
        // A missing or unreadable counter is passed over, and the roster and the base value alone
        // decide. The type check comes before the get, so a "last" of another type does not throw.
        const Json value = Json::parse(counter->Value, nullptr, false);
        if (value.is_object() && value.value("last", Json()).is_number_integer())
            highest = std::max<std::int64_t>(highest, value["last"].get<std::int64_t>());
    }
    const std::int64_t next = highest + 1;
    WriteStorageObject object;
    object.Collection = kCounters;
    object.Key = kLastNftId;
    object.Value = Json{{"last", next}}.dump();
    // The counter belongs to the system user and clients can neither read nor write it. It is
    // stored before the id is handed out, so the next call, for whichever player, starts above
    // this id even if the monster itself is never stored.
    object.PermissionRead = ReadPermission::NoRead;
    object.PermissionWrite = WritePermission::NoWrite;
    server.WriteStorage(system, object);
    return std::to_string(next);
}

// ---- handlers -----------------------------------------------------------------------------

struct Handlers {
    // One engine serves all calls on this object, so each roll depends on how many were made
    // before it, by any player.
    Dice dice;

    GetNFTsResponse GetNfts(const RpcContext& context) {
        GetNFTsResponse answer;
        answer.Success = true;
        answer.Monsters = json::List<MonsterDbo>(Roster(ServerOf(context), context.UserId));
        return answer;
    }

    // Checks that the caller owns every id before storing the selection, so one unknown id leaves
    // the old selection in place. The request's AsMonsters flag picks the form of the answer: the
    // monsters themselves or a plain success record.
    InGameMonstersAnswer SetInGame(const RpcContext& context, InGameMonstersPayload request) {
        EmbeddedServer& server = ServerOf(context);
        std::vector<MonsterDbo> monsters;
        for (const auto& id : request.MonsterIds) {
            auto monster = FindMonster(server, context.UserId, id);
            if (!monster) {
                // The answer form that carries monsters reports an unknown id by an exception,
                // while the other form has a success flag and a message to carry the refusal.
                if (request.AsMonsters)
                    throw ApiResponseException(ErrorKind::InvalidArgument, "Unknown monster " + id);
                return InGameMonstersAnswer{
                    std::nullopt, UserResponse{false, json::Text("Unknown monster " + id)}};
            }
            monsters.push_back(std::move(*monster));
        }
        StoreInGameIds(server, context.UserId, request.MonsterIds);
        if (request.AsMonsters)
            return InGameMonstersAnswer{std::move(monsters), {}};
        return InGameMonstersAnswer{std::nullopt, UserResponse{true, json::Text("")}};
    }

    // A generation the player asks for spends one of the wallet's free generator slots.
    UserResponse Generate(const RpcContext& context) { return MakeMonster(context, true); }

    // Runs all refusals first, then rolls the monster and writes its records: the monster, its
    // body parts, its unlocked abilities, the in-game selection and the metadata list. On success
    // the message of the answer is the new monster's id. With spendSlot false the slot step is
    // skipped, but the roster and free-to-play limits still hold.
    UserResponse MakeMonster(const RpcContext& context, bool spendSlot) {
        EmbeddedServer& server = ServerOf(context);
        if (server.ListStorage(DB::MonstersCollection, context.UserId).size() >=
            PlayerDataHandlers::MaxRosterSize)
            return UserResponse{false, json::Text("The roster is full")};
        const std::vector<RaceDbo> races = Races(server);
        if (races.empty())
            return UserResponse{false, json::Text("No race can be generated")};
        // This limit counts the ids recorded in the account metadata, separately from the roster
        // size tested above. A missing entry gives null, which is not an array and so counts as no
        // monsters yet.
        const Json owned = Metadata(server, context.UserId).value("freeToPlayMonsters", Json());
        if (owned.is_array() && owned.size() >= GeneratorSlots::MaxFreeToPlayMonsters)
            return UserResponse{false, json::Text(GeneratorSlots::CapMessage)};
        // Spending the slot is the last of the checks, so a full roster, an empty race catalogue
        // or a reached cap costs the player nothing. A check added later belongs above this line.
        if (spendSlot && !GeneratorSlots::SpendSlot(server, context.UserId))
            return UserResponse{false, json::Text(GeneratorSlots::NoSlotMessage)};
        // The races are known to be non-empty here, so the upper bound is never below zero: three
        // races give a roll of 0 to 2.
        const RaceDbo& race =
            races[static_cast<std::size_t>(dice.Roll(0, static_cast<int>(races.size()) - 1))];
        MonsterDbo monster;
        monster.NftId = NextNftId(server, context.UserId);
        monster.RaceId = race.Id;
        monster.Nickname = race.Name;
        monster.Level = 1;
        // Agrees with the rule in IncreaseLevel, where the next threshold is 100 times the level.
        // The two should change together.
        monster.NextLvl = 100;
        monster.Genesis = RollGenesis(dice);
        monster.Attributes = RollAttributes(dice);
        monster.CurrentHealthPoints = 100;
        monster.CurrentEnergyPoints = EnergyDbo{1, 0};
        // The fixed first ability and the unlocked ones are of the monster's genesis.
        std::vector<std::string> abilities = AbilityIds(server, monster.Genesis[0]);
        monster.Abilities = json::List<AbilitySlotDbo>::Empty();
        const std::string fixed = FixedAbility(server, monster.Genesis[0]);
        // The fixed slot is marked immutable, and ChangeAbility passes over it. If the genesis has
        // no ability, the slot is stored with an empty id.
        monster.Abilities.push_back(AbilitySlotDbo{1, true, json::Text(fixed)});
        // The fixed ability is always among the unlocked ones.
        if (!fixed.empty()) {
            // Only the first four ids are stored as unlocked, so the fixed one moves to the front
            // to be sure of a place. With a, b, c, d, e and e fixed, the list becomes e, a, b, c,
            // d and the stored four are e, a, b, c. Erasing it first avoids a duplicate.
            std::erase(abilities, fixed);
            abilities.insert(abilities.begin(), fixed);
        }
        // These are the three slots a player can fill, open from levels 1, 5 and 10. ChangeAbility
        // expects exactly three ids because of them.
        for (std::uint32_t level : {1u, 5u, 10u})
            monster.Abilities.push_back(AbilitySlotDbo{level, false, json::Text("")});
        monster.Items = json::List<ItemSlotDbo>::Empty();
        monster.Items.push_back(ItemSlotDbo{ItemSlotId::FirstItemSlot, 1, json::Text(""), 0});
        monster.Items.push_back(ItemSlotDbo{ItemSlotId::SecondItemSlot, 5, json::Text(""), 0});
        monster.Items.push_back(ItemSlotDbo{ItemSlotId::ThirdItemSlot, 10, json::Text(""), 0});
        monster.Nft = "";
        monster.Tier = Tier::F2P;
        monster.ImageRef = "";
        monster.Likes = json::List<json::Text>::Empty();
        monster.Dislikes = json::List<json::Text>::Empty();

        const std::string nftId = monster.NftId.Str();
        StoreMonster(server, context.UserId, monster);
        // The body parts are written separately under the same key, since the monster record just
        // stored has them blanked.
        WriteObject(server, context.UserId, DB::MonsterBodyPartsCollection, NftKey(nftId),
                    BodyPartsFor(race.Id.Str(), dice));
        UnlockedAbilities unlocked;
        unlocked.abilities = json::List<json::Text>::Empty();
        for (std::size_t i = 0; i < abilities.size() && i < 4; ++i)
            unlocked.abilities.push_back(json::Text(abilities[i]));
        WriteObject(server, context.UserId, DB::UnlockedAbilitiesCollection, NftKey(nftId),
                    unlocked);

        // A new monster joins the in-game selection at once, after the ones already there.
        // GrantStarterMonster reads this selection to find the monster it has just made.
        std::vector<std::string> inGame = InGameIds(server, context.UserId);
        inGame.push_back(nftId);
        StoreInGameIds(server, context.UserId, inGame);
        UpdateMetadata(server, context.UserId, [&](Json& metadata) {
            // Indexing a missing key creates a null entry, so a first monster and an entry of the
            // wrong type both end up with a fresh array before the push.
            if (!metadata["freeToPlayMonsters"].is_array())
                metadata["freeToPlayMonsters"] = Json::array();
            metadata["freeToPlayMonsters"].push_back(nftId);
        });
        return UserResponse{true, json::Text(nftId)};
    }

    // Rolls a new genesis and new attributes together, which also discards any points added to the
    // old attributes. The id, nickname, race and level stay as they were.
    UserResponse Reroll(const RpcContext& context, RerollPayload body) {
        EmbeddedServer& server = ServerOf(context);
        auto monster = FindMonster(server, context.UserId, body.Id.Str());
        if (!monster)
            return UserResponse{false, json::Text("Monster not found")};
        monster->Genesis = RollGenesis(dice);
        monster->Attributes = RollAttributes(dice);
        StoreMonster(server, context.UserId, *monster);
        return UserResponse{true, body.Id};
    }

    RenameMonsterResponse Rename(const RpcContext& context, RenameMonsterPayload body) {
        EmbeddedServer& server = ServerOf(context);
        auto monster = FindMonster(server, context.UserId, body.MonsterId.Str());
        if (!monster)
            return RenameMonsterResponse{false, "Monster not found"};
        const std::string& name = body.NewNickname.Str();
        // A name made only of blanks is refused, but an accepted one is stored as sent, without
        // trimming.
        if (body.NewNickname.IsNullOrWhiteSpace())
            return RenameMonsterResponse{false, "The nickname is empty"};
        // The length is counted in bytes, so a UTF-8 character outside ASCII uses up more than one
        // of them.
        if (name.size() > PlayerDataHandlers::MaxNicknameLength)
            return RenameMonsterResponse{false, "The nickname is too long"};
        monster->Nickname = name;
        StoreMonster(server, context.UserId, *monster);
        return RenameMonsterResponse{true, nullptr};
    }

    // Re-rolls the genesis or the attributes of a monster that has not grown yet.
    RandomizeDNAResponse Randomize(const RpcContext& context, json::Text nftId, bool genesis) {
        EmbeddedServer& server = ServerOf(context);
        auto monster = FindMonster(server, context.UserId, nftId.Str());
        if (!monster)
            return RandomizeDNAResponse{false, "Monster not found"};
        // A monster starts at level 1 and IncreaseLevel only raises that, so one level gained
        // closes this call for good.
        if (monster->Level > 1)
            return RandomizeDNAResponse{false, "Only a new monster can be re-rolled"};
        // Just one of the two traits is rolled per call; the flag is fixed by the RPC in Install,
        // not sent by the client.
        if (genesis)
            monster->Genesis = RollGenesis(dice);
        else
            monster->Attributes = RollAttributes(dice);
        StoreMonster(server, context.UserId, *monster);
        return RandomizeDNAResponse{true, nullptr};
    }

    IncreaseAttributeResponse IncreaseAttribute(const RpcContext& context,
                                                IncreaseAttributePayload body) {
        EmbeddedServer& server = ServerOf(context);
        auto monster = FindMonster(server, context.UserId, body.MonsterId.Str());
        if (!monster)
            return IncreaseAttributeResponse{false, "Monster not found"};
        // Work on a copy: the attribute list is shared with `monster` until it is stored.
        std::vector<AttributeDbo> attributes(monster->Attributes.begin(),
                                             monster->Attributes.end());
        // The request carries new totals, not amounts to add: an attribute at 6 sent with 8
        // becomes 8. If an id appears twice, the second value is compared with the first one
        // already applied and may not be lower than it.
        for (const auto& change : body.AttributeIncreaseValues) {
            auto found = std::find_if(attributes.begin(), attributes.end(),
                                      [&](const AttributeDbo& a) { return a.Id == change.Id; });
            if (found == attributes.end())
                return IncreaseAttributeResponse{false, "Unknown attribute " + change.Id.Str()};
            if (change.BaseValue < found->BaseValue)
                return IncreaseAttributeResponse{false, "An attribute cannot be lowered"};
            found->BaseValue = change.BaseValue;
            found->CurrentValue = change.BaseValue;
        }
        // The budget is checked on the sum of all attributes after every change, not on the
        // changed ones alone. For a new free-to-play monster with 54 points and six attributes at
        // 8, raising one to 14 uses exactly 54 and passes, while 15 makes 55 and is refused.
        float used = 0;
        for (const auto& attribute : attributes)
            used += attribute.BaseValue;
        if (used >
            static_cast<float>(PlayerDataHandlers::AttributePoints(monster->Level, monster->Tier)))
            return IncreaseAttributeResponse{false, "Not enough attribute points"};
        // The edited copy replaces the list only here, after the last check, so a refused request
        // stores none of its changes.
        monster->Attributes = json::List<AttributeDbo>(std::move(attributes));
        StoreMonster(server, context.UserId, *monster);
        return IncreaseAttributeResponse{true, nullptr};
    }

    // Raises the monster by one level per call, paid from its experience. Any surplus carries
    // over: 130 points at level 1 with a threshold of 100 leave 30 points, level 2 and a threshold
    // of 200.
    IncreaseLevelResponse IncreaseLevel(const RpcContext& context, IncreaseLevelPayload body) {
        EmbeddedServer& server = ServerOf(context);
        auto monster = FindMonster(server, context.UserId, body.MonsterId.Str());
        if (!monster)
            return IncreaseLevelResponse{false, "Monster not found"};
        if (monster->Xp < monster->NextLvl)
            return IncreaseLevelResponse{false, "Not enough experience"};
        // The old threshold has to be subtracted before it is replaced below. The check above
        // ensures that the result does not fall below zero.
        monster->Xp -= monster->NextLvl;
        monster->Level += 1;
        // The level has already been raised, so this is the threshold for leaving the new level.
        monster->NextLvl = 100 * monster->Level;
        StoreMonster(server, context.UserId, *monster);
        return IncreaseLevelResponse{true, nullptr};
    }

    // Sets the three changeable ability slots of one monster in a single step. The ids are matched
    // to the slots by position, and a blank id empties its slot. The answer carries the updated
    // monster.
    UpdateMonsterResponse ChangeAbility(const RpcContext& context, ChangeAbilityPayload body) {
        EmbeddedServer& server = ServerOf(context);
        UpdateMonsterResponse refused;
        if (body.MonsterIds.size() != 1 || body.AbilitiesIds.size() != 3) {
            refused.ErrorMessage = "Expected one monster and three abilities";
            return refused;
        }
        const std::string nftId = body.MonsterIds[0].Str();
        auto monster = FindMonster(server, context.UserId, nftId);
        if (!monster) {
            refused.ErrorMessage = "Monster not found";
            return refused;
        }
        // A monster without a stored record gets an empty set, so only blank ids are accepted for
        // it.
        std::set<std::string> unlocked;
        if (auto stored = ReadObject<UnlockedAbilities>(server, DB::UnlockedAbilitiesCollection,
                                                        NftKey(nftId), context.UserId))
            for (const auto& id : stored->abilities)
                unlocked.insert(id.Str());

        // The slots are edited in a copy. For a level 5 monster with a and b unlocked, the ids a,
        // blank, b fill the first slot, empty the second and fail on the third, which needs level
        // 10; nothing is stored then, not even the first change.
        std::vector<AbilitySlotDbo> slots(monster->Abilities.begin(), monster->Abilities.end());
        std::size_t next = 0;
        for (auto& slot : slots) {
            // The fixed slot is passed over without consuming an id, so the first id sent belongs
            // to the first changeable slot.
            if (slot.Immutable)
                continue;
            if (next >= body.AbilitiesIds.size())
                break;
            const json::Text& wanted = body.AbilitiesIds[next++];
            // The unlock and level checks apply only to a real id, so a slot can be emptied at any
            // level.
            if (!wanted.IsNullOrWhiteSpace()) {
                if (!unlocked.count(wanted.Str())) {
                    refused.ErrorMessage = "The ability " + wanted.Str() + " is not unlocked";
                    return refused;
                }
                if (monster->Level < slot.LevelRestriction) {
                    refused.ErrorMessage = "The slot is locked until a higher level";
                    return refused;
                }
            }
            slot.AbilityId = wanted.IsNullOrWhiteSpace() ? json::Text("") : wanted;
        }
        monster->Abilities = json::List<AbilitySlotDbo>(std::move(slots));
        StoreMonster(server, context.UserId, *monster);
        UpdateMonsterResponse answer;
        answer.Success = true;
        answer.Monster = *monster;
        return answer;
    }

    ReadMonsterSkillsResponse ReadSkills(const RpcContext& context, ReadMonsterPayload body) {
        EmbeddedServer& server = ServerOf(context);
        ReadMonsterSkillsResponse answer;
        // Finding the monster first separates an unknown id, which is refused, from an owned
        // monster with no unlocked abilities recorded, which succeeds with an empty list.
        if (!FindMonster(server, context.UserId, body.MonsterId.Str())) {
            answer.ErrorMessage = "Monster not found";
            return answer;
        }
        auto stored = ReadObject<UnlockedAbilities>(server, DB::UnlockedAbilitiesCollection,
                                                    NftKey(body.MonsterId.Str()), context.UserId);
        answer.Success = true;
        answer.Abilities = stored ? stored->abilities : json::List<json::Text>::Empty();
        return answer;
    }

    // Every id names one of the caller's monsters, none twice, one to three of them.
    static std::optional<std::string> CheckTeam(const EmbeddedServer& server,
                                                const std::string& owner,
                                                const std::vector<std::string>& ids) {
        // The size is checked first, so an oversized list is refused before any storage read is
        // made for its ids.
        if (ids.empty() || ids.size() > PlayerDataHandlers::TeamSize)
            return "A team holds one to three monsters";
        std::set<std::string> seen;
        for (const auto& id : ids) {
            // The insert reports false when the id is already in the set, so the duplicate test
            // and the recording are one step.
            if (!seen.insert(id).second)
                return "A monster is in the team twice";
            if (!FindMonster(server, owner, id))
                return "Unknown monster " + id;
        }
        // An empty optional means the team is accepted; otherwise the text is the refusal that
        // callers pass on to the client.
        return std::nullopt;
    }

    // Converts to plain strings, the form that both CheckTeam and TeamJson take.
    static std::vector<std::string> Texts(const json::List<json::Text>& list) {
        std::vector<std::string> texts;
        for (const auto& text : list)
            texts.push_back(text.Str());
        return texts;
    }

    // Sets the current battle team from a bare list of monsters, without creating a saved team in
    // storage. The entry gets the fixed id "last" and an empty name, and it replaces the previous
    // one; GetLastTeam reads it back.
    SetBattleMonstersResponse SetBattleMonsters(const RpcContext& context,
                                                SetBattleMonstersPayload body) {
        EmbeddedServer& server = ServerOf(context);
        const std::vector<std::string> ids = Texts(body.MonstersId);
        if (auto refusal = CheckTeam(server, context.UserId, ids))
            return SetBattleMonstersResponse{false, json::Text(*refusal)};
        UpdateMetadata(server, context.UserId, [&](Json& metadata) {
            metadata["currentBattleTeam"] = TeamJson("last", "", ids, body.BattleMode);
        });
        return SetBattleMonstersResponse{true, nullptr};
    }

    // Saves a named team in the player's team collection. It does not select the team for battle:
    // that takes a separate SetTeamToBattle call with the id returned here.
    SetBattleTeamResponse SetBattleTeam(const RpcContext& context, SetBattleTeamPayload body) {
        EmbeddedServer& server = ServerOf(context);
        const std::vector<std::string> ids = Texts(body.MonsterIds);
        if (auto refusal = CheckTeam(server, context.UserId, ids))
            return SetBattleTeamResponse{false, nullptr, json::Text(*refusal)};
        std::string teamId = body.TeamId.Str();
        // A team sent without an id is numbered from the count of stored teams, so with two teams
        // stored the new one becomes "team-3". An id that was sent is used unchanged as the
        // storage key.
        if (teamId.empty())
            teamId = "team-" +
                     std::to_string(
                         server.ListStorage(DB::BattleTeamsCollection, context.UserId).size() + 1);
        BattleTeamDbo team;
        team.Id = teamId;
        team.TeamName = body.TeamName.IsNull() ? json::Text("") : body.TeamName;
        team.MonsterIds = json::List<json::Text>(std::vector<json::Text>(ids.begin(), ids.end()));
        team.TeamBattleMode = body.BattleMode;
        WriteObject(server, context.UserId, DB::BattleTeamsCollection, teamId, team);
        return SetBattleTeamResponse{true, json::Text(teamId), nullptr};
    }

    // Copies a saved team into the metadata entry of the requested mode. The copy is a snapshot: a
    // later SetBattleTeam on the same id does not alter it until this call is made again.
    SetBattleTeamsToBattleResponse SetTeamToBattle(const RpcContext& context,
                                                   SetBattleTeamsToBattlePayload body) {
        EmbeddedServer& server = ServerOf(context);
        auto team = ReadObject<BattleTeamDbo>(server, DB::BattleTeamsCollection,
                                              body.CurrentBattleTeamId.Str(), context.UserId);
        if (!team)
            return SetBattleTeamsToBattleResponse{false, "Team not found"};
        const char* entry = ModeEntry(body.BattleMode);
        // Without this test an unknown mode would go on to use a null pointer as a metadata key.
        if (!entry)
            return SetBattleTeamsToBattleResponse{false, "Unknown battle mode"};
        UpdateMetadata(server, context.UserId, [&](Json& metadata) {
            // The mode written is the one in the request, which also chose the key, and not the
            // mode saved with the team.
            metadata[entry] = TeamJson(team->Id.Str(), team->TeamName.Str(),
                                       Texts(team->MonsterIds), body.BattleMode);
        });
        return SetBattleTeamsToBattleResponse{true, nullptr};
    }

    GetLastBattleTeamResponse GetLastTeam(const RpcContext& context) {
        const Json metadata = Metadata(ServerOf(context), context.UserId);
        GetLastBattleTeamResponse answer;
        // Reads the entry written by SetBattleMonsters or by the starter grant. The teams chosen
        // per mode by SetTeamToBattle are under other keys and do not show here. With no usable
        // entry, the answer goes back as constructed.
        auto team = metadata.find("currentBattleTeam");
        if (team == metadata.end() || !team->is_object())
            return answer;
        answer.Success = true;
        answer.Monsters = json::List<json::Text>::Empty();
        for (const auto& id : team->value("monsterIds", Json::array()))
            if (id.is_string())
                answer.Monsters.push_back(json::Text(id.get<std::string>()));
        return answer;
    }

    UserResponse SetDefault(const RpcContext& context, IdPayload body) {
        EmbeddedServer& server = ServerOf(context);
        // Ownership is checked when the default is set; GetDefault returns the stored id without
        // looking the monster up again.
        if (!FindMonster(server, context.UserId, body.Id.Str()))
            return UserResponse{false, json::Text("Monster not found")};
        UpdateMetadata(server, context.UserId,
                       [&](Json& metadata) { metadata["defaultMonster"] = body.Id.Str(); });
        return UserResponse{true, body.Id};
    }

    UserResponse GetDefault(const RpcContext& context) {
        const Json metadata = Metadata(ServerOf(context), context.UserId);
        auto found = metadata.find("defaultMonster");
        // Having no default is not a failure: the answer still reports success, with an empty id.
        const std::string id = found != metadata.end() && found->is_string()
                                   ? found->get<std::string>()
                                   : std::string();
        return UserResponse{true, json::Text(id)};
    }
};

}  // namespace

// Gives a player one free monster, at most once. It may be called repeatedly, since a stored
// monster or the metadata flag ends it early.
void PlayerDataHandlers::GrantStarterMonster(const RpcContext& context) {
    EmbeddedServer& server = ServerOf(context);
    if (!server.ListStorage(DB::MonstersCollection, context.UserId).empty())
        return;
    // The flag covers a player whose roster is empty although the starter was granted before; the
    // roster test alone would grant a second one.
    if (Metadata(server, context.UserId).value(StarterMonsterGranted, false))
        return;
    Handlers handlers;
    // The flag is set only after a monster was made. If generation is refused, for example because
    // there are no races, nothing is marked and a later call tries again.
    if (!handlers.MakeMonster(context, false).success)
        return;
    // The starter monster is also the new player's first battle team, so the lobby opens with
    // a team of one ready for a match.
    const std::vector<std::string> owned = InGameIds(server, context.UserId);
    UpdateMetadata(server, context.UserId, [&](Json& metadata) {
        metadata[StarterMonsterGranted] = true;
        // A team the player already has is kept. Otherwise the first id of the in-game selection
        // becomes a team of one, with the same id "last" that SetBattleMonsters uses.
        if (!metadata.contains("currentBattleTeam") && !owned.empty())
            metadata["currentBattleTeam"] = TeamJson("last", "", {owned.front()}, BattleMode::x1);
    });
}

void PlayerDataHandlers::Install(EmbeddedServer& server) {
    // The client writes its own favourites and which intro dialogues it has shown; items,
    // wallet, monsters, teams, missions and every other record are written by the handlers.
    server.SetClientWritableCollections({DB::FavoritesCollection, DB::ProgressionCollection});
    // The registered lambdas each hold a copy of this pointer, so the handlers and their dice live
    // as long as any registration does, well after Install returns.
    auto handlers = std::make_shared<Handlers>();
    // Every handler reads its request and writes its answer as the descriptor's records.
    auto add = [&](const auto& rpc, auto handle) {
        using Rpc = std::decay_t<decltype(rpc)>;
        // The descriptor's request type decides the shape of the callback at compile time: an RPC
        // without a payload gets a method that takes only the context. The discarded branch is not
        // instantiated, so each method needs to fit only its own form.
        if constexpr (std::is_same_v<typename Rpc::Request, gameserver::NoPayload>)
            Register(server, rpc, [handlers, handle](const RpcContext& context) {
                return ((*handlers).*handle)(context);
            });
        else
            Register(server, rpc,
                     [handlers, handle](const RpcContext& context, typename Rpc::Request body) {
                         return ((*handlers).*handle)(context, std::move(body));
                     });
    };
    add(rpcs::GetNftsFromWallet, &Handlers::GetNfts);
    // Both forms of the in-game selection share the id; the request tells them apart.
    add(rpcs::InGameMonsters, &Handlers::SetInGame);
    add(rpcs::GenerateMonster, &Handlers::Generate);
    add(rpcs::RerollMonster, &Handlers::Reroll);
    add(rpcs::RenameMonster, &Handlers::Rename);
    // The two randomize calls are registered by hand because Randomize takes an extra flag, which
    // the generic helper cannot supply. Here true selects the genesis, and below false selects the
    // attributes.
    Register(server, rpcs::RandomizeGenesis, [handlers](const RpcContext& context, json::Text id) {
        return handlers->Randomize(context, std::move(id), true);
    });
    Register(server, rpcs::RandomizeAttributes,
             [handlers](const RpcContext& context, json::Text id) {
                 return handlers->Randomize(context, std::move(id), false);
             });
    add(rpcs::IncreaseAttribute, &Handlers::IncreaseAttribute);
    add(rpcs::IncreaseLevel, &Handlers::IncreaseLevel);
    add(rpcs::ChangeMonsterAbility, &Handlers::ChangeAbility);
    add(rpcs::ReadMonsterSkills, &Handlers::ReadSkills);
    add(rpcs::SetBattleMonsters, &Handlers::SetBattleMonsters);
    add(rpcs::SetBattleTeam, &Handlers::SetBattleTeam);
    add(rpcs::SetBattleTeamToBattle, &Handlers::SetTeamToBattle);
    add(rpcs::GetLastBattleTeam, &Handlers::GetLastTeam);
    add(rpcs::SetDefaultMonster, &Handlers::SetDefault);
    add(rpcs::GetDefaultMonster, &Handlers::GetDefault);
}

}  // namespace gorvane
