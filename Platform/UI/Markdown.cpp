#include "Platform/UI/Markdown.h"

#include <cctype>
#include <fmt/format.h>

namespace gorvane::ui::markdown {

namespace {

bool IsBlank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Literal text: a '<' must never open a tag.
void Literal(std::string& out, char c) {
    if (c == '<')
        out += "<noparse><</noparse>";
    else
        out += c;
}

struct Inline {
    std::vector<std::string>& links;

    std::string Render(std::string_view s) {
        std::string out;
        std::size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\\' && i + 1 < s.size() && std::ispunct(static_cast<unsigned char>(s[i + 1]))) {
                Literal(out, s[i + 1]);
                i += 2;
                continue;
            }
            if (c == '`') {
                const std::size_t close = s.find('`', i + 1);
                if (close != std::string_view::npos) {
                    for (char k : s.substr(i + 1, close - i - 1)) Literal(out, k);
                    i = close + 1;
                    continue;
                }
            }
            if ((c == '*' || c == '_') && i + 1 < s.size() && s[i + 1] == c) {
                const std::string delim(2, c);
                const std::size_t close = s.find(delim, i + 2);
                if (close != std::string_view::npos && close > i + 2) {
                    out += "<b>" + Render(s.substr(i + 2, close - i - 2)) + "</b>";
                    i = close + 2;
                    continue;
                }
            }
            if (c == '*' || c == '_') {
                const std::size_t close = s.find(c, i + 1);
                const bool wordInside = c == '_' && i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1]));
                if (!wordInside && close != std::string_view::npos && close > i + 1 && s[i + 1] != ' ') {
                    out += "<i>" + Render(s.substr(i + 1, close - i - 1)) + "</i>";
                    i = close + 1;
                    continue;
                }
            }
            if (c == '[') {
                const std::size_t mid = s.find("](", i + 1);
                const std::size_t close = mid == std::string_view::npos ? mid : s.find(')', mid + 2);
                if (close != std::string_view::npos) {
                    links.emplace_back(s.substr(mid + 2, close - mid - 2));
                    out += "<u>" + Render(s.substr(i + 1, mid - i - 1)) + "</u>";
                    i = close + 1;
                    continue;
                }
            }
            Literal(out, c);
            ++i;
        }
        return out;
    }
};

bool IsRule(std::string_view line) {
    line = TrimRight(TrimLeft(line));
    if (line.size() < 3) return false;
    const char c = line.front();
    if (c != '-' && c != '*' && c != '_') return false;
    for (char k : line)
        if (k != c && k != ' ') return false;
    return true;
}

}  // namespace

Rendered ToRichText(std::string_view source, float baseFontSize) {
    Rendered rendered;
    Inline inl{rendered.links};
    std::vector<std::string> lines;
    std::string paragraph;
    bool pendingBlank = false;
    auto emit = [&](std::string line) {
        if (pendingBlank && !lines.empty()) lines.emplace_back();
        pendingBlank = false;
        lines.push_back(std::move(line));
    };
    auto flush = [&] {
        if (paragraph.empty()) return;
        emit(inl.Render(paragraph));
        paragraph.clear();
    };

    std::size_t start = 0;
    while (start <= source.size()) {
        const std::size_t end = source.find('\n', start);
        std::string_view raw = source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? source.size() + 1 : end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        if (IsBlank(raw)) {
            flush();
            pendingBlank = true;
            continue;
        }
        const std::string_view line = TrimLeft(raw);
        const std::size_t indent = raw.size() - line.size();
        if (line.front() == '#') {
            std::size_t level = 0;
            while (level < line.size() && line[level] == '#') ++level;
            if (level <= 6 && level < line.size() && line[level] == ' ') {
                flush();
                static constexpr float kScale[] = {2.0f, 1.5f, 1.25f, 1.1f, 1.0f, 0.9f};
                const float size = baseFontSize * kScale[level - 1];
                emit(fmt::format("<b><size={:g}>", size) + inl.Render(TrimRight(line.substr(level + 1))) +
                     "</size></b>");
                continue;
            }
        }
        if (IsRule(line)) {
            flush();
            pendingBlank = true;
            continue;
        }
        const std::string pad(indent / 2 * 2, ' ');
        if ((line.front() == '-' || line.front() == '*' || line.front() == '+') && line.size() > 1 && line[1] == ' ') {
            flush();
            emit(pad + "\xE2\x80\xA2 " + inl.Render(TrimRight(line.substr(2))));
            continue;
        }
        std::size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        if (digits > 0 && digits + 1 < line.size() && line[digits] == '.' && line[digits + 1] == ' ') {
            flush();
            emit(pad + std::string(line.substr(0, digits)) + ". " + inl.Render(TrimRight(line.substr(digits + 2))));
            continue;
        }
        if (line.front() == '>') {
            flush();
            emit("<i>" + inl.Render(TrimRight(TrimLeft(line.substr(1)))) + "</i>");
            continue;
        }
        // Paragraph text: lines join with a space; two trailing spaces break.
        const bool hardBreak = raw.size() >= 2 && raw.substr(raw.size() - 2) == "  ";
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += TrimRight(line);
        if (hardBreak) flush();
    }
    flush();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) rendered.richText += '\n';
        rendered.richText += lines[i];
    }
    return rendered;
}

}  // namespace gorvane::ui::markdown

namespace gorvane::ui {

void MarkdownLabel::SetSource(std::string source) {
    _source = std::move(source);
    auto rendered = markdown::ToRichText(_source, fontSize());
    _links = std::move(rendered.links);
    SetRichText(true);
    SetText(std::move(rendered.richText));
}

}  // namespace gorvane::ui
