#pragma once
// The profile popup's scene (its ScreenData: data/ScreenData/Profile.json):
//   ProfileScreen/{Background (button), CloseButton, ChangeNameButton,
//     Page/{Username, AvatarButton, Referral (button)/Code, Stats/StatCard x9/{Icon, Title,
//     Value}}, AvatarChooser (hidden)/{WindowBackground (button), CurrentAvatar (hidden),
//     PlaceHolder,
//       Avatars/<one slot per avatar, named by its id>/{Icon, Highlight (hidden)},
//       ConfirmButton, CloseButton}}
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kProfileScene = "Profile";

struct ProfileSceneData {
    std::shared_ptr<ScreenData> changeDisplayNameScreen;
};

void BuildProfileScene(engine::Scene& scene, const ProfileSceneData& data);

}  // namespace gorvane
