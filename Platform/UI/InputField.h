#pragma once
// A text input: typed text checked against the content type and cut at the
// character limit (UTF-16 code units), with its placeholder and a masked
// display for passwords and PINs.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

enum class ContentType {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};

const char* ContentTypeName(ContentType type);

enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

class InputField : public Selectable, public IPointerClickHandler {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;
    Event<const std::string&> onSelect;
    Event<const std::string&> onDeselect;

    const std::string& text() const { return _text; }
    // Sets the text (checked by the content type, cut at the limit) and runs
    // the value-changed listeners when it changed.
    void SetText(std::string_view text) { Set(text, true); }
    void SetTextWithoutNotify(std::string_view text) { Set(text, false); }

    // 0 = no limit. Counted in UTF-16 code units; typing stops at it, text
    // set in code is cut to it.
    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit) { _characterLimit = limit < 0 ? 0 : limit; }
    ContentType contentType() const { return _contentType; }
    void SetContentType(ContentType type);
    LineType lineType() const { return _lineType; }
    void SetLineType(LineType type) { _lineType = type; }
    bool readOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
    char asteriskChar() const { return _asteriskChar; }
    void SetAsteriskChar(char c) { _asteriskChar = c; }
    bool isPassword() const { return _contentType == ContentType::Password || _contentType == ContentType::Pin; }

    // The label that shows the text (masked for a password) and the graphic
    // shown while the text is empty.
    const std::shared_ptr<Label>& textComponent() const { return _textComponent; }
    void SetTextComponent(std::shared_ptr<Label> label);
    const std::shared_ptr<Graphic>& placeholder() const { return _placeholder; }
    void SetPlaceholder(std::shared_ptr<Graphic> placeholder);
    // The placeholder's text when it is a label.
    std::string PlaceholderText() const;
    // The text as shown: one asterisk per character for a password.
    std::string displayText() const;

    // Editing: focus, typing, end of edit.
    bool isFocused() const { return _focused; }
    void ActivateInputField();
    // Ends the edit: the end-edit listeners run with the text.
    void DeactivateInputField();
    // Types `typed` character by character as a player would (after
    // clearing the field when `replace`): characters the content type
    // refuses are skipped, a character that would pass the limit is refused, the value-changed
    // listeners run per character. Does nothing unless the field takes input
    // and is not read-only. The edit stays open; returns the characters
    // accepted.
    std::size_t Type(std::string_view typed, bool replace = true);
    // Enter on a single-line field: submit listeners, then the end of edit.
    void Submit();

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(std::string_view text, bool notify);
    bool Accepts(char32_t c, const std::string& current) const;
    std::string Normalize(std::string_view text) const;
    void UpdateLabel();

    std::string _text;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    LineType _lineType = LineType::SingleLine;
    bool _readOnly = false;
    char _asteriskChar = '*';
    bool _focused = false;
    std::shared_ptr<Label> _textComponent;
    std::shared_ptr<Graphic> _placeholder;
};

}  // namespace gorvane::ui
