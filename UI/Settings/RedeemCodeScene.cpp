/*
 * Builds the coupon popup's objects and gives RedeemCodeScreen the input, the response label and
 * the two buttons. Their listeners are added later, in the screen's Setup.
 */
#include "UI/Settings/RedeemCodeScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Settings/RedeemCodeScreen.h"

namespace gorvane {

void BuildRedeemCodeScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<RedeemCodeScreen>("RedeemCodeScreen");
    engine::GameObject& root = *screen->gameObject();
    // A plain object, not a button as in the report popup, so a tap on it does not close this one.
    scene_parts::Child(root, "Background");
    auto panel = scene_parts::Child(root, "Panel");
    auto input = engine::GameObject::Create("CodeInput", panel.get());
    screen->_codeInputField = input->AddComponent<ui::InputField>();
    screen->_responseText = scene_parts::AddLabel(*panel, "ResponseText");
    screen->_confirmButton = scene_parts::AddButton(*panel, "ConfirmButton");
    scene_parts::AddLabel(*screen->_confirmButton->gameObject(), "Label", "Redeem");
    // Matches the empty input at the start; HandleOnValueChanged switches the button on with the
    // first character.
    screen->_confirmButton->SetInteractable(false);
    screen->_closeButton = scene_parts::AddButton(*panel, "CloseButton");
    scene_parts::AddLabel(*screen->_closeButton->gameObject(), "Label", "Close");
}

}  // namespace gorvane
