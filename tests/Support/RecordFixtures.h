/*
 * Holds constant JSON texts, one per record, that a test can feed to a reader and compare with
 * known values. Each text is a raw string literal with the delimiter json, so quotes and
 * backslashes need no C++ escaping and the first character is the opening brace. Several texts
 * share ids such as nft-4211 and npc-1 and continue each other's numbers, so a value changed in
 * one may have to change in another.
 */
#pragma once
// Real-shaped documents of the game records, written by hand from their
// member tables (members in table order), for the record tests.
#include <string_view>

namespace gorvane::fixtures {

// The raw literal keeps the backslashes of nft, so a JSON reader sees one string whose content is
// itself a JSON object. A slot without an ability appears both as an empty string and as null, and
// a reader has to accept each. The numbers agree: 37 wins and 13 losses make 50 matches, and
// currentHealthPoints equals the health attribute's currentValue, 182.5. Body part keys repeat the
// Layer of their entries, with 29 listed before 24.
inline constexpr std::string_view Monster = R"json({
  "raceId": "race-ember-01",
  "nickname": "Emberfang",
  "level": 12,
  "xp": 340,
  "xpToNextLevel": 1200,
  "totalWins": 37,
  "genesis": [1, 8],
  "attributes": [
    {"initialValue": 10.0, "baseValue": 14.5, "currentValue": 16.25, "id": "speed"},
    {"initialValue": 12.0, "baseValue": 12.0, "currentValue": 13.0, "id": "power"},
    {"initialValue": 8.0, "baseValue": 9.5, "currentValue": 9.5, "id": "dexterity"},
    {"initialValue": 7.0, "baseValue": 7.0, "currentValue": 7.75, "id": "focus"},
    {"initialValue": 11.0, "baseValue": 11.5, "currentValue": 12.0, "id": "strength"},
    {"initialValue": 150.0, "baseValue": 170.0, "currentValue": 182.5, "id": "health"}
  ],
  "currentHealthPoints": 182.5,
  "currentEnergyPoints": {"percentage": 0.75, "startTime": 1718000000123.0},
  "currentAbilityPoints": 3.0,
  "abilities": [
    {"levelRestriction": 0, "immutable": true, "abilityId": "basic-attack"},
    {"levelRestriction": 1, "immutable": false, "abilityId": "flame-breath"},
    {"levelRestriction": 5, "immutable": false, "abilityId": ""},
    {"levelRestriction": 10, "immutable": false, "abilityId": null}
  ],
  "items": [
    {"slotId": 0, "levelRestriction": 0, "itemId": "potion-small", "quantity": 2},
    {"slotId": 1, "levelRestriction": 5, "itemId": "", "quantity": 0},
    {"slotId": 2, "levelRestriction": 10, "itemId": "", "quantity": 0}
  ],
  "nft": "{\"collection\":\"season1\",\"token\":4211}",
  "nftId": "nft-4211",
  "tier": 17,
  "image": "ipfs://bafybeigdyrzt/4211.png",
  "matchHistory": {"matchs": 50, "wins": 37, "losses": 13},
  "MonsterBodyPart": {
    "current": {
      "29": {"Id": "body_03", "Name": "Scaled body", "Description": "Hard scales",
             "Rarity": 1, "Layer": 29, "HexColor": ["FF8800", "332211"]},
      "24": {"Id": "mouth_01", "Name": "Fangs", "Description": null,
             "Rarity": 0, "Layer": 24, "HexColor": null}
    },
    "original": {
      "29": {"Id": "body_01", "Name": "Plain body", "Description": "",
             "Rarity": 0, "Layer": 29, "HexColor": ["AA6600"]}
    },
    "available": {
      "29": [
        {"Id": "body_01", "Name": "Plain body", "Description": "", "Rarity": 0, "Layer": 29,
         "HexColor": ["AA6600"]},
        {"Id": "body_03", "Name": "Scaled body", "Description": "Hard scales", "Rarity": 1,
         "Layer": 29, "HexColor": ["FF8800", "332211"]}
      ]
    }
  },
  "likes": ["lava", "volcanoes"],
  "dislikes": ["rain"],
  "staking": {"isStaked": true, "startedWhen": 1717000000, "lastStakingFetch": 1718000000},
  "id": "nft-4211"
})json";

// The two effects complement each other on nullable members: the primary has abilityGenesis 1 and
// a null attributeIndex, the other a null abilityGenesis and attributeIndex 5. The key
// secundaryEffect keeps the spelling of the member table.
inline constexpr std::string_view Ability = R"json({
  "id": "flame-breath",
  "name": "Flame Breath",
  "genesis": [1],
  "groups": 1,
  "targetingType": 1,
  "cost": 2,
  "power": 40,
  "accuracy": 90,
  "isEquippable": true,
  "isTargetSelectable": false,
  "powerScaling": 2,
  "baseValue": 1,
  "collection": 0,
  "rarity": 2,
  "primaryEffect": {"type": 17, "duration": 0, "baseValue": 20.0, "multiplier": 1.5,
                    "abilityGenesis": 1, "attributeIndex": null, "isNegative": true, "priority": 1},
  "secundaryEffect": {"type": 1, "duration": 3, "baseValue": 5.0, "multiplier": 0.25,
                      "abilityGenesis": null, "attributeIndex": 5, "isNegative": true,
                      "priority": 2},
  "description": "Breathes fire on every enemy."
})json";

// A store entry of the catalogue.
inline constexpr std::string_view StoreEntry = R"json({
  "itemId": "potion-small",
  "category": 2,
  "priceOptions": {"coinType": true, "price": 120, "hasLimit": false, "quantityLeft": 0,
                   "discount": 0.25},
  "rarity": 1,
  "genesis": 0,
  "level": 1
})json";

// The ten amounts are all different, from 0 for radovad to 1500 for gvt, so comparing every member
// shows two that were read into each other's place.
inline constexpr std::string_view Wallet = R"json({
  "gvt": 1500, "nrg": 20, "wood": 7, "stone": 3, "radovad": 0, "casinoTicket": 2,
  "credits": 900, "monsterSlot": 1, "monsterRoll": 4, "missionCoin": 55
})json";

// Key case changes with depth: the outer keys start in lower case, while the user and presence
// objects have keys such as AvatarId and SessionId. The effect spec has a null attributeIndex and
// a genesis of 1; BeginRound holds the opposite pair.
inline constexpr std::string_view LoadingInfo = R"json({
  "selfUserBattleInfo": {"AvatarId": "avatar-3", "Rank": "Gold", "Nickname": "Mira",
                         "Monsters": []},
  "enemyUserBattleInfo": {"AvatarId": "avatar-9", "Rank": "Silver", "Nickname": "Bot", "Monsters": []},
  "monstersAnimations": [
    {"monsterId": "nft-4211", "animations": [{"animationId": "ember_attack", "actionType": 0},
                                             {"animationId": "ember_cast", "actionType": 104}]}
  ],
  "backgroundIndex": 2,
  "soundIndex": 1,
  "battleTime": 30,
  "battleMode": 1,
  "presences": [
    {"Persistence": true, "SessionId": "s-1", "Status": null, "Username": "mira", "UserId": "u-1"}
  ],
  "preloadMatchEffectSpecs": [
    {"type": 1, "durationInRounds": 3.0, "priority": 2.0, "power": 5.0, "accuracy": 100.0,
     "attributeIndex": null, "isNegativeEffect": true, "execution": 0.0,
     "monsterBasePower": 13.0, "executeOnInstigatorTurn": false, "genesis": 1}
  ]
})json";

// attributeIndex is 0.0, a present value that a reader must keep apart from null, while genesis is
// null. The action order and the timeline spots name the same two monsters, and both monster lists
// are empty arrays, not null.
inline constexpr std::string_view BeginRound = R"json({
  "currentMonsterAction": "nft-4211",
  "monsterActionOrder": ["nft-4211", "npc-1"],
  "availableMonsterInput": [true, false],
  "activeEffects": [
    {"effect": {"type": 5, "durationInRounds": 1.0, "priority": 1.0, "power": 0.0,
                "accuracy": 80.0, "attributeIndex": 0.0, "isNegativeEffect": true,
                "execution": 0.0, "monsterBasePower": 9.0, "executeOnInstigatorTurn": true,
                "genesis": null},
     "targetIds": ["npc-1"]}
  ],
  "timelineState": {"Ticks": 120, "Rounds": 3,
                    "Spots": [{"MonsterId": "nft-4211", "Position": 0.5, "Speed": 16.25},
                              {"MonsterId": "npc-1", "Position": 0.25, "Speed": 11.0}]},
  "selfMonsters": [],
  "enemyMonsters": []
})json";

// The first action carries every block; the second leaves out ability, item and itemSlot, so one
// array holds a full and a sparse object. The figures follow on: npc-1 stands at 57.5 after the
// 42.5 hit, and the second action's 5.0 brings it to 62.5, with npc-1 as both source and target.
inline constexpr std::string_view ActionOutput = R"json({
  "actions": [
    {"type": 0, "magnitude": 42.5, "isCritical": true,
     "sourceMonster": {"nftId": "nft-4211", "currentHealthPoints": 182.5, "currentAbilityPoints": 1.0},
     "targetMonster": {"nftId": "npc-1", "currentHealthPoints": 57.5},
     "ability": {"id": "flame-breath", "name": "Flame Breath", "genesis": [1], "groups": 1,
                 "targetingType": 1},
     "item": {"id": null, "name": null, "type": 0, "useType": 0,
              "modifier": {"type": 0, "magnitudeType": 0, "magnitude": 0.0, "abilityGroup": 0,
                           "targetType": 0},
              "effect": null, "bundle": null},
     "itemSlot": {"slotId": 0, "levelRestriction": 0, "itemId": null, "quantity": 0},
     "damageFeedbackInfos": [{"type": 17, "attributeIndex": 5.0, "attributePower": -42.5,
                              "abilityGenesis": 1}]},
    {"type": 3, "magnitude": 5.0, "isCritical": false,
     "sourceMonster": {"nftId": "npc-1", "currentHealthPoints": 62.5},
     "targetMonster": {"nftId": "npc-1", "currentHealthPoints": 62.5},
     "damageFeedbackInfos": []}
  ]
})json";

// The numbers continue those of Monster: 340 xp plus 880 earned makes 1220, which passes the 1200
// needed at level 12 and leaves 20 xp at level 13. expToNextLevel repeats xpToNextLevel in
// floating-point form, 1400.0 against 1400.
inline constexpr std::string_view EndMatch = R"json({
  "isWinner": true,
  "monsters": [
    {"monster": {"nftId": "nft-4211", "level": 13, "xp": 20, "xpToNextLevel": 1400},
     "expEarned": 880.0, "expToNextLevel": 1400.0}
  ],
  "lootpotWon": 1000.0,
  "lootpotLost": 0.0,
  "missionsProgress": [
    {"name": "Burn them all", "id": "m-7", "description": "Deal fire damage",
     "classification": 1,
     "missionProgression": {"missionType": 2, "total": 500, "progression": 320.5, "genesis": 1},
     "reward": 15, "completed": false, "startTime": 1718000000, "finishTime": 0}
  ]
})json";

// The two rewards mirror each other: the first has a coin and a null item, the second an item and
// a null coin. received is false in one and null in the other, so a test can tell whether a reader
// keeps them apart.
inline constexpr std::string_view Notification = R"json({
  "type": 103,
  "Code": 3,
  "persistent": true,
  "monsterId": null,
  "level": null,
  "senderId": "u-42",
  "matchId": null,
  "winnerId": null,
  "mailId": "mail-9",
  "playerRewardKey": "gift-2024",
  "rewards": [
    {"type": 0, "definition": 3, "quantity": 250, "received": false, "rewardKey": "gift-2024",
     "item": null, "externalReward": null, "coin": 6, "abilityReward": null},
    {"type": 1, "definition": 3, "quantity": 1, "received": null, "rewardKey": "gift-2024",
     "item": "crate-rare", "externalReward": null, "coin": null, "abilityReward": null}
  ],
  "monsterIds": null,
  "description": "A gift from a friend",
  "version": null
})json";

}  // namespace gorvane::fixtures
