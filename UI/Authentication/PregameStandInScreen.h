#pragma once
// A plain screen where the pregame screen goes, so that a login completes: it shows who signed
// in and reports at once that it is ready.
#include <memory>

#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class PregameStandInScreen : public UIScreen {
public:
    static constexpr const char* TitleText = "Pregame";

    std::shared_ptr<ui::Label> _title;
    std::shared_ptr<ui::Label> _account;

    void Setup() override;
    void Open() override;
};

}  // namespace gorvane
