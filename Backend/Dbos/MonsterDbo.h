#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Dbos/AbilitySlotDbo.h"
#include "Backend/Dbos/AttributeDbo.h"
#include "Backend/Dbos/EnergyDbo.h"
#include "Backend/Dbos/ItemSlotDbo.h"
#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Backend/Dbos/StakingInfo.h"
#include "Backend/Struct/MonsterMatchHistory.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/Tier.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The server's record of one monster, identified everywhere by NftId. Value record: copied when
// handed on.
struct MonsterDbo {
    using Marker = IDbo;

    // Id of the monster's race (RaceDbo).
    json::Text RaceId;
    // Display name.
    json::Text Nickname;
    // Current level.
    std::uint32_t Level = 0;
    // Experience gathered towards the next level.
    std::uint32_t Xp = 0;
    // Experience that completes the level.
    std::uint32_t NextLvl = 0;
    // Battles won.
    std::uint32_t TotalWins = 0;
    // The monster's elements.
    json::List<gorvane::Genesis> Genesis;
    // DNA attributes: speed, power, dexterity, focus, strength, health.
    json::List<gorvane::AttributeDbo> Attributes;
    // Health now.
    float CurrentHealthPoints = 0;
    // Energy (stamina).
    gorvane::EnergyDbo CurrentEnergyPoints;
    // Ability points now.
    float CurrentAbilityPoints = 0;
    // Ability slots; the immutable slots come first.
    json::List<gorvane::AbilitySlotDbo> Abilities;
    // Battle item slots.
    json::List<gorvane::ItemSlotDbo> Items;
    // NFT data as a text (not read by the client).
    json::Text Nft;
    // The monster's id.
    json::Text NftId;
    gorvane::Tier Tier{};
    // Reference of the monster's picture.
    json::Text ImageRef;
    // Match counts; absent without history.
    std::optional<gorvane::MonsterMatchHistory> MatchHistory;
    // Body-part skins per layer.
    gorvane::MonsterBodyPartDbo MonsterBodyPart;
    json::List<json::Text> Likes;
    json::List<json::Text> Dislikes;
    // Staking state; absent means not staked.
    std::optional<gorvane::StakingInfo> Staking;

    // Always NftId: written, ignored when read.
    const json::Text& Id() const noexcept { return NftId; }

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterDbo::RaceId, "raceId"},
            json::Field{&MonsterDbo::Nickname, "nickname"},
            json::Field{&MonsterDbo::Level, "level"},
            json::Field{&MonsterDbo::Xp, "xp"},
            json::Field{&MonsterDbo::NextLvl, "xpToNextLevel"},
            json::Field{&MonsterDbo::TotalWins, "totalWins"},
            json::Field{&MonsterDbo::Genesis, "genesis"},
            json::Field{&MonsterDbo::Attributes, "attributes"},
            json::Field{&MonsterDbo::CurrentHealthPoints, "currentHealthPoints"},
            json::Field{&MonsterDbo::CurrentEnergyPoints, "currentEnergyPoints"},
            json::Field{&MonsterDbo::CurrentAbilityPoints, "currentAbilityPoints"},
            json::Field{&MonsterDbo::Abilities, "abilities"},
            json::Field{&MonsterDbo::Items, "items"},
            json::Field{&MonsterDbo::Nft, "nft"},
            json::Field{&MonsterDbo::NftId, "nftId"},
            json::Field{&MonsterDbo::Tier, "tier"},
            json::Field{&MonsterDbo::ImageRef, "image"},
            json::Field{&MonsterDbo::MatchHistory, "matchHistory"},
            json::Field{&MonsterDbo::MonsterBodyPart, "MonsterBodyPart"},
            json::Field{&MonsterDbo::Likes, "likes"},
            json::Field{&MonsterDbo::Dislikes, "dislikes"},
            json::Field{&MonsterDbo::Staking, "staking"},
            json::Computed{&MonsterDbo::Id, "id"},
        };
    }
};

}  // namespace gorvane
