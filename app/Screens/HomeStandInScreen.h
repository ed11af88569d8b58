#pragma once
// A plain stand-in for the home screen: a label, and it reports at once that it is ready. It
// stands where the home hub goes, so that the pregame screen's Home button leads somewhere.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"

namespace gorvane::app {

inline constexpr const char* kHomeScene = "Home";

class HomeStandInScreen : public UIScreen {
public:
    std::shared_ptr<ui::Label> _title;

    void Open() override;
};

// Root "HomeScreen" with the label "HomeScreen/Title".
void BuildHomeStandInScene(engine::Scene& scene);

}  // namespace gorvane::app
