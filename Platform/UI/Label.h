#pragma once
// A text label with rich-text tags: <color=#RRGGBB[AA]> or <color=name>,
// <b>, <i>, <u>, <s>, <size=N>, <alpha=#AA>, <mark=...>, <sprite=N> (an inline
// sprite of the label's sprite asset), <br> and their closing tags. Anything
// else in angle brackets is plain text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Graphic.h"

namespace gorvane::ui {

// One piece of parsed rich text: either a run of text in one colour or an
// inline sprite.
struct TextRun {
    std::string text;
    std::optional<engine::Color> color;  // none: the label's colour
    int sprite = -1;                     // >= 0: an inline sprite index
    std::string spriteName;              // <sprite name="x">
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

namespace rich_text {
// Splits `text` into runs. Unknown or malformed tags stay as text.
std::vector<TextRun> Parse(std::string_view text);
// The text without its tags (<br> becomes a new line; sprites vanish).
std::string Strip(std::string_view text);
// `text` as literal rich text: every '<' is kept from opening a tag, so text from elsewhere
// (a player's name, a server message) shows exactly as written.
std::string Escape(std::string_view text);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...).
std::optional<engine::Color> ParseColor(std::string_view value);
}  // namespace rich_text

enum class TextAlignment { Left, Center, Right, Justified };

class Label : public Graphic {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // Shows text from outside the client (a player's name, a server's message) exactly as
    // written: on a rich-text label its tags are kept as text.
    void SetLiteralText(std::string_view text) {
        _text = _richText ? rich_text::Escape(text) : std::string(text);
    }
    // The text as read by a person: tags removed when rich text is on.
    std::string PlainText() const { return _richText ? rich_text::Strip(_text) : _text; }
    // The parsed runs (a single run when rich text is off).
    std::vector<TextRun> Runs() const;
    bool richText() const { return _richText; }
    void SetRichText(bool rich) { _richText = rich; }
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    // Visible characters (-1 = all): the letter-by-letter reveal.
    int maxVisibleCharacters() const { return _maxVisibleCharacters; }
    void SetMaxVisibleCharacters(int count) { _maxVisibleCharacters = count; }

private:
    std::string _text;
    bool _richText = true;
    float _fontSize = 36;
    TextAlignment _alignment = TextAlignment::Left;
    int _maxVisibleCharacters = -1;
};

}  // namespace gorvane::ui
