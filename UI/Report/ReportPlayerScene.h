#pragma once
// The report popup's scene (its ScreenData: data/ScreenData/ReportPlayer.json):
//   ReportPlayerScreen/{Background (a button), Panel/{Title, Reason (dropdown whose first
//                       option is the prompt), SubmitButton/Label, CloseButton/Label}}
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kReportPlayerScene = "ReportPlayer";

void BuildReportPlayerScene(engine::Scene& scene);

}  // namespace gorvane
