#pragma once
// The server side of a monster's animation table on the embedded game server:
//
//   "getAnimationsRefRpc"  {monsterId}  -> {"monsterId", "animations": [{"animationId",
//                                           "actionType"}]}
//
// Every monster of the embedded world animates with the same table: one animator state per
// action type, named as the sample content's monster animator names them. A socket RPC; it
// needs a session.
#include <string_view>
#include <utility>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct MonsterAnimationRpcs {
    // (action type, animator state), in answer order.
    static constexpr std::pair<int, std::string_view> Table[] = {
        {0, "MGA_BasicAttack_01"},  {1, "MGA_StartBattle_01"},     {2, "MGA_Die_01"},
        {3, "MGA_MatchLost_01"},    {4, "MGA_MatchWin_01"},        {100, "MGA_Cast_01"},
        {101, "MGA_Cast_01"},       {102, "MGA_Cast_01"},          {103, "MGA_Cast_01"},
        {104, "MGA_Cast_01"},       {105, "MGA_FrontalKick_01"},   {106, "MGA_Spitting_01"},
        {107, "MGA_Fart_01"},       {108, "MGA_FrontalImpact_01"}, {109, "MGA_Cast_01"},
        {200, "MGA_UseItem_01"},    {300, "MGA_Idle_01"},          {301, "MGA_IdleLong_01"},
        {302, "MGA_RandomIdle_01"}, {401, "MGA_ReceiveDamage_01"},
    };

    static void Install(gameserver::embedded::EmbeddedServer& server);
};

}  // namespace gorvane
