#pragma once
// One mission card: title, description, difficulty, reward and a progress bar.
// The missions screen fills cards once; the battle result screen also animates
// their progress to a new value.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Backend/Dbos/MissionDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"

namespace gorvane {

class MissionInfoTemplate : public engine::Component {
public:
    static constexpr std::string_view ProgressionFormatText = "{0}/{1}";

    // Editor-set; the description, difficulty, reward and background may be unset.
    std::shared_ptr<ui::Label> _missionTitleText, _missionDescriptionText, _missionDificultText,
        _rewardText, _progressionText;
    std::shared_ptr<ui::Slider> _progressSlider;
    std::shared_ptr<ui::Image> _fillImage;
    std::shared_ptr<ui::Label> _completedText;
    engine::Color _completedColor{0.18f, 0.78f, 0.35f, 1};
    std::shared_ptr<ui::Image> background;
    float sliderDuration = 0.8f;
    float strengthMult = 0.2f;
    float duration = 0.5f;
    float fadeDuration = 0.5f;
    int vibrato = 3;

    // The mission's total, kept by Setup.
    int missionTotalProgress = 0;

    void Setup(const MissionDbo& mission);
    // Animates the progress to `newSliderValue` (capped at the total), written
    // with `progressFormat` ("{0}/{1}" when none); reaching the total plays the
    // completion. Runs on its own.
    void UpdateProgression(float newSliderValue,
                           std::optional<std::string> progressFormat = std::nullopt);
    // The same, awaitable.
    tasks::Task<void> UpdateProgressionAsync(float newSliderValue,
                                             std::optional<std::string> progressFormat);

    // The card template: MissionCard/{Title, Description, Difficulty, Reward,
    // Progress (slider, with Fill), ProgressText, Completed (hidden)}.
    static engine::Prefab Template();
};

}  // namespace gorvane
