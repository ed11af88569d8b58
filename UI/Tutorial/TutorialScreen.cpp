/*
 * Pages through pictures grouped by topic. The whole paging state is two indices, one for the
 * topic and one for the picture within it. Setup connects the fixed buttons and creates the topic
 * buttons; after that, topic and paging clicks change the indices and end in UpdateImagesShow,
 * which repaints from them. BuildTutorialPanel assembles the objects and fills the fields but
 * leaves the call to Setup to its caller.
 */
#include "UI/Tutorial/TutorialScreen.h"

#include <algorithm>

#include "Platform/UI/Layout.h"

namespace gorvane {

void TutorialScreen::Setup() {
    _buttons.clear();
    std::weak_ptr<TutorialScreen> weak =
        std::static_pointer_cast<TutorialScreen>(shared_from_this());
    // Makes a listener from one of the panel's parameterless methods. It holds only a weak
    // pointer, so the button's listener does not keep the panel alive, and a click that arrives
    // after the panel is destroyed is ignored.
    auto onClick = [weak](void (TutorialScreen::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                (self.get()->*action)();
        };
    };
    if (_nextScreenButton)
        Hold(_nextScreenButton->onClick.AddListener(onClick(&TutorialScreen::NextText)));
    if (_previusScreenButton)
        Hold(_previusScreenButton->onClick.AddListener(onClick(&TutorialScreen::PreviusText)));
    if (_closeButton)
        Hold(_closeButton->onClick.AddListener(onClick(&TutorialScreen::CloseSelf)));

    if (_imageSO && _buttonTemplate.IsValid()) {
        const auto& topics = _imageSO->ScreenSprites();
        for (std::size_t i = 0; i < topics.size(); ++i) {
            auto object = engine::Instantiate(_buttonTemplate, _topicArea.get());
            auto button = object ? object->GetComponent<TutorialButton>() : nullptr;
            if (!button)
                continue;
            button->Setup(static_cast<int>(i), topics[i].GroupName);
            // The button hands back the index it was given in Setup, so the listener needs no
            // capture of `i`. The subscriptions stay in _clicks until OnDestroy removes them.
            _clicks += button->ClickButton.Add([weak](int topic) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->CheckButtonClicked(topic);
            });
            _buttons.push_back(std::move(button));
        }
    }
    // Paints the starting topic and picture. This has to follow the loop, because the highlight is
    // looked up in _buttons.
    UpdateImagesShow();
}

void TutorialScreen::Open() {
    if (gameObject())
        gameObject()->SetActive(true);
}

void TutorialScreen::CloseSelf() {
    if (gameObject())
        gameObject()->SetActive(false);
}

int TutorialScreen::CurrentPictureCount() const {
    // Doubles as the validity check for the topic: a missing asset, a negative index or one past
    // the end all count as 0 pictures.
    if (!_imageSO || _currentIndexTopics < 0 ||
        static_cast<std::size_t>(_currentIndexTopics) >= _imageSO->ScreenSprites().size())
        return 0;
    return static_cast<int>(
        _imageSO->ScreenSprites()[static_cast<std::size_t>(_currentIndexTopics)].Sprites.size());
}

void TutorialScreen::UpdateImagesShow() {
    const int count = CurrentPictureCount();
    if (_tutorialRefImage) {
        // A topic without pictures (outside the designers' data) shows no picture.
        if (_currentIndexImages >= 0 && _currentIndexImages < count) {
            // Reaching this line means the count is at least 1, which already proves that _imageSO
            // is set and the topic index is in range, so neither is tested again.
            _tutorialRefImage->SetSprite(
                _imageSO->ScreenSprites()[static_cast<std::size_t>(_currentIndexTopics)]
                    .Sprites[static_cast<std::size_t>(_currentIndexImages)]);
        } else {
            _tutorialRefImage->SetSprite(nullptr);
        }
    }
    // Only switches a highlight on. Clearing the previous one is the work of CheckButtonClicked,
    // so a new topic should be chosen through that method.
    if (_currentIndexTopics >= 0 && static_cast<std::size_t>(_currentIndexTopics) < _buttons.size())
        _buttons[static_cast<std::size_t>(_currentIndexTopics)]->EnableSelectedImage();
}

void TutorialScreen::CheckButtonClicked(int obj) {
    for (const auto& button : _buttons)
        button->DisableAllSelectedImages();
    // Each topic starts over at its first picture, since the old picture index may lie beyond the
    // end of a shorter topic.
    _currentIndexImages = 0;
    _currentIndexTopics = obj;
    UpdateImagesShow();
}

void TutorialScreen::NextText() {
    ++_currentIndexImages;
    const int count = CurrentPictureCount();
    // Stops at the last picture instead of wrapping round: with 3 pictures, index 2 becomes 3 and
    // is set back to 2. With no pictures, count - 1 is -1 and max keeps the index at 0.
    if (_currentIndexImages >= count)
        _currentIndexImages = std::max(0, count - 1);
    UpdateImagesShow();
}

void TutorialScreen::PreviusText() {
    // Stops at the first picture: from index 0, max(0, -1) gives 0 again.
    _currentIndexImages = std::max(0, _currentIndexImages - 1);
    UpdateImagesShow();
}

void TutorialScreen::OnDestroy() {
    _clicks.RemoveAll();
    if (_topicArea && !_topicArea->IsDestroyed()) {
        // Walks its own copy of the child list, so the loop stays valid whatever Destroy does to
        // the parent's list.
        const std::vector<std::shared_ptr<engine::GameObject>> children = _topicArea->children();
        for (const auto& child : children)
            engine::GameObject::Destroy(child);
    }
    _buttons.clear();
}

engine::Prefab TutorialButtonTemplate() {
    return engine::Prefab{
        "TutorialButton", [](engine::GameObject& root) {
            // These steps run on a root object handed in by the caller. They fill both editor-set
            // fields of TutorialButton, while its _button stays unset until Setup finds it on this
            // same root.
            auto image = root.AddComponent<ui::Image>();
            auto button = root.AddComponent<ui::Button>();
            button->SetTargetGraphic(image);
            auto tutorialButton = root.AddComponent<TutorialButton>();
            auto label = engine::GameObject::Create("Label", &root)->AddComponent<ui::Label>();
            // Leaves the label out of pointer hit-testing, as is done for the highlight below, so
            // the button's own image remains the part that takes clicks.
            label->SetRaycastTarget(false);
            tutorialButton->_buttonName = label;
            auto selected = engine::GameObject::Create("Selected", &root);
            tutorialButton->_selectedImage = selected->AddComponent<ui::Image>();
            tutorialButton->_selectedImage->SetRaycastTarget(false);
            selected->SetActive(false);
        }};
}

namespace {

std::shared_ptr<ui::Button> MakeButton(engine::GameObject& parent, const char* name,
                                       const char* caption) {
    auto object = engine::GameObject::Create(name, &parent);
    auto image = object->AddComponent<ui::Image>();
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    auto label = engine::GameObject::Create("Label", object.get())->AddComponent<ui::Label>();
    label->SetText(caption);
    label->SetRaycastTarget(false);
    return button;
}

}  // namespace

std::shared_ptr<TutorialScreen> BuildTutorialPanel(engine::GameObject& parent,
                                                   std::shared_ptr<TutorialScreenImagesSO> images) {
    auto root = engine::GameObject::Create("TutorialScreen", &parent);
    auto panel = root->AddComponent<TutorialScreen>();
    root->AddComponent<ui::Image>();
    panel->_imageSO = std::move(images);
    panel->_tutorialRefImage =
        engine::GameObject::Create("Picture", root.get())->AddComponent<ui::Image>();
    panel->_tutorialRefImage->SetPreserveAspect(true);
    panel->_topicArea = engine::GameObject::Create("Topics", root.get());
    panel->_topicArea->AddComponent<ui::HorizontalLayoutGroup>();
    // Setup instantiates this once for each topic, under _topicArea.
    panel->_buttonTemplate = TutorialButtonTemplate();
    panel->_nextScreenButton = MakeButton(*root, "NextButton", ">");
    panel->_previusScreenButton = MakeButton(*root, "PreviousButton", "<");
    panel->_closeButton = MakeButton(*root, "CloseButton", "X");
    root->SetActive(false);
    return panel;
}

}  // namespace gorvane
