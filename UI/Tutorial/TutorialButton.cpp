/*
 * Turns a click on the object's own button into a ClickButton call that carries the topic index,
 * and switches the highlight image's object on and off.
 */
#include "UI/Tutorial/TutorialButton.h"

namespace gorvane {

void TutorialButton::Setup(int num, std::string name) {
    _button = GetComponent<ui::Button>();
    if (_button) {
        std::weak_ptr<TutorialButton> weak =
            std::static_pointer_cast<TutorialButton>(shared_from_this());
        Hold(_button->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CheckCLick();
        }));
    }
    _buttonIndex = num;
    if (_buttonName)
        _buttonName->SetText(std::move(name));
}

void TutorialButton::CheckCLick() {
    // The receivers run before the highlight goes on, because TutorialScreen's receiver first
    // clears the highlights of all its buttons, this one included.
    ClickButton.Invoke(_buttonIndex);
    EnableSelectedImage();
}

void TutorialButton::DisableAllSelectedImages() {
    if (_selectedImage && _selectedImage->gameObject())
        _selectedImage->gameObject()->SetActive(false);
}

void TutorialButton::EnableSelectedImage() {
    if (_selectedImage && _selectedImage->gameObject())
        _selectedImage->gameObject()->SetActive(true);
}

}  // namespace gorvane
