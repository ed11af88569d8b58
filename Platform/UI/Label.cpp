/*
 * Turns text with markup into a list of styled runs. Parse walks the text once and collects
 * characters in a Parser, whose colour stack and bold and italic depths set the style of the run
 * being built. Tags it does not know or cannot read stay in the text as written. Strip joins the
 * texts of the runs, Escape keeps text from being read as markup, and Label::Runs skips parsing
 * when rich text is off.
 */
#include "Platform/UI/Label.h"
#include "Platform/Text/Hex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace gorvane::ui::rich_text {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Tags that change only how text looks here; kept out of the plain text.
constexpr std::array kStyleTags{
    "b",         "i",           "u",      "s",           "size",   "alpha",     "mark",
    "font",      "link",        "sup",    "sub",         "nobr",   "lowercase", "uppercase",
    "smallcaps", "cspace",      "indent", "line-height", "margin", "voffset",   "width",
    "style",     "align",       "rotate", "pos",         "space",  "gradient",  "material",
    "page",      "line-indent", "mspace"};

// Expects a lower-case name, as Parse passes it. A match makes the tag vanish without starting a
// new run, so text before, inside and after a "u" tag stays together.
bool IsStyleTag(std::string_view name) {
    return std::find(kStyleTags.begin(), kStyleTags.end(), name) != kStyleTags.end();
}

struct Parser {
    std::vector<TextRun> runs;
    TextRun current;
    std::vector<engine::Color> colors;
    int bold = 0;
    int italic = 0;

    // Stores the collected text with the style it was begun in, then takes the style now in force
    // for the next run. It must therefore be called after a change of colour or depth; with no
    // text collected it only refreshes the style.
    void Flush() {
        if (!current.text.empty())
            runs.push_back(current);
        current.text.clear();
        current.color = colors.empty() ? std::optional<engine::Color>{} : colors.back();
        current.bold = bold > 0;
        current.italic = italic > 0;
    }
};

}  // namespace

std::optional<engine::Color> ParseColor(std::string_view value) {
    value = Unquote(value);
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        std::array<int, 8> d{};
        // Stops after eight digits to stay inside the array; a longer value reaches the default
        // case below and is refused.
        for (std::size_t i = 0; i < hex.size() && i < 8; ++i) {
            d[i] = text::HexValue(hex[i]);
            if (d[i] < 0)
                return std::nullopt;
        }
        auto pair = [&](int i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
        // Doubles a single digit, since d * 17 equals d * 16 + d: "#f80" gives 255, 136 and 0
        // before the division.
        auto single = [&](int i) { return (d[i] * 17) / 255.0f; };
        switch (hex.size()) {
            case 3:
                return engine::Color{single(0), single(1), single(2), 1};
            case 4:
                return engine::Color{single(0), single(1), single(2), single(3)};
            case 6:
                return engine::Color{pair(0), pair(2), pair(4), 1};
            case 8:
                return engine::Color{pair(0), pair(2), pair(4), pair(6)};
            default:
                return std::nullopt;
        }
    }
    const std::string name = Lower(value);
    struct Named {
        const char* name;
        engine::Color color;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},     {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},       {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},      {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.627f, 0.125f, 0.941f, 1}},
    };
    for (const auto& n : kNames)
        if (name == n.name)
            return n.color;
    return std::nullopt;
}

std::vector<TextRun> Parse(std::string_view text) {
    Parser p;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const std::size_t close = c == '<' ? text.find('>', i + 1) : std::string_view::npos;
        if (c != '<' || close == std::string_view::npos) {
            p.current.text += c;
            ++i;
            continue;
        }
        const std::string_view body = text.substr(i + 1, close - i - 1);
        const std::size_t end = close + 1;
        const bool closing = !body.empty() && body.front() == '/';
        const std::string_view rest = closing ? body.substr(1) : body;
        // The name ends at the first '=' or space. A bracket followed by a space, as in "< b >",
        // therefore has an empty name and stays in the text.
        const std::size_t split = rest.find_first_of("= ");
        const std::string name = Lower(rest.substr(0, split));
        const std::string_view value =
            split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);

        bool handled = true;
        if (!closing && !body.empty() && body.front() == '#') {
            if (auto color = ParseColor(body)) {
                p.Flush();
                p.colors.push_back(*color);
                p.Flush();
            } else {
                handled = false;
            }
        } else if (name == "noparse" && !closing) {
            const std::size_t stop = text.find("</noparse>", end);
            const std::size_t last = stop == std::string_view::npos ? text.size() : stop;
            p.current.text += text.substr(end, last - end);
            // 10 is the length of the closing tag; without one, the rest of the text is taken as
            // it stands.
            i = stop == std::string_view::npos ? text.size() : stop + 10;
            continue;
        } else if (name == "color") {
            p.Flush();
            if (closing) {
                // Colours nest: closing one returns to the colour outside it, and a closing tag
                // with none open just vanishes.
                if (!p.colors.empty())
                    p.colors.pop_back();
            } else if (auto color = ParseColor(
                           value.empty() || value.front() != '=' ? value : value.substr(1))) {
                p.colors.push_back(*color);
            } else {
                handled = false;
            }
            if (handled)
                p.Flush();
        } else if (name == "b" || name == "i") {
            p.Flush();
            int& depth = name == "b" ? p.bold : p.italic;
            // Counting lets tags nest: after two opening "b" tags and one closing, text is still
            // bold. The clamp at 0 keeps a stray closing tag from cancelling a later opening one.
            depth = closing ? std::max(0, depth - 1) : depth + 1;
            p.Flush();
        } else if (name == "sprite" && !closing) {
            TextRun sprite;
            std::string_view v = value;
            int index = -1;
            if (!v.empty() && rest[split] == '=') {
                std::string_view digits = Unquote(v);
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            } else {
                // <sprite name="x"> or <sprite index=N>
                const auto n = v.find("name=");
                const auto ix = v.find("index=");
                if (ix != std::string_view::npos) {
                    // Cuts the value at the next space: "index=12 name=x" gives "12". With no
                    // space the count is huge and substr stops at the end. If no number can be
                    // read, index stays -1.
                    std::string_view digits = Unquote(v.substr(ix + 6, v.find(' ', ix) - ix - 6));
                    std::from_chars(digits.data(), digits.data() + digits.size(), index);
                }
                if (n != std::string_view::npos)
                    sprite.spriteName =
                        std::string(Unquote(v.substr(n + 5, v.find(' ', n) - n - 5)));
            }
            if (index < 0 && sprite.spriteName.empty()) {
                handled = false;
            } else {
                // Pending text goes first to keep the order. The sprite is then pushed directly,
                // because Flush drops a run without text; one known only by name carries index 0.
                p.Flush();
                sprite.sprite = index < 0 ? 0 : index;
                sprite.color = p.current.color;
                p.runs.push_back(std::move(sprite));
            }
        } else if (name == "br" && !closing) {
            p.current.text += '\n';
        } else if (!IsStyleTag(name)) {
            handled = false;
        }
        if (!handled) {
            // i still points at the '<', so the whole tag goes back in, brackets included.
            p.current.text += text.substr(i, end - i);
        }
        i = end;
    }
    p.Flush();
    return p.runs;
}

// Wraps each '<' in its own noparse pair, so Strip gives back the text that went in. A '>' needs
// no wrapping, as Parse looks for one only after a '<'.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out += c;
    }
    return out;
}

// Line breaks from "br" tags are kept; sprites add nothing, since their runs have no text.
std::string Strip(std::string_view text) {
    std::string out;
    for (const auto& run : Parse(text))
        out += run.text;
    return out;
}

}  // namespace gorvane::ui::rich_text

namespace gorvane::ui {

std::vector<TextRun> Label::Runs() const {
    if (_richText)
        return rich_text::Parse(_text);
    // Empty text gives no runs, matching what Parse returns for it, rather than one empty run.
    if (_text.empty())
        return {};
    TextRun run;
    run.text = _text;
    return {run};
}

}  // namespace gorvane::ui
