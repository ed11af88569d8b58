/*
 * Ties C++ constants to the exact strings that name remote procedures on the game server. Nothing
 * here sends a request or holds state. All repeats the constants in one array so that code can
 * walk the whole set; it is filled by hand, so a new id needs its own constant, an entry in All
 * and a larger array size.
 */
#pragma once
#include <array>
#include <string_view>

namespace gorvane {

// The ids of the RPCs of the player data and matchmaking services.
struct RPCSettings {
    // Only the quoted text identifies the RPC. Renaming a constant changes no request, while
    // editing the text changes which procedure is asked for.
    static constexpr std::string_view RANDOMIZE_GENESIS_RPC_ID = "randomizeGenesisRpc";
    static constexpr std::string_view CRAFT_ITEM_RPC_ID = "craftItemRpc";
    static constexpr std::string_view OPEN_ITEM_RPC_ID = "openItemRpc";
    // IWalletData::SetLootPotTypeRpc names this id; the wallet and the reserved pot are refreshed
    // after the call.
    static constexpr std::string_view SET_LOOTPOT_RESERVER_RPC_RPC_ID = "setLootPotReserverRpc";
    static constexpr std::string_view SET_BATTLE_TEAM_RPC_ID = "setBattleTeamRpc";
    // This id and the next have separate payload and response types in IWalletData, though success
    // with either refreshes both wallet and items.
    static constexpr std::string_view BUY_ITEM_RPC_ID = "buyItemRpc";
    static constexpr std::string_view BUY_BUNDLE_RPC_ID = "buyBundleRpc";
    static constexpr std::string_view USE_ITEM_RPC_ID = "useItemRpc";
    // Shares its first thirteen letters, "setBattleTeam", with SET_BATTLE_TEAM_RPC_ID, so ids must
    // be compared whole and not by prefix.
    static constexpr std::string_view SET_BATTLE_TEAM_TO_BATTLE_RPC_ID = "setBattleTeamToBattleRpc";
    // Holds the attribute id.
    static constexpr std::string_view INCREASE_ABILITY_RPC_ID = "increaseAttributeRpc";
    static constexpr std::string_view EQUIP_ITEM_RPC_ID = "equipBattleItemRpc";
    static constexpr std::string_view SET_BATTLE_MONSTERS_RPC_ID = "setBattleMonstersRpc";
    static constexpr std::string_view RENAME_MONSTER_RPC_ID = "renameMonsterRpc";
    static constexpr std::string_view GET_USERS_COUNT_ONLINE_STATUS_RPC_ID =
        "getUsersCountOnlineStatusRpc";
    static constexpr std::string_view GENERATE_MONSTER_RPC_ID = "generateMonsterForUserRpc";
    static constexpr std::string_view REQUEST_ACCOUNT_DELETION_RPC_ID = "requestAccountDeletionRpc";
    // Not a variant of INCREASE_ABILITY_RPC_ID: that constant's text names an attribute, this one
    // a monster ability.
    static constexpr std::string_view CHANGE_ABILITY_RPC_ID = "changeMonsterAbilityRpc";
    static constexpr std::string_view UNEQUIP_ITEM_RPC_ID = "unequipBattleItemRpc";
    static constexpr std::string_view INCREASE_LEVEL_RPC_ID = "increaseLevelRpc";
    // The name lacks the _ID ending of its neighbours, so a search by that suffix skips it; All
    // still lists it.
    static constexpr std::string_view RANDOMIZE_ATTRIBUTE_RPC = "randomizeAttributeRpc";
    static constexpr std::string_view REROLL_MONSTER_RPC_ID = "rerollMonsterRpc";
    // The text has no "Last" in it, so search logs for "getBattleTeamRpc".
    static constexpr std::string_view GET_LAST_TEAM_RPC_ID = "getBattleTeamRpc";
    static constexpr std::string_view CHANGE_USER_DISPLAY_NAME_RPC_ID = "changeUserDisplayNameRpc";
    static constexpr std::string_view RETRIEVE_MAIL_RPC_ID = "retrieveMailRpc";
    static constexpr std::string_view GET_DEFAULT_MONSTER_RPC_ID = "getDefaultMonsterRpc";
    static constexpr std::string_view SET_DEFAULT_MONSTER_RPC_ID = "setDefaultMonsterRpc";
    static constexpr std::string_view REDISTRIBUTE_POINTS_RPC_ID = "redistributePointsEffectRpc";
    static constexpr std::string_view RECHARGE_ENERGY_RPC_ID = "rechargeEnergyRpc";
    // The text says skills where the constant says abilities; both refer to this one call.
    static constexpr std::string_view MONSTER_READ_UNLOCKED_ABILITIES_RPC_ID =
        "readMonstersSkillsRpc";
    static constexpr std::string_view GET_USERS_INGAME_MONSTERS_RPC_ID = "getUserIngameMonstersRpc";
    static constexpr std::string_view SET_USERS_INGAME_MONSTERS_RPC_ID = "setUserIngameMonstersRpc";
    static constexpr std::string_view GET_NFTS_FROM_WALLET_RPC_ID = "getNFTsFromWalletRpc";
    static constexpr std::string_view CREATE_MATCH_WITH_NPC_RPC_ID = "createMatchWithNpcRpc";
    static constexpr std::string_view GET_BOT_INFO_NPC_RPC_ID = "getBotInfoRpc";
    static constexpr std::string_view REDEEM_COUPON_RPC_ID = "redeemCouponRpc";
    static constexpr std::string_view CHANGE_LOG_RPC_ID = "changeLogRpc";
    // All ends with this id. An entry added there without raising the size of 37 fails to compile,
    // while a size of 38 with 37 entries leaves an empty view at index 37.
    static constexpr std::string_view GET_MATCHMAKING_PROPERTIES_RPC_ID =
        "getMatchmakingPropertiesRpc";

    // Every id above, in declaration order.
    static constexpr std::array<std::string_view, 37> All{
        RANDOMIZE_GENESIS_RPC_ID,
        CRAFT_ITEM_RPC_ID,
        OPEN_ITEM_RPC_ID,
        SET_LOOTPOT_RESERVER_RPC_RPC_ID,
        SET_BATTLE_TEAM_RPC_ID,
        BUY_ITEM_RPC_ID,
        BUY_BUNDLE_RPC_ID,
        USE_ITEM_RPC_ID,
        SET_BATTLE_TEAM_TO_BATTLE_RPC_ID,
        INCREASE_ABILITY_RPC_ID,
        EQUIP_ITEM_RPC_ID,
        SET_BATTLE_MONSTERS_RPC_ID,
        RENAME_MONSTER_RPC_ID,
        GET_USERS_COUNT_ONLINE_STATUS_RPC_ID,
        GENERATE_MONSTER_RPC_ID,
        REQUEST_ACCOUNT_DELETION_RPC_ID,
        CHANGE_ABILITY_RPC_ID,
        UNEQUIP_ITEM_RPC_ID,
        INCREASE_LEVEL_RPC_ID,
        RANDOMIZE_ATTRIBUTE_RPC,
        REROLL_MONSTER_RPC_ID,
        GET_LAST_TEAM_RPC_ID,
        CHANGE_USER_DISPLAY_NAME_RPC_ID,
        RETRIEVE_MAIL_RPC_ID,
        GET_DEFAULT_MONSTER_RPC_ID,
        SET_DEFAULT_MONSTER_RPC_ID,
        REDISTRIBUTE_POINTS_RPC_ID,
        RECHARGE_ENERGY_RPC_ID,
        MONSTER_READ_UNLOCKED_ABILITIES_RPC_ID,
        GET_USERS_INGAME_MONSTERS_RPC_ID,
        SET_USERS_INGAME_MONSTERS_RPC_ID,
        GET_NFTS_FROM_WALLET_RPC_ID,
        CREATE_MATCH_WITH_NPC_RPC_ID,
        GET_BOT_INFO_NPC_RPC_ID,
        REDEEM_COUPON_RPC_ID,
        CHANGE_LOG_RPC_ID,
        GET_MATCHMAKING_PROPERTIES_RPC_ID,
    };
};

}  // namespace gorvane
