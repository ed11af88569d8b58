/*
 * Holds the text of an input field and filters what goes into it. Text set in code runs through
 * Set and Normalize, while Type appends typed text character by character; both ask Accepts, which
 * judges a character against the text accepted so far. A change is stored first, then shown
 * through UpdateLabel, then announced to the value-changed listeners if the caller wants it.
 * Typing or a left click opens the edit, and Submit closes it.
 */
#include "Platform/UI/InputField.h"

#include "Platform/UI/Utf16.h"

namespace gorvane::ui {

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A range test, not a Unicode table: code points from 0xC0 up to 0x1FFF pass, except the
// multiplication sign (0xD7) and the division sign (0xF7).
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000); }
}  // namespace

const char* ContentTypeName(ContentType type) {
    switch (type) {
        case ContentType::Standard: return "standard";
        case ContentType::Autocorrected: return "autocorrected";
        case ContentType::IntegerNumber: return "integer";
        case ContentType::DecimalNumber: return "decimal";
        case ContentType::Alphanumeric: return "alphanumeric";
        case ContentType::Name: return "name";
        case ContentType::EmailAddress: return "e-mail";
        case ContentType::Password: return "password";
        case ContentType::Pin: return "pin";
        case ContentType::Custom: return "custom";
    }
    return "?";
}

void InputField::SetContentType(ContentType type) {
    // The label is refreshed because the new type may turn masking on or off; the stored text is
    // not filtered again.
    _contentType = type;
    UpdateLabel();
}

void InputField::SetTextComponent(std::shared_ptr<Label> label) {
    _textComponent = std::move(label);
    UpdateLabel();
}

void InputField::SetPlaceholder(std::shared_ptr<Graphic> placeholder) {
    _placeholder = std::move(placeholder);
    UpdateLabel();
}

std::string InputField::PlaceholderText() const {
    if (auto label = std::dynamic_pointer_cast<Label>(_placeholder)) return label->PlainText();
    return {};
}

std::string InputField::displayText() const {
    if (!isPassword()) return _text;
    return std::string(utf16::Decode(_text).size(), _asteriskChar);
}

void InputField::UpdateLabel() {
    if (_textComponent && !_textComponent->IsDestroyed()) _textComponent->SetText(displayText());
    if (_placeholder && !_placeholder->IsDestroyed()) _placeholder->SetEnabled(_text.empty());
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Ends an open edit first, so the end-edit and deselect listeners run before the base class
    // handles the disabling.
    if (_focused) DeactivateInputField();
    Selectable::OnDisable();
}

bool InputField::Accepts(char32_t c, const std::string& current) const {
    if (c == 0) return false;
    if (_lineType == LineType::SingleLine && (c == '\n' || c == '\r' || c == '\t')) return false;
    switch (_contentType) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && current.empty());
        // The minus fits only at the start and one dot is allowed, so "-1.2.3" comes out as
        // "-1.23".
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Name:
            return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress:
            if (c == '@') return current.find('@') == std::string::npos;
            // Keeps the cast below within ASCII; a wider code point would be cut to a char and
            // could match by accident.
            if (c < 0x80) {
                static constexpr std::string_view kAllowed = "!#$%&'*+-/=?^_`{|}~.";
                return IsDigit(c) || IsAsciiLetter(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
            }
            return false;
        default:
            return true;
    }
}

std::string InputField::Normalize(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t units = 0;
    const std::size_t limit = static_cast<std::size_t>(_characterLimit);
    for (char32_t c : utf16::Decode(text)) {
        if (!Accepts(c, out)) continue;
        // Stops at the first accepted character that does not fit. With limit 3, "ab", a two-unit
        // emoji and "c" give "ab".
        if (limit > 0 && units + utf16::Units(c) > limit) break;
        units += utf16::Units(c);
        utf16::Append(out, c);
    }
    return out;
}

void InputField::Set(std::string_view text, bool notify) {
    std::string value = Normalize(text);
    // Compares after filtering: setting "12a" on an integer field that holds "12" changes nothing
    // and calls no listener.
    if (value == _text) return;
    _text = std::move(value);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(_text);
}

void InputField::ActivateInputField() {
    if (_focused || !isActiveAndEnabled() || !IsInteractable()) return;
    _focused = true;
    onSelect.Invoke(_text);
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before the listeners run, so a nested call returns at once instead of repeating the
    // events.
    _focused = false;
    onEndEdit.Invoke(_text);
    onDeselect.Invoke(_text);
}

std::size_t InputField::Type(std::string_view typed, bool replace) {
    if (!isActiveAndEnabled() || !IsInteractable() || _readOnly) return 0;
    ActivateInputField();
    if (replace && !_text.empty()) {
        _text.clear();
        UpdateLabel();
        // Clearing is a change of its own: typing "ab" over "x" reports "", "a" and "ab".
        onValueChanged.Invoke(_text);
    }
    const std::size_t limit = static_cast<std::size_t>(_characterLimit);
    std::size_t accepted = 0;
    for (char32_t c : utf16::Decode(typed)) {
        if (!_focused) break;  // a listener ended the edit
        if (!Accepts(c, _text)) continue;
        // Skips and goes on, unlike Normalize: with one unit left an emoji is refused, but a later
        // "c" still fits. The length is measured anew each time because a listener may have
        // changed the text.
        if (limit > 0 && utf16::Length(_text) + utf16::Units(c) > limit) continue;
        utf16::Append(_text, c);
        ++accepted;
        UpdateLabel();
        onValueChanged.Invoke(_text);
    }
    return accepted;
}

void InputField::Submit() {
    if (!_focused) return;
    // Submit listeners still find the field focused; if one ends the edit itself, the call below
    // does nothing.
    onSubmit.Invoke(_text);
    DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    ActivateInputField();
}

}  // namespace gorvane::ui
