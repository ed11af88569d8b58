/*
 * Fills a mission card from its record and later moves its progress bar to a new value. Setup must
 * run first, because it keeps the mission's total, which caps and formats the later updates.
 * UpdateProgressionAsync writes the new figure at once, waits for the bar to slide there and, when
 * the total is reached, plays a punch and a tint before showing the completed label. Template
 * builds a card with these parts already wired.
 */
#include "UI/Missions/MissionInfoTemplate.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Platform/Json/Enum.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    // toupper needs a value that fits an unsigned char. Taking each byte as one keeps those above
    // 127 from arriving as negative numbers, which would be undefined behaviour.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace

void MissionInfoTemplate::Setup(const MissionDbo& mission) {
    missionTotalProgress = mission.MissionProgression.Total;
    const int total = missionTotalProgress;
    // Part progress is rounded down, so 2.7 of 5 reads "2/5" and not "3/5".
    const int progress = static_cast<int>(std::floor(mission.MissionProgression.Progression));
    if (_missionTitleText)
        _missionTitleText->SetText(mission.Name.Str());
    if (_rewardText)
        _rewardText->SetText(std::to_string(mission.Reward));
    if (_missionDescriptionText)
        _missionDescriptionText->SetText(mission.Description.Str());
    if (_missionDificultText)
        _missionDificultText->SetText(Upper(json::EnumName(mission.DificultLevel)));

    if (engine::GameObject* card = gameObject())
        tween::PunchScale(*card, {strengthMult, strengthMult, strengthMult}, duration, vibrato, 1);
    if (background) {
        background->SetColor({1, 1, 1, 0});
        tween::Fade(*background, 1, fadeDuration);
    }

    // Completed overrides the count: a mission at 2 of 5 with the flag set reads "5/5" and gets a
    // full bar.
    const int shown = mission.Completed ? total : progress;
    if (_progressionText)
        _progressionText->SetText(text::Format(ProgressionFormatText, shown, total));
    if (_progressSlider) {
        // The maximum goes in before the value, so the value is set against this mission's range
        // and not the previous one.
        _progressSlider->SetMaxValue(static_cast<float>(total));
        _progressSlider->SetValueWithoutNotify(static_cast<float>(shown));
    }
}

void MissionInfoTemplate::UpdateProgression(float newSliderValue,
                                            std::optional<std::string> progressFormat) {
    Spawn(UpdateProgressionAsync(newSliderValue, std::move(progressFormat)));
}

tasks::Task<void> MissionInfoTemplate::UpdateProgressionAsync(
    float newSliderValue, std::optional<std::string> progressFormat) {
    const float total = static_cast<float>(missionTotalProgress);
    // The cap also makes the equality test after the slide exact. With a total of 5, an update to
    // 7 becomes 5 and completes the card, while an update to 3 ends once the bar has moved.
    const float value = std::min(newSliderValue, total);
    if (_progressionText)
        _progressionText->SetText(
            text::Format(progressFormat ? std::string_view(*progressFormat) : ProgressionFormatText,
                         text::ToText(value), missionTotalProgress));
    if (_progressSlider) {
        // The tween's callbacks hold the slider weakly, so a running tween does not keep it alive.
        // Once it is gone the getter reads 0 and the setter does nothing.
        std::weak_ptr<ui::Slider> slider = _progressSlider;
        auto move = tween::To([slider] { return slider.lock() ? slider.lock()->value() : 0.0f; },
                              [slider](float v) {
                                  if (auto s = slider.lock())
                                      s->SetValueWithoutNotify(v);
                              },
                              value, sliderDuration);
        move->SetTarget(_progressSlider);
        tasks::Task<void> moved = move->Completion();
        co_await moved;
    }
    if (value != total)
        co_return;
    // Looked up after the wait, since the object can go while the bar is sliding.
    engine::GameObject* card = gameObject();
    if (!card)
        co_return;
    // With the default settings the punch is 1.1 * 0.2 = 0.22 and lasts 0.6 * 0.5 = 0.3 s. It
    // starts before the tint and is awaited after it, so the two overlap and the completed label
    // waits for both.
    const float punch = 1.1f * strengthMult;
    auto grow = tween::PunchScale(*card, {punch, punch, punch}, 0.6f * duration, vibrato, 1);
    tasks::Task<void> grown = grow->Completion();
    if (_fillImage) {
        auto tint = tween::ColorTo(*_fillImage, _completedColor, 0.6f * duration);
        tasks::Task<void> tinted = tint->Completion();
        co_await tinted;
    }
    co_await grown;
    if (_completedText)
        _completedText->gameObject()->SetActive(true);
}

engine::Prefab MissionInfoTemplate::Template() {
    return engine::Prefab{
        "MissionCard", [](engine::GameObject& root) {
            root.AddComponent<ui::Image>();
            auto card = root.AddComponent<MissionInfoTemplate>();
            card->background = root.GetComponent<ui::Image>();
            card->_missionTitleText = scene_parts::AddLabel(root, "Title");
            card->_missionDescriptionText = scene_parts::AddLabel(root, "Description");
            card->_missionDificultText = scene_parts::AddLabel(root, "Difficulty");
            card->_rewardText = scene_parts::AddLabel(root, "Reward");
            auto progress = engine::GameObject::Create("Progress", &root);
            card->_progressSlider = progress->AddComponent<ui::Slider>();
            card->_progressSlider->SetInteractable(false);
            auto fill = scene_parts::Child(*progress, "Fill");
            card->_progressSlider->SetFillRect(fill);
            // One object serves both as the slider's fill and as the image tinted on completion.
            card->_fillImage = fill->GetComponent<ui::Image>();
            card->_progressionText = scene_parts::AddLabel(root, "ProgressText");
            card->_completedText = scene_parts::AddLabel(root, "Completed", "COMPLETED!");
            card->_completedText->gameObject()->SetActive(false);
        }};
}

}  // namespace gorvane
