#pragma once
// The content names of the monster look: the sprite atlases of the layered look (the four
// "Atlasf2p" ones belong to the free-to-play monsters), the monster colour material and shader,
// and the left and right sclera masks.
#include <string_view>

namespace gorvane {

struct MonsterSpawnSystemConfiguration {
    static constexpr std::string_view AtlasBaseMonsterNameRef = "AT_BaseMonster_01";
    static constexpr std::string_view AltasBackAccessoriesNameRef = "AT_BackAccessories_01";
    static constexpr std::string_view AltasBodyAccessoriesNameRef = "AT_BodyAccessories_01";
    static constexpr std::string_view AltasFaceAccessoriesNameRef = "AT_FaceAccessories_01";
    static constexpr std::string_view AltasHandsNameRef = "AT_HandsAccessories_01";
    static constexpr std::string_view AltasHeadAccessoriesNameRef = "AT_HeadAccessories_01";
    static constexpr std::string_view AltasPatternsNameRef = "AT_Patterns_01";
    static constexpr std::string_view AltasSpikesNameRef = "AT_Spikes_01";
    static constexpr std::string_view AltasEyesNameRef = "AT_Eyes_01";
    static constexpr std::string_view AltasSpotsNameRef = "AT_Spots_01";
    static constexpr std::string_view Atlasf2pFaceAccessoriesNameRef = "GAT_FaceAccessories";
    static constexpr std::string_view Atlasf2pBackAccessoriesNameRef = "GAT_BackAccessories";
    static constexpr std::string_view Atlasf2pPupilsNameRef = "GAT_Pupils";
    static constexpr std::string_view Atlasf2pSpikesNameRef = "GAT_Spikes";
    static constexpr std::string_view AtlasSclerasMaskNameRef = "AT_SclerasMask";
    static constexpr std::string_view MonsterSpriteColorMatNameRef = "MonColorMat";
    static constexpr std::string_view MonsterShaderNameRef = "MonsterColor";
    static constexpr std::string_view MonsterScleraLeftNameRef = "MM_L_SclerasMask_01a";
    static constexpr std::string_view MonsterScleraRightNameRef = "MM_R_SclerasMask_01a";
};

}  // namespace gorvane
