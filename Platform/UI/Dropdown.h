#pragma once
// A choice of one option from a list, shown in its caption label.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

struct OptionData {
    std::string text;
    std::shared_ptr<engine::Sprite> image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Event<int> onValueChanged;

    const std::vector<OptionData>& options() const { return _options; }
    // Replacing the options keeps the index (clamped) without notifying.
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptionData(std::vector<OptionData> options);
    void ClearOptions();

    int value() const { return _value; }
    // Clamps to the options and runs the listeners when the index changed;
    // ignored while there are no options.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    // The text of the chosen option ("" when none).
    std::string CurrentText() const;
    // The index of the first option with `text`, or -1.
    int IndexOf(const std::string& text) const;

    const std::shared_ptr<Label>& captionText() const { return _captionText; }
    void SetCaptionText(std::shared_ptr<Label> caption);
    void RefreshShownValue();

    // The option list opened by a click.
    bool isExpanded() const { return _expanded; }
    void Show();
    void Hide() { _expanded = false; }
    void OnPointerClick(PointerEventData& data) override;

private:
    void Set(int index, bool notify);
    std::vector<OptionData> _options;
    int _value = 0;
    bool _expanded = false;
    std::shared_ptr<Label> _captionText;
};

}  // namespace gorvane::ui
