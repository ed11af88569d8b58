/*
 * Builds the object tree of the report popup and hands its controls to ReportPlayerScreen. Nothing
 * is wired to a click here: the screen adds its own listeners in Setup, so a control left
 * unassigned is skipped there without an error.
 */
#include "UI/Report/ReportPlayerScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Report/ReportPlayerScreen.h"

namespace gorvane {

void BuildReportPlayerScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<ReportPlayerScreen>("ReportPlayerScreen");
    engine::GameObject& root = *screen->gameObject();
    screen->_background = scene_parts::AddButton(root, "Background");
    auto panel = scene_parts::Child(root, "Panel");
    scene_parts::AddLabel(*panel, "Title", "Report player");
    auto reason = engine::GameObject::Create("Reason", panel.get());
    screen->_dropDown = reason->AddComponent<ui::Dropdown>();
    screen->_dropDown->SetCaptionText(scene_parts::AddLabel(*reason, "Label"));
    // The prompt must stay the one option added here. Setup appends the reasons after it, and
    // ReportUser subtracts 1 from the chosen index to leave it out.
    screen->_dropDown->AddOptions({"Choose a reason"});
    screen->_submitButton = scene_parts::AddButton(*panel, "SubmitButton");
    scene_parts::AddLabel(*screen->_submitButton->gameObject(), "Label", "Report");
    screen->_closeButton = scene_parts::AddButton(*panel, "CloseButton");
    scene_parts::AddLabel(*screen->_closeButton->gameObject(), "Label", "Close");
}

}  // namespace gorvane
