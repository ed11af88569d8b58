#pragma once
// The scenes of the colouring and skin prototypes.
//
// "GradientPrototypes": key space makes the gradient textures of MonsterColorTest (1024 x 2) and
//   MonsterTestColor (1024 x 256) and puts them on GradientPrototypes/Parts/Part0 and Part1;
//   key k hands GradientPrototypes/ShaderInstance's sprite texture to its material.
// "MonsterColorDownload": fetches NFT 1's picture from the picture CDN of the developer tool
//   settings and builds its colour gradient (it reaches the network).
// "SkinPrototype": a body (SkinPrototype/Body with the parts Body and Head) dressed from
//   data/TextAsset/MonsterSkinsPrototype.json with the "AtlasTest" atlas;
//   SkinPrototype/Randomize dresses it in random skins.
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Scene.h"

namespace gorvane::prototypes {

inline constexpr const char* kGradientPrototypesScene = "GradientPrototypes";
inline constexpr const char* kMonsterColorDownloadScene = "MonsterColorDownload";
inline constexpr const char* kSkinPrototypeScene = "SkinPrototype";

// The sample colour list of the prototypes (six colours).
const std::vector<engine::Color>& SampleColors();

void BuildGradientPrototypesScene(engine::Scene& scene);
void BuildMonsterColorDownloadScene(engine::Scene& scene);
void BuildSkinPrototypeScene(engine::Scene& scene);

}  // namespace gorvane::prototypes
