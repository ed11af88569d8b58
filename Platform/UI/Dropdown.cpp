/*
 * Keeps a chosen index into a list of options and mirrors that option's text in the caption label.
 * Changes to the list, the index or the caption end in RefreshShownValue. SetValue and
 * SetValueWithoutNotify both go through Set, the one place here that runs the listeners. A left
 * click opens or closes the list.
 */
#include "Platform/UI/Dropdown.h"

#include <algorithm>

namespace gorvane::ui {

void Dropdown::SetOptions(std::vector<OptionData> options) {
    _options = std::move(options);
    // With 3 options an index of 5 becomes 2; an empty list leaves the index alone.
    if (!_options.empty()) _value = std::clamp(_value, 0, static_cast<int>(_options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) _options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptionData(std::vector<OptionData> options) {
    for (auto& o : options) _options.push_back(std::move(o));
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    _options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::Set(int index, bool notify) {
    if (_options.empty()) return;
    const int v = std::clamp(index, 0, static_cast<int>(_options.size()) - 1);
    if (v == _value) return;
    _value = v;
    // The label is updated first, so a listener already sees the new text.
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(_value);
}

std::string Dropdown::CurrentText() const {
    // An index kept while there are no options is out of range here and gives an empty text.
    if (_value < 0 || _value >= static_cast<int>(_options.size())) return {};
    return _options[static_cast<std::size_t>(_value)].text;
}

int Dropdown::IndexOf(const std::string& text) const {
    for (std::size_t i = 0; i < _options.size(); ++i)
        if (_options[i].text == text) return static_cast<int>(i);
    return -1;
}

void Dropdown::SetCaptionText(std::shared_ptr<Label> caption) {
    _captionText = std::move(caption);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (_captionText && !_captionText->IsDestroyed()) _captionText->SetText(CurrentText());
}

void Dropdown::Show() {
    if (isActiveAndEnabled() && IsInteractable()) _expanded = true;
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (_expanded)
        Hide();
    else
        Show();
}

}  // namespace gorvane::ui
