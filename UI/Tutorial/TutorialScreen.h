#pragma once
// The tutorial panel a screen carries in its own layout: a row of topic buttons, one picture at a
// time, next and previous buttons paging through the chosen topic's pictures, and a close
// button. Not a screen of the screen manager: its owner shows it by activating its object
// (Open), and it hides itself the same way (CloseSelf). The owner calls Setup once during its own
// set-up; a panel opened without it has no topic buttons and its buttons do nothing.
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "UI/Tutorial/TutorialButton.h"
#include "UI/Tutorial/TutorialScreenImagesSO.h"

namespace gorvane {

class TutorialScreen : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Button> _nextScreenButton;
    std::shared_ptr<ui::Button> _previusScreenButton;
    std::shared_ptr<ui::Button> _closeButton;
    // Where the topic buttons are placed.
    std::shared_ptr<engine::GameObject> _topicArea;
    // Template of one topic button: its root carries a TutorialButton.
    engine::Prefab _buttonTemplate;
    std::shared_ptr<TutorialScreenImagesSO> _imageSO;
    std::shared_ptr<ui::Image> _tutorialRefImage;
    int _currentIndexTopics = 0;
    int _currentIndexImages = 0;

    void Setup();
    void Open();
    void CloseSelf();
    void NextText();
    void PreviusText();
    // Selects topic `obj` at its first picture.
    void CheckButtonClicked(int obj);
    // Shows the current picture and highlights the current topic's button.
    void UpdateImagesShow();

    const std::vector<std::shared_ptr<TutorialButton>>& Buttons() const { return _buttons; }

protected:
    void OnDestroy() override;

private:
    // The picture count of the current topic (0 when there is no such topic).
    int CurrentPictureCount() const;

    std::vector<std::shared_ptr<TutorialButton>> _buttons;
    // The click listener added to each topic button.
    services::ListenerSet _clicks;  // on the topic buttons' ClickButton
};

// The template of a topic button: an image and button, a "Label" child and a hidden "Selected"
// highlight child.
engine::Prefab TutorialButtonTemplate();

// A panel "TutorialScreen" under `parent`, hidden until opened: "Picture", "Topics",
// "NextButton", "PreviousButton" and "CloseButton", showing `images`.
std::shared_ptr<TutorialScreen> BuildTutorialPanel(engine::GameObject& parent,
                                                   std::shared_ptr<TutorialScreenImagesSO> images);

}  // namespace gorvane
