#pragma once
// A plain first screen that shows a greeting and reports at once that it is
// ready. It stands where the login screen goes.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"

namespace gorvane::app {

class WelcomeScreen : public UIScreen {
public:
    std::shared_ptr<ui::Label> _title;

    void Open() override;
};

void BuildWelcomeScene(engine::Scene& scene);

}  // namespace gorvane::app
