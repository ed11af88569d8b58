#pragma once
// A label that shows markdown: the source (CommonMark, read by md4c) is turned into the label's
// rich text. Headings, paragraphs and hard breaks, emphasis and strong emphasis, code spans and
// blocks, bullet and numbered lists (nested), block quotes, links (their text underlined, the
// addresses listed) and thematic breaks are shown. Raw HTML is not interpreted: it shows as the
// text it is, like every other character of the source, which never produces a rich-text tag of
// its own. An image shows its description only; nothing is ever fetched.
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
