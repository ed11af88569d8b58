/*
 * Turns markdown into rich-text markup in one pass over md4c's callbacks. ToRichText passes a
 * Renderer to md4c as user data; block and span callbacks append tags and line breaks to one
 * output string, and text callbacks append escaped characters. Separators are written when a block
 * opens, not when it closes, so the renderer carries the open lists, the quote depth and the kind
 * of the previous block from one callback to the next. MarkdownLabel::SetSource then keeps the
 * link addresses and shows the text.
 */
#include "Platform/UI/Markdown.h"

#include <fmt/format.h>
#include <md4c.h>

#include <cstdint>
#include <cstdlib>

#include "Platform/UI/Utf16.h"

namespace gorvane::ui::markdown {

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
    // Zero, surrogates and values above U+10FFFF become the replacement character U+FFFD, so a
    // reference such as "&#xD800;" never reaches the encoder as it is.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    utf16::Append(out, static_cast<char32_t>(code));
}

// The character of an entity ("&amp;", "&#35;", "&#x23;"); an unknown named one stays as written.
std::string DecodeEntity(std::string_view entity) {
    if (entity.size() > 3 && entity[1] == '#') {
        const bool hex = entity[2] == 'x' || entity[2] == 'X';
        // Cuts off the prefix and the closing semicolon: "&#35;" has five characters, so two from
        // index 2 give "35"; "&#x23;" has six, so two from index 3 give "23", which is also 35
        // when read in base 16.
        const std::string digits(entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)));
        std::string out;
        AppendUtf8(
            out, static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
        return out;
    }
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
        {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
    for (const auto& [name, text] : kNamed)
        if (entity == name)
            return std::string(text);
    return std::string(entity);
}

class Renderer {
public:
    Renderer(Rendered& rendered, float baseFontSize)
        : _out(rendered.richText), _links(rendered.links), _baseFontSize(baseFontSize) {}

    int EnterBlock(MD_BLOCKTYPE type, void* detail) {
        switch (type) {
            case MD_BLOCK_UL:
            case MD_BLOCK_OL: {
                // The top of the stack is the innermost open list, the one a new item belongs to.
                // Numbering starts from the source's own first number: a list that opens with 3
                // counts 3, 4, 5.
                List list;
                list.ordered = type == MD_BLOCK_OL;
                if (list.ordered)
                    list.next = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
                _lists.push_back(list);
                break;
            }
            case MD_BLOCK_LI: {
                List& list = _lists.back();
                // The first item of an outermost list is spaced like a new block; later items and
                // the items of nested lists take a single line break.
                if (list.items > 0 || _lists.size() > 1)
                    NewLine();
                else
                    BeginBlock();
                _out += Pad();
                if (list.ordered)
                    _out += fmt::format("{}. ", list.next++);
                else
                    _out += "\xE2\x80\xA2 ";
                ++list.items;
                _freshItem = true;
                break;
            }
            case MD_BLOCK_H: {
                BeginBlock();
                static constexpr float kScale[] = {2.0f, 1.5f, 1.25f, 1.1f, 1.0f, 0.9f};
                const unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
                // With the default base size of 36, level 2 gives 54 and level 3 gives 45. A level
                // outside 1 to 6 takes the first scale rather than reading past the table.
                const float size = _baseFontSize * kScale[level >= 1 && level <= 6 ? level - 1 : 0];
                _out += fmt::format("<b><size={:g}>", size);
                break;
            }
            case MD_BLOCK_P:
                if (!_lists.empty()) {
                    // A paragraph that opens an item continues on the marker's line; a later one
                    // gets its own line, indented two spaces beyond the item's padding.
                    if (!_freshItem) {
                        NewLine();
                        _out += Pad() + "  ";
                    }
                } else {
                    BeginBlock();
                }
                _freshItem = false;
                // Quote depth cannot change inside a paragraph, so LeaveBlock sees the same count
                // and closes exactly what is opened here.
                if (_quotes > 0)
                    _out += "<i>";
                break;
            case MD_BLOCK_CODE:
            case MD_BLOCK_HTML:
                if (_lists.empty())
                    BeginBlock();
                else
                    NewLine();
                _freshItem = false;
                break;
            case MD_BLOCK_QUOTE:
                ++_quotes;
                break;
            default:
                break;
        }
        return 0;
    }

    int LeaveBlock(MD_BLOCKTYPE type) {
        switch (type) {
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
                _lists.pop_back();
                _previous = Previous::Other;
                break;
            case MD_BLOCK_H:
                _out += "</size></b>";
                _previous = Previous::Heading;
                break;
            case MD_BLOCK_P:
                if (_quotes > 0)
                    _out += "</i>";
                _previous = Previous::Other;
                break;
            case MD_BLOCK_CODE:
            case MD_BLOCK_HTML:
                // Code lines arrive with their own line ends. The last one must go, or the break
                // written by the next block would leave an extra blank line.
                while (!_out.empty() && _out.back() == '\n')
                    _out.pop_back();
                _previous = Previous::Other;
                break;
            case MD_BLOCK_QUOTE:
                --_quotes;
                break;
            case MD_BLOCK_HR:
                _previous = Previous::Other;
                break;
            default:
                break;
        }
        return 0;
    }

    int EnterSpan(MD_SPANTYPE type, void* detail) {
        switch (type) {
            case MD_SPAN_EM:
                _out += "<i>";
                break;
            case MD_SPAN_STRONG:
                _out += "<b>";
                break;
            case MD_SPAN_A: {
                const MD_ATTRIBUTE& href = static_cast<MD_SPAN_A_DETAIL*>(detail)->href;
                // The attribute's text is not null-terminated, so its size bounds the copy.
                _links.emplace_back(href.text, href.size);
                _out += "<u>";
                break;
            }
            default:
                break;
        }
        return 0;
    }

    int LeaveSpan(MD_SPANTYPE type) {
        switch (type) {
            case MD_SPAN_EM:
                _out += "</i>";
                break;
            case MD_SPAN_STRONG:
                _out += "</b>";
                break;
            case MD_SPAN_A:
                _out += "</u>";
                break;
            default:
                break;
        }
        return 0;
    }

    int Text(MD_TEXTTYPE type, std::string_view text) {
        switch (type) {
            case MD_TEXT_SOFTBR:
                _out += ' ';
                break;
            case MD_TEXT_BR:
                NewLine();
                if (!_lists.empty())
                    _out += Pad() + "  ";
                break;
            case MD_TEXT_NULLCHAR:
                _out += "\xEF\xBF\xBD";
                break;
            case MD_TEXT_ENTITY:
                // Decoding comes first, so that a "<" made from "&lt;" also passes through the
                // escape in Literal.
                Literal(DecodeEntity(text));
                break;
            default:
                Literal(text);
                break;
        }
        return 0;
    }

    void Finish() {
        while (!_out.empty() && _out.back() == '\n')
            _out.pop_back();
    }

private:
    enum class Previous { None, Heading, Other };
    struct List {
        bool ordered = false;
        unsigned next = 1;
        int items = 0;
    };

    // Text as written: a '<' never opens a tag.
    void Literal(std::string_view text) {
        // Wrapping the sign alone is enough, since the rest of a tag is plain text without it.
        // This holds for a closing noparse tag in the source too: its own "<" is wrapped like any
        // other.
        for (char c : text) {
            if (c == '<')
                _out += "<noparse><</noparse>";
            else
                _out += c;
        }
    }
    void NewLine() {
        if (!_out.empty())
            _out += '\n';
    }
    // A new top-level block: on the next line after a heading, after a blank line otherwise.
    void BeginBlock() {
        if (_out.empty())
            return;
        _out += _previous == Previous::Heading ? "\n" : "\n\n";
    }
    std::string Pad() const {
        // Two spaces for each level below the first: depth 1 gives none, depth 3 gives four.
        return std::string(2 * (_lists.empty() ? 0 : _lists.size() - 1), ' ');
    }

    std::string& _out;
    std::vector<std::string>& _links;
    float _baseFontSize;
    std::vector<List> _lists;
    int _quotes = 0;
    bool _freshItem = false;
    Previous _previous = Previous::None;
};

}  // namespace

Rendered ToRichText(std::string_view source, float baseFontSize) {
    Rendered rendered;
    Renderer renderer(rendered, baseFontSize);
    MD_PARSER parser{};
    parser.abi_version = 0;
    // CommonMark with raw HTML off: tags in the source are text.
    parser.flags = MD_DIALECT_COMMONMARK | MD_FLAG_NOHTML;
    // md4c takes plain function pointers, so the lambdas capture nothing and get the Renderer back
    // from the user-data pointer given to md_parse. The handlers return 0 because any other value
    // would stop the parse.
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
        return static_cast<Renderer*>(self)->EnterBlock(type, detail);
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* self) {
        return static_cast<Renderer*>(self)->LeaveBlock(type);
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
        return static_cast<Renderer*>(self)->EnterSpan(type, detail);
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* self) {
        return static_cast<Renderer*>(self)->LeaveSpan(type);
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
        return static_cast<Renderer*>(self)->Text(type, std::string_view(text, size));
    };
    // A failed parse gives an empty result, not the part rendered so far.
    if (md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, &renderer) != 0)
        return Rendered{};
    renderer.Finish();
    return rendered;
}

}  // namespace gorvane::ui::markdown

namespace gorvane::ui {

void MarkdownLabel::SetSource(std::string source) {
    _source = std::move(source);
    // Heading sizes are written as absolute numbers worked out from the font size at this moment,
    // so set the font size before the source.
    auto rendered = markdown::ToRichText(_source, fontSize());
    _links = std::move(rendered.links);
    SetRichText(true);
    SetText(std::move(rendered.richText));
}

}  // namespace gorvane::ui
