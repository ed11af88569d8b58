#pragma once
// The coupon popup's scene (its ScreenData: data/ScreenData/RedeemCode.json):
//   RedeemCodeScreen/{Background, Panel/{CodeInput, ResponseText,
//                     ConfirmButton/Label (off until a code is typed), CloseButton/Label}}
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kRedeemCodeScene = "RedeemCode";

void BuildRedeemCodeScene(engine::Scene& scene);

}  // namespace gorvane
