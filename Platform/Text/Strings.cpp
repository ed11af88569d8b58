/*
 * Compares, converts, splits and measures UTF-8 text without using the C locale. The case
 * functions change ASCII letters only and pass other bytes through, so multi-byte characters stay
 * intact. The two UTF-16 functions walk the text with one shared decoder, which takes at least one
 * byte per step, so their loops end on malformed input too. Functions returning std::string copy,
 * whereas truncation returns a view into the caller's text, which must outlive it.
 */
#include "Platform/Text/Strings.h"

#include <algorithm>

namespace gorvane::text {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLowerOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The byte length of the UTF-8 sequence at the start of `text` and its UTF-16 length; a byte
// that does not start a valid sequence is one unit on its own.
struct Sequence {
    std::size_t bytes;
    std::size_t units;
};

// Decodes one character to learn its size. The text must not be empty, as its first byte is read
// unchecked. For E2 82 AC the lead gives 2, the next byte 0x82 and the last 0x20AC, so the result
// is 3 bytes and 1 unit.
Sequence NextSequence(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80)
        return {1, 1};
    // Leads C0 and C1 could only begin overlong forms and those from F5 up would pass U+10FFFF, so
    // they fall to the single-byte case with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return {1, 1};
    }
    // A sequence cut off by the end of the text counts byte by byte.
    if (text.size() < length)
        return {1, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return {1, 1};
        point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF)) {
        return {1, 1};
    }
    // Four-byte characters lie above U+FFFF and need a surrogate pair in UTF-16.
    return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

}  // namespace

int CompareOrdinal(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

// Folding to upper case decides where "_" sorts: it comes after the letters, though it lies before
// "a" in ASCII. Comparing as unsigned char puts bytes from 0x80 up after ASCII, even where char is
// signed.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(Upper(a[i]));
        const auto y = static_cast<unsigned char>(Upper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the common part is equal, the shorter text comes first.
    return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareOrdinalIgnoreCase(a, b) == 0;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), Lower);
    return result;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), Upper);
    return result;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

// Looks only at capitals, so a digit never starts a word. In "NPCBattle" the "P" and "C" get no
// blank, as no lower-case letter follows them, while the "B" does because of the "a". A capital
// after a blank matches neither test, so blanks are not doubled.
std::string SplitCamelCase(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0 && IsUpper(c)) {
            const char before = text[i - 1];
            const bool afterWord = IsLowerOrDigit(before);
            // The last capital of an acronym starts the next word: "NPCBattle".
            const bool endsAcronym =
                IsUpper(before) && i + 1 < text.size() && IsLowerLetter(text[i + 1]);
            if (afterWord || endsAcronym)
                result.push_back(' ');
        }
        result.push_back(c);
    }
    return result;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        const Sequence sequence = NextSequence(text);
        units += sequence.units;
        text.remove_prefix(sequence.bytes);
    }
    return units;
}

std::string_view TruncateUtf16(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t bytes = 0;
    while (bytes < text.size()) {
        const Sequence sequence = NextSequence(text.substr(bytes));
        // Stops before a character that would not fit whole: with a limit of 2, "a" followed by a
        // four-byte character gives just "a", since 1 + 2 exceeds 2.
        if (units + sequence.units > maxUnits)
            break;
        units += sequence.units;
        bytes += sequence.bytes;
    }
    return text.substr(0, bytes);
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string_view::size_type start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        // After a trailing separator, start equals the text's size, which find and substr accept;
        // "a." therefore gives "a" and an empty piece.
        start = at + 1;
    }
    return parts;
}

}  // namespace gorvane::text
