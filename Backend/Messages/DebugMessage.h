/*
 * Lays out the server's match state as plain records, with DebugMessage at the root and players,
 * users, monsters and bots below it. Each record pairs its members with JSON keys in JsonMembers,
 * so a member without an entry there takes no part in the JSON form. Most nested records hang on
 * shared pointers: a copied parent points at the same children, and a pointer is null until it is
 * filled. Unlike BeginRoundMessage, DebugMessage declares no Marker.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "Backend/Payloads/ActionInputPayload.h"
#include "Backend/Struct/MonsterMatchHistory.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A presence in the server's match state. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct DebugUserPresence {
    json::Text userId;
    json::Text sessionId;
    json::Text username;
    json::Text node;
    json::Text status;
    // Optional, so a flag that was never given stays apart from one given as false;
    // value_or(false) would merge the two.
    std::optional<bool> hidden;
    std::optional<bool> persistence;
    // Keeps its capital P in the key as well. Member and key are separate texts, so renaming the
    // member alone leaves the JSON name as it is.
    std::optional<std::int32_t> PresenceReason;

    // Static and constexpr, so code can reach the members through these member pointers without
    // having an instance first. Entries follow the declaration order, which makes a forgotten
    // member easy to spot.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugUserPresence::userId, "userId"},
            json::Field{&DebugUserPresence::sessionId, "sessionId"},
            json::Field{&DebugUserPresence::username, "username"},
            json::Field{&DebugUserPresence::node, "node"},
            json::Field{&DebugUserPresence::status, "status"},
            json::Field{&DebugUserPresence::hidden, "hidden"},
            json::Field{&DebugUserPresence::persistence, "persistence"},
            json::Field{&DebugUserPresence::PresenceReason, "PresenceReason"},
        };
    }
};

// A player in the server's match state. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct DebugPlayer {
    // Null in a new record, so test it before reading through it. Copying a DebugPlayer copies
    // this pointer, and a change to the presence then shows in both copies.
    std::shared_ptr<gorvane::DebugUserPresence> presence;
    bool isReady = false;
    std::int32_t roundsWin = 0;
    std::int32_t timeOutOfMatch = 0;
    std::int32_t type = 0;
    // Has three states: empty, false and true. Used as a condition, the optional only tells
    // whether a value is there, so a given false would pass; read the value after that test.
    std::optional<bool> loadCompleted;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugPlayer::presence, "presence"},
            json::Field{&DebugPlayer::isReady, "isReady"},
            json::Field{&DebugPlayer::roundsWin, "roundsWin"},
            json::Field{&DebugPlayer::timeOutOfMatch, "timeOutOfMatch"},
            json::Field{&DebugPlayer::type, "type"},
            json::Field{&DebugPlayer::loadCompleted, "loadCompleted"},
        };
    }
};

// A user in the server's match state. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct DebugUser {
    // The text members start as json::Text builds them. The bool and the floats further down need
    // their explicit false and 0, since without them a default-initialised record would hold
    // indeterminate values.
    json::Text userId;
    json::Text username;
    json::Text displayName;
    json::Text avatarUrl;
    json::Text langTag;
    json::Text location;
    json::Text timezone;
    json::Text appleId;
    json::Text facebookId;
    json::Text facebookInstantGameId;
    json::Text googleId;
    json::Text gamecenterId;
    json::Text steamId;
    bool online = false;
    float edgeCount = 0;
    float createTime = 0;
    float updateTime = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugUser::userId, "userId"},
            json::Field{&DebugUser::username, "username"},
            json::Field{&DebugUser::displayName, "displayName"},
            json::Field{&DebugUser::avatarUrl, "avatarUrl"},
            json::Field{&DebugUser::langTag, "langTag"},
            json::Field{&DebugUser::location, "location"},
            json::Field{&DebugUser::timezone, "timezone"},
            json::Field{&DebugUser::appleId, "appleId"},
            json::Field{&DebugUser::facebookId, "facebookId"},
            json::Field{&DebugUser::facebookInstantGameId, "facebookInstantGameId"},
            json::Field{&DebugUser::googleId, "googleId"},
            json::Field{&DebugUser::gamecenterId, "gamecenterId"},
            json::Field{&DebugUser::steamId, "steamId"},
            json::Field{&DebugUser::online, "online"},
            json::Field{&DebugUser::edgeCount, "edgeCount"},
            json::Field{&DebugUser::createTime, "createTime"},
            json::Field{&DebugUser::updateTime, "updateTime"},
        };
    }
};

// An attribute in the server's match state. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct DebugAttribute {
    // Three floats in a row, so their order matters to brace initialisation: DebugAttribute{10,
    // 12, 7} sets initialValue 10, baseValue 12 and currentValue 7. Reordering them would still
    // compile and silently swap the values.
    float initialValue = 0;
    float baseValue = 0;
    float currentValue = 0;
    json::Text id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugAttribute::initialValue, "initialValue"},
            json::Field{&DebugAttribute::baseValue, "baseValue"},
            json::Field{&DebugAttribute::currentValue, "currentValue"},
            json::Field{&DebugAttribute::id, "id"},
        };
    }
};

// An ability slot in the server's match state. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct DebugAbilitySlot {
    std::int32_t levelRestriction = 0;
    bool immutable = false;
    // Only the id is kept here; the slot holds no ability record, so details have to be looked up
    // elsewhere by this text.
    json::Text abilityId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugAbilitySlot::levelRestriction, "levelRestriction"},
            json::Field{&DebugAbilitySlot::immutable, "immutable"},
            json::Field{&DebugAbilitySlot::abilityId, "abilityId"},
        };
    }
};

// A monster in the server's match state. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct DebugMonster {
    json::Text id;
    json::Text raceId;
    json::Text nickname;
    std::int32_t level = 0;
    float xp = 0;
    float xpToNextLevel = 0;
    std::int32_t totalWins = 0;
    // Copying a monster copies the list but not the attributes, so both copies share them. The
    // element type also allows null entries.
    json::List<std::shared_ptr<gorvane::DebugAttribute>> attributes;
    float currentHealthPoints = 0;
    // Held as json::Decimal while currentHealthPoints is a float, so code that treats the two
    // point values alike has to handle two types.
    json::Decimal currentAbilityPoints;
    json::List<std::shared_ptr<gorvane::DebugAbilitySlot>> abilities;
    json::Text nft;
    json::Text nftId;
    std::int32_t tier = 0;
    json::Text image;
    // Two independent lists: nothing here keeps a text from appearing in both or twice in one.
    json::List<json::Text> likes;
    json::List<json::Text> dislikes;
    // Held by value, unlike attributes and abilities, so the full type must be included above and
    // a copied monster gets its own history object. Empty means that no history was given, which
    // is not the same as a history without matches.
    std::optional<gorvane::MonsterMatchHistory> matchHistory;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugMonster::id, "id"},
            json::Field{&DebugMonster::raceId, "raceId"},
            json::Field{&DebugMonster::nickname, "nickname"},
            json::Field{&DebugMonster::level, "level"},
            json::Field{&DebugMonster::xp, "xp"},
            json::Field{&DebugMonster::xpToNextLevel, "xpToNextLevel"},
            json::Field{&DebugMonster::totalWins, "totalWins"},
            json::Field{&DebugMonster::attributes, "attributes"},
            json::Field{&DebugMonster::currentHealthPoints, "currentHealthPoints"},
            json::Field{&DebugMonster::currentAbilityPoints, "currentAbilityPoints"},
            json::Field{&DebugMonster::abilities, "abilities"},
            json::Field{&DebugMonster::nft, "nft"},
            json::Field{&DebugMonster::nftId, "nftId"},
            json::Field{&DebugMonster::tier, "tier"},
            json::Field{&DebugMonster::image, "image"},
            json::Field{&DebugMonster::likes, "likes"},
            json::Field{&DebugMonster::dislikes, "dislikes"},
            json::Field{&DebugMonster::matchHistory, "matchHistory"},
        };
    }
};

// One attribute of a bot configuration. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct BotAttributes {
    // A float like its neighbours, whereas the ids of the other records here are json::Text; the
    // two kinds cannot be compared directly.
    float dna_id = 0;
    float dna_in_number = 0;
    float in_percent = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BotAttributes::dna_id, "dna_id"},
            json::Field{&BotAttributes::dna_in_number, "dna_in_number"},
            json::Field{&BotAttributes::in_percent, "in_percent"},
        };
    }
};

// A bot configuration. Shared record: held through std::shared_ptr, one instance for every holder.
struct BotConfiguration {
    json::Text bot_id;
    // Bare texts, where DebugMonster::abilities holds slot records with a level restriction and an
    // immutable flag; one list cannot stand in for the other.
    json::List<json::Text> abilities;
    json::Text rarity;
    // Entries are BotAttributes, not the DebugAttribute of a monster: they have no initial, base
    // or current value.
    json::List<std::shared_ptr<gorvane::BotAttributes>> attributes;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BotConfiguration::bot_id, "bot_id"},
            json::Field{&BotConfiguration::abilities, "abilities"},
            json::Field{&BotConfiguration::rarity, "rarity"},
            json::Field{&BotConfiguration::attributes, "attributes"},
        };
    }
};

// What the bot plans. Shared record: held through std::shared_ptr, one instance for every holder.
struct BotMemory {
    std::int32_t currentBotAction = 0;
    // Test this before using nextActionTick. The tick is a plain number that starts at 0, so by
    // itself it cannot tell a missing action from one set for tick 0.
    std::optional<gorvane::ActionInputPayload> nextAction;
    std::int32_t nextActionTick = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BotMemory::currentBotAction, "currentBotAction"},
            json::Field{&BotMemory::nextAction, "nextAction"},
            json::Field{&BotMemory::nextActionTick, "nextActionTick"},
        };
    }
};

// A battle team in the server's match state (no members). Shared record: held through
// std::shared_ptr, one instance for every holder.
struct DebugBattleTeam {
    // An empty tuple gives a walk over the members nothing to visit, yet the type still offers the
    // same function as the other records, so generic code can accept it.
    static constexpr auto JsonMembers() { return std::tuple{}; }
};

// The whole match state the server can send for debugging. The match service reads that body into
// a generic map; these records describe its layout. Shared record: held through std::shared_ptr,
// one instance for every holder.
struct DebugMessage {
    // This and state are plain numbers without an enum or a range check, so code that branches on
    // them needs a path for values it does not know.
    std::int32_t battleMode = 0;
    std::int32_t battleRounds = 0;
    std::int32_t state = 0;
    std::int32_t statePerformedTicks = 0;
    // A float beside the whole-number statePerformedTicks, so a target can fall between two ticks:
    // 2.5 is not reached at 2 performed ticks but is passed at 3.
    float stateTargetTicks = 0;
    json::List<std::shared_ptr<gorvane::DebugPlayer>> players;
    // The values are pointers, so finding a key is not enough: the user stored under it can still
    // be null.
    json::Map<std::string, std::shared_ptr<gorvane::DebugUser>> playerUser;
    json::List<json::Text> matchUsers;
    std::int32_t realPlayersOnMatch = 0;
    json::Map<std::string, json::Text> playersIp;
    json::List<json::Text> monsterActionOrder;
    // Empty means no index was given, which differs from index 0, the first position of a list.
    // Before using it on monsterActionOrder, check the size too: with three entries only 0 to 2
    // are valid.
    std::optional<std::int32_t> currentMonsterActionIndex;
    json::Map<std::string, std::shared_ptr<gorvane::DebugMonster>> monsters;
    json::Map<std::string, json::Text> monsterIdOwner;
    // A missing key and a stored false are two different states; a lookup that falls back to false
    // hides the difference.
    json::Map<std::string, bool> hasUserInput;
    // Null while no winner is set, as is quitter while nobody is set there. Both have the element
    // type of players, but nothing in the record ties them to an entry of that list.
    std::shared_ptr<gorvane::DebugPlayer> winner;
    std::int32_t lootPot = 0;
    // Starts at 0, not 1: multiplying a pot of 50 by an unset multiplier gives 0, not 50.
    std::int32_t lootPotMultiplier = 0;
    // The spelling is part of the layout. The key below repeats it, and changing that key would
    // stop it from naming the same entry.
    bool isSendedLootPotToWinner = false;
    std::shared_ptr<gorvane::DebugPlayer> quitter;
    float framenow = 0;
    float frametime = 0;
    float framefinished = 0;
    // Starts at 0, so check it before dividing by it: with the usual floating-point rules the
    // result would be infinity or NaN, not an error.
    float framesPerRound = 0;
    bool npcMatch = false;
    bool npcIsDummy = false;
    // A separate value from npcMatch, and nothing here keeps the two in step, so test the pointer
    // itself before reading the bot's plan.
    std::shared_ptr<gorvane::BotMemory> botMemory;
    json::List<std::shared_ptr<gorvane::BotConfiguration>> botConfigurations;
    bool debugMatch = false;
    bool sendWebhook = false;
    std::int32_t matchRounds = 0;
    float startTime = 0;
    float matchTime = 0;
    std::int32_t ticksWithoutPlayer = 0;
    std::int32_t ticksWithJustOnePlayer = 0;
    // 0 is both the default and a usable first index, so an unset background cannot be told from
    // the first one; the same holds for musicIndex.
    std::int32_t backgroundIndex = 0;
    std::int32_t musicIndex = 0;
    bool firstSnapshot = false;
    bool SpectatorAllowed = false;

    // A new member needs an entry here as well as its declaration. Keep each key exactly as the
    // layout has it, capitals included: SpectatorAllowed starts with one, sendWebhook does not.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DebugMessage::battleMode, "battleMode"},
            json::Field{&DebugMessage::battleRounds, "battleRounds"},
            json::Field{&DebugMessage::state, "state"},
            json::Field{&DebugMessage::statePerformedTicks, "statePerformedTicks"},
            json::Field{&DebugMessage::stateTargetTicks, "stateTargetTicks"},
            json::Field{&DebugMessage::players, "players"},
            json::Field{&DebugMessage::playerUser, "playerUser"},
            json::Field{&DebugMessage::matchUsers, "matchUsers"},
            json::Field{&DebugMessage::realPlayersOnMatch, "realPlayersOnMatch"},
            json::Field{&DebugMessage::playersIp, "playersIp"},
            json::Field{&DebugMessage::monsterActionOrder, "monsterActionOrder"},
            json::Field{&DebugMessage::currentMonsterActionIndex, "currentMonsterActionIndex"},
            json::Field{&DebugMessage::monsters, "monsters"},
            json::Field{&DebugMessage::monsterIdOwner, "monsterIdOwner"},
            json::Field{&DebugMessage::hasUserInput, "hasUserInput"},
            json::Field{&DebugMessage::winner, "winner"},
            json::Field{&DebugMessage::lootPot, "lootPot"},
            json::Field{&DebugMessage::lootPotMultiplier, "lootPotMultiplier"},
            json::Field{&DebugMessage::isSendedLootPotToWinner, "isSendedLootPotToWinner"},
            json::Field{&DebugMessage::quitter, "quitter"},
            json::Field{&DebugMessage::framenow, "framenow"},
            json::Field{&DebugMessage::frametime, "frametime"},
            json::Field{&DebugMessage::framefinished, "framefinished"},
            json::Field{&DebugMessage::framesPerRound, "framesPerRound"},
            json::Field{&DebugMessage::npcMatch, "npcMatch"},
            json::Field{&DebugMessage::npcIsDummy, "npcIsDummy"},
            json::Field{&DebugMessage::botMemory, "botMemory"},
            json::Field{&DebugMessage::botConfigurations, "botConfigurations"},
            json::Field{&DebugMessage::debugMatch, "debugMatch"},
            json::Field{&DebugMessage::sendWebhook, "sendWebhook"},
            json::Field{&DebugMessage::matchRounds, "matchRounds"},
            json::Field{&DebugMessage::startTime, "startTime"},
            json::Field{&DebugMessage::matchTime, "matchTime"},
            json::Field{&DebugMessage::ticksWithoutPlayer, "ticksWithoutPlayer"},
            json::Field{&DebugMessage::ticksWithJustOnePlayer, "ticksWithJustOnePlayer"},
            json::Field{&DebugMessage::backgroundIndex, "backgroundIndex"},
            json::Field{&DebugMessage::musicIndex, "musicIndex"},
            json::Field{&DebugMessage::firstSnapshot, "firstSnapshot"},
            json::Field{&DebugMessage::SpectatorAllowed, "SpectatorAllowed"},
        };
    }
};

}  // namespace gorvane
