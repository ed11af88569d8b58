#pragma once
// One topic button of a tutorial panel.
#include <memory>
#include <string>

#include "Platform/Services/Action.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class TutorialButton : public engine::Component {
public:
    // Receivers of a click, given the button's topic index.
    services::Action<int> ClickButton;

    // Editor-set: the label with the topic name and the highlight of the current topic.
    std::shared_ptr<ui::Label> _buttonName;
    std::shared_ptr<ui::Image> _selectedImage;

    // Takes the button of its own object, listens to its clicks and shows topic `num` as `name`.
    void Setup(int num, std::string name);
    // A click: tells the receivers, then shows its own highlight.
    void CheckCLick();
    void DisableAllSelectedImages();
    void EnableSelectedImage();

    int ButtonIndex() const { return _buttonIndex; }
    const std::shared_ptr<ui::Button>& Button() const { return _button; }

private:
    std::shared_ptr<ui::Button> _button;
    int _buttonIndex = 0;
};

}  // namespace gorvane
