#pragma once
// A label that shows markdown: the source is turned into the label's rich
// text. Understood: headings (#, ##, ###), paragraphs and line breaks,
// **bold**, *italic* and _italic_, `code`, bullet lists (-, *, +), numbered
// lists, [links](address) (their text underlined; the addresses listed),
// horizontal rules (---) and backslash escapes. Anything else is shown as
// written; the source never produces rich-text tags of its own.
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Label.h"

namespace gorvane::ui {

namespace markdown {
struct Rendered {
    std::string richText;
    std::vector<std::string> links;  // addresses in order of appearance
};
Rendered ToRichText(std::string_view source, float baseFontSize = 36);
}  // namespace markdown

class MarkdownLabel : public Label {
public:
    const std::string& source() const { return _source; }
    void SetSource(std::string source);
    const std::vector<std::string>& links() const { return _links; }

private:
    std::string _source;
    std::vector<std::string> _links;
};

}  // namespace gorvane::ui
