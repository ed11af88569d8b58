// The JSON text parser under the record readers: it scans strings and
// white space a block of bytes at a time (sixteen with SSE2; strings eight
// without), keeps its cursor and open containers in registers, hands member
// names and plain strings on as views of the text, converts numbers while it
// checks their digits (std::from_chars for the fractions it cannot convert
// exactly) and feeds ReadContext the same events, in the same order and
// interleaved with the same token reads, as nlohmann's SAX parser (strict, no
// comments) would. A malformed document fails through FailSyntax, which takes
// its message from nlohmann's parse of the same text, so the errors stay the
// same word for word.
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Json/detail/Reader.h"
#include "Platform/Text/Hex.h"

namespace gorvane::json::detail {

namespace {

// What a byte inside a string asks of the scanner: 0 a plain byte, 1 the
// closing quote, 2 a backslash, 3 a control character, 4 a byte of a
// multi-byte character.
constexpr std::array<std::uint8_t, 256> StringClasses = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[static_cast<std::size_t>(c)] = 3;
    }
    for (int c = 0x80; c < 0x100; ++c) {
        table[static_cast<std::size_t>(c)] = 4;
    }
    table['"'] = 1;
    table['\\'] = 2;
    return table;
}();

class TextParser {
public:
    TextParser(std::string_view text, ReadContext& context)
        : _text(text),
          _end(text.data() + text.size()),
          _context(context),
          _numberStop(LastNumberStop(text)),
          _decimalPoint(DecimalPoint()) {}

    void Run() {
        Cursor at{_text.data(), _end};
        // A byte order mark may open the document.
        if (at.p != at.end && static_cast<unsigned char>(*at.p) == 0xEF) {
            if (at.end - at.p < 3 || static_cast<unsigned char>(at.p[1]) != 0xBB ||
                static_cast<unsigned char>(at.p[2]) != 0xBF) {
                Fail();
            }
            at.p += 3;
        }
        at.p = ParseValue(at.p);
        // Nothing but white space may follow (a NUL byte ends the text).
        SkipWhiteSpace(at);
        if (at.p != at.end && *at.p != '\0') {
            Fail();
        }
    }

private:
    // Where the scan is and where the text ends: a local of the parse loop,
    // passed by reference only to functions inlined into it, so both stay in
    // registers across the events' calls instead of being reloaded from the
    // parser after each of them.
    struct Cursor {
        const char* p;
        const char* end;
    };

    static char DecimalPoint() noexcept {
        const std::lconv* conventions = std::localeconv();
        return conventions == nullptr || conventions->decimal_point == nullptr ||
                       *conventions->decimal_point == '\0'
                   ? '.'
                   : *conventions->decimal_point;
    }

    [[noreturn]] void Fail() { FailSyntax(_text, _context); }

    [[gnu::always_inline]] static void SkipWhiteSpace(Cursor& at) noexcept {
        at.p = SkipWhiteSpaceFrom(at.p, at.end);
    }

    static bool IsWhiteSpace(char c) noexcept {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }

    // Where the white space from `p` on ends. Out of line: compact text
    // has none, and indented text has runs of it (a line break and the
    // indentation), skipped a block at a time with SSE2.
    [[gnu::noinline]] static const char* SkipWhiteSpaceFrom(const char* p,
                                                            const char* end) noexcept {
#if defined(__SSE2__)
        for (; end - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i spaces =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
            const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(spaces)) & 0xFFFFu;
            if (others != 0) {
                return p + std::countr_zero(others);
            }
        }
#endif
        while (p != end && IsWhiteSpace(*p)) {
            ++p;
        }
        return p;
    }

    // The byte that starts the next token, after any white space; a NUL
    // byte at the end of the text, where it starts no token either.
    [[gnu::always_inline]] static char NextByte(Cursor& at) noexcept {
        // Compact text has no white space between tokens, and every byte
        // above the space character is something else.
        if (at.p != at.end && static_cast<unsigned char>(*at.p) > ' ') [[likely]] {
            return *at.p;
        }
        SkipWhiteSpace(at);
        return at.p != at.end ? *at.p : '\0';
    }

    // Takes the token `c`, which must come next.
    [[gnu::always_inline]] void Expect(Cursor& at, char c) {
        // In compact text it is the very next byte.
        if (at.p == at.end || *at.p != c) [[unlikely]] {
            if (NextByte(at) != c) {
                Fail();
            }
        }
        ++at.p;
    }

    // A member name from after its opening quote, and its colon; the name
    // goes to the events. `Room`: the caller knows that more than a block
    // of the text is left.
    template <bool Room = false>
    [[gnu::always_inline]] void ParseKeyRest(Cursor& at) {
        // Most names are plain and shorter than a block, their colon right
        // after them: with a block and one byte more left in the text, the
        // colon is in the text.
        const char* start = at.p;
        if (Room || at.end - start > BlockSize) [[likely]] {
            if (const std::uint64_t specials = SpecialsOf(start); specials != 0) [[likely]] {
                const char* first = start + FirstOf(specials);
                if (*first == '"' && first[1] == ':') [[likely]] {
                    _context.Key(std::string_view(start, static_cast<std::size_t>(first - start)));
                    at.p = first + 2;
                    return;
                }
            }
        }
        _context.Key(ParseString(at));
        Expect(at, ':');
    }

    // The open arrays and objects, innermost in the lowest bit (set for an
    // array), above them a marker bit: `NoContainer` when none is open. A
    // word holds 63 of them; when it is full it moves to `_outer` and the
    // next ones start a new word.
    static constexpr std::uint64_t NoContainer = 1;

    std::uint64_t Push(std::uint64_t open, bool array) {
        if ((open >> 63) != 0) [[unlikely]] {
            open = Spill(open);
        }
        return (open << 1) | static_cast<std::uint64_t>(array);
    }

    // Moves the full word `open` to `_outer`: a new, empty one.
    [[gnu::noinline]] std::uint64_t Spill(std::uint64_t open) {
        _outer.push_back(open);
        return NoContainer;
    }

    std::uint64_t Pop(std::uint64_t open) noexcept {
        open >>= 1;
        if (open == NoContainer && !_outer.empty()) [[unlikely]] {
            open = _outer.back();
            _outer.pop_back();
        }
        return open;
    }

    static bool InArray(std::uint64_t open) noexcept {
        return (open & 1) != 0;
    }

    // One value with everything inside it. Each token is read right before
    // the event it makes, so a fault in the text stops the events where
    // nlohmann's parser stops them.
    const char* ParseValue(const char* p) {
        Cursor at{p, _end};
        std::uint64_t open = NoContainer;
        while (true) {
            switch (NextByte(at)) {
                case '"': {
                    ++at.p;
                    const std::string_view text = ParseString(at);
                    _context.String(text, _string);
                    break;
                }
                case '{': {
                    ++at.p;
                    _context.StartObject();
                    const char c = NextByte(at);
                    if (c == '}') {
                        ++at.p;
                        _context.EndObject();
                        break;
                    }
                    if (c != '"') {
                        Fail();
                    }
                    ++at.p;
                    ParseKeyRest(at);
                    open = Push(open, false);
                    continue;
                }
                case '[':
                    ++at.p;
                    _context.StartArray();
                    if (NextByte(at) == ']') {
                        ++at.p;
                        _context.EndArray();
                        break;
                    }
                    open = Push(open, true);
                    continue;
                case 't':
                    Literal(at, "true");
                    _context.Bool(true);
                    break;
                case 'f':
                    Literal(at, "false");
                    _context.Bool(false);
                    break;
                case 'n':
                    Literal(at, "null");
                    _context.Null();
                    break;
                case '-':
                    ParseNumber(at, true);
                    break;
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7':
                case '8':
                case '9':
                    ParseNumber(at, false);
                    break;
                default:
                    Fail();
            }
            if (!NextValue(at, open)) {
                return at.p;
            }
        }
    }

    // After a value: closes the containers it completes and moves on to the
    // next value (past the comma, and the member name in an object). False
    // when the outermost value is complete.
    [[gnu::always_inline]] bool NextValue(Cursor& at, std::uint64_t& open) {
        while (open != NoContainer) {
            if (InArray(open)) {
                const char c = NextByte(at);
                if (c == ',') {
                    ++at.p;
                    return true;
                }
                if (c != ']') {
                    Fail();
                }
                ++at.p;
                _context.EndArray();
            } else {
                // In compact text a member's comma and the next name's quote
                // come together; far from the end of the text, the name's
                // first block and its colon are known to be in it.
                if (at.end - at.p > 2 + BlockSize && std::memcmp(at.p, ",\"", 2) == 0) {
                    at.p += 2;
                    ParseKeyRest<true>(at);
                    return true;
                }
                const char c = NextByte(at);
                if (c == ',') {
                    ++at.p;
                    Expect(at, '"');
                    ParseKeyRest(at);
                    return true;
                }
                if (c != '}') {
                    Fail();
                }
                ++at.p;
                _context.EndObject();
            }
            open = Pop(open);
        }
        return false;
    }

    [[gnu::always_inline]] void Literal(Cursor& at, std::string_view word) {
        if (static_cast<std::size_t>(at.end - at.p) < word.size() ||
            std::memcmp(at.p, word.data(), word.size()) != 0) {
            Fail();
        }
        at.p += word.size();
    }

    // The bytes of a block of text that a string scan must look at: a quote,
    // a backslash, a control character or a byte of a multi-byte character.

    // Among the eight bytes at `p`, each marked by its high bit. A borrow
    // can mark a byte above a true one, never one below it, so the first
    // mark is exact.
    static std::uint64_t Specials8(const char* p) noexcept {
        constexpr std::uint64_t Ones = 0x0101010101010101ull;
        constexpr std::uint64_t Highs = 0x8080808080808080ull;
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t quotes = word ^ (Ones * '"');
        const std::uint64_t backslashes = word ^ (Ones * '\\');
        // A byte's high bit is set where it is zero (quotes, backslashes), below
        // 0x20, or 0x80 and above.
        return (((quotes - Ones) & ~quotes) | ((backslashes - Ones) & ~backslashes) |
                ((word - Ones * 0x20) & ~word) | word) &
               Highs;
    }

    // The offset of the first byte marked in `bits` (not zero) by Specials8.
    static unsigned FirstOf8(std::uint64_t bits) noexcept {
        static_assert(std::endian::native == std::endian::little);
        return static_cast<unsigned>(std::countr_zero(bits)) / 8;
    }

#if defined(__SSE2__)
    // Among the sixteen bytes at `p`, one bit each.
    static std::uint64_t Specials16(const char* p) noexcept {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed bytes: those of 0x80 and above are negative, so one compare
        // finds them with the control characters.
        const __m128i specials =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        return static_cast<unsigned>(_mm_movemask_epi8(specials));
    }
#endif

    // Strings are scanned a block at a time: sixteen bytes with SSE2 (one
    // bit per byte in the masks), eight without (a byte's high bit).
#if defined(__SSE2__)
    static constexpr std::ptrdiff_t BlockSize = 16;
#else
    static constexpr std::ptrdiff_t BlockSize = 8;
#endif
    static constexpr unsigned BitsPerByte = BlockSize == 16 ? 1 : 8;

    static std::uint64_t SpecialsOf(const char* p) noexcept {
#if defined(__SSE2__)
        return Specials16(p);
#else
        return Specials8(p);
#endif
    }

    // The offset in its block of the first byte marked in `bits` (not zero).
    static unsigned FirstOf(std::uint64_t bits) noexcept {
        return static_cast<unsigned>(std::countr_zero(bits)) / BitsPerByte;
    }

    // The first byte from `p` on that a string scan must look at, or the end.
    const char* SkipPlain(const char* p) const noexcept {
        for (; _end - p >= BlockSize; p += BlockSize) {
            if (const std::uint64_t bits = SpecialsOf(p); bits != 0) {
                return p + FirstOf(bits);
            }
        }
        if (BlockSize > 8 && _end - p >= 8) {
            if (const std::uint64_t bits = Specials8(p); bits != 0) {
                return p + FirstOf8(bits);
            }
            p += 8;
        }
        while (p != _end && StringClasses[static_cast<unsigned char>(*p)] == 0) {
            ++p;
        }
        return p;
    }

    // A string from after its opening quote to after the closing one: its
    // characters (in the text, or decoded into `_string`).
    [[gnu::always_inline]] std::string_view ParseString(Cursor& at) {
        // Most strings (and nearly every member name) are plain: the first
        // byte a scan must look at is their closing quote, most often in
        // the first block. The rest take the full scan, out of line.
        const char* start = at.p;
        const auto plain = [&at, start](const char* quote) {
            at.p = quote + 1;
            return std::string_view(start, static_cast<std::size_t>(quote - start));
        };
        if (at.end - start >= BlockSize) [[likely]] {
            if (const std::uint64_t specials = SpecialsOf(start); specials != 0) [[likely]] {
                if (const char* first = start + FirstOf(specials); *first == '"') [[likely]] {
                    return plain(first);
                }
            } else if (const char* first = SkipLongPlain(start + BlockSize);
                       first != at.end && *first == '"') {
                return plain(first);
            }
        }
        const char* end = ScanAnyString(start);
        if (end == nullptr) {
            Fail();
        }
        at.p = end;
        return _view;
    }

    // SkipPlain for a string longer than a block, out of line.
    [[gnu::noinline]] const char* SkipLongPlain(const char* p) const noexcept {
        return SkipPlain(p);
    }

    // The string from `start` (after its opening quote): where it ends
    // (after the closing quote), or null when it is malformed.
    [[gnu::noinline]] const char* ScanAnyString(const char* start) {
        const char* p = start;
        while (true) {
            // Plain runs first: most strings have nothing to decode.
            p = SkipPlain(p);
            if (p == _end) {
                return nullptr;
            }
            const std::uint8_t kind = StringClasses[static_cast<unsigned char>(*p)];
            if (kind == 1) {
                _view = std::string_view(start, static_cast<std::size_t>(p - start));
                return p + 1;
            }
            if (kind == 3) {
                return nullptr;
            }
            if (kind == 4) {
                const std::size_t length = Utf8Length(p);
                if (length == 0) {
                    return nullptr;
                }
                p += length;
                continue;
            }
            // A backslash: decode the rest into the buffer.
            _string.assign(start, static_cast<std::size_t>(p - start));
            const char* end = ScanEscapedString(p);
            _view = _string;
            return end;
        }
    }

    // The rest of a string holding escapes, from the backslash at `p` on,
    // appended to `_string`: where it ends, or null.
    const char* ScanEscapedString(const char* p) {
        while (true) {
            const char* run = p;
            p = SkipPlain(p);
            _string.append(run, static_cast<std::size_t>(p - run));
            if (p == _end) {
                return nullptr;
            }
            switch (StringClasses[static_cast<unsigned char>(*p)]) {
                case 1:
                    return p + 1;
                case 3:
                    return nullptr;
                case 4: {
                    const std::size_t length = Utf8Length(p);
                    if (length == 0) {
                        return nullptr;
                    }
                    _string.append(p, length);
                    p += length;
                    break;
                }
                default:
                    if (!Escape(p)) {
                        return nullptr;
                    }
                    break;
            }
        }
    }

    // One escape at `p` (a backslash) appended; `p` moved past it.
    bool Escape(const char*& p) {
        ++p;
        if (p == _end) {
            return false;
        }
        const char c = *p++;
        switch (c) {
            case '"':
                _string += '"';
                return true;
            case '\\':
                _string += '\\';
                return true;
            case '/':
                _string += '/';
                return true;
            case 'b':
                _string += '\b';
                return true;
            case 'f':
                _string += '\f';
                return true;
            case 'n':
                _string += '\n';
                return true;
            case 'r':
                _string += '\r';
                return true;
            case 't':
                _string += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        int codepoint = CodePoint(p);
        if (codepoint < 0) {
            return false;
        }
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
            if (_end - p < 2 || p[0] != '\\' || p[1] != 'u') {
                return false;
            }
            p += 2;
            const int low = CodePoint(p);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            codepoint = ((codepoint - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
        } else if (codepoint >= 0xDC00 && codepoint <= 0xDFFF) {
            return false;
        }
        const auto unit = [this](unsigned value) { _string += static_cast<char>(value); };
        const auto code = static_cast<unsigned>(codepoint);
        if (code < 0x80) {
            unit(code);
        } else if (code <= 0x7FF) {
            unit(0xC0u | (code >> 6u));
            unit(0x80u | (code & 0x3Fu));
        } else if (code <= 0xFFFF) {
            unit(0xE0u | (code >> 12u));
            unit(0x80u | ((code >> 6u) & 0x3Fu));
            unit(0x80u | (code & 0x3Fu));
        } else {
            unit(0xF0u | (code >> 18u));
            unit(0x80u | ((code >> 12u) & 0x3Fu));
            unit(0x80u | ((code >> 6u) & 0x3Fu));
            unit(0x80u | (code & 0x3Fu));
        }
        return true;
    }

    // Four hex digits at `p` (moved past them), or -1.
    int CodePoint(const char*& p) const noexcept {
        if (_end - p < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = text::HexValue(p[i]);
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        p += 4;
        return value;
    }

    // The length of the well-formed UTF-8 character at `p` (its first byte
    // 0x80 or above), or 0 when it is ill-formed or cut off.
    std::size_t Utf8Length(const char* p) const noexcept {
        const auto byte = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
        const auto available = static_cast<std::size_t>(_end - p);
        const unsigned char lead = byte(0);
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0;
            } else if (lead == 0xED) {
                high = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;
            }
        } else {
            return 0;
        }
        if (available < 2 || byte(1) < low || byte(1) > high) {
            return 0;
        }
        for (std::size_t i = 2; i < length; ++i) {
            if (available <= i || byte(i) < 0x80 || byte(i) > 0xBF) {
                return 0;
            }
        }
        return length;
    }

    static bool IsDigit(char c) noexcept {
        return c >= '0' && c <= '9';
    }

    // The bytes a number is made of.
    static bool IsNumberByte(char c) noexcept {
        return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }

    // The last byte of `text` that no number is made of (the start of the
    // text when there is none). A number that starts before it ends before
    // it, however it is malformed: its scan needs no test for the end of the
    // text. That is every number but one that the text ends with.
    static const char* LastNumberStop(std::string_view text) noexcept {
        for (std::size_t i = text.size(); i > 0; --i) {
            if (!IsNumberByte(text[i - 1])) {
                return text.data() + (i - 1);
            }
        }
        return text.data();
    }

    // Moves `p` past a run of digits, adding them to `value` (which wraps
    // past 64 bits: the caller counts the digits); returns how many there
    // were. `ToTheEnd`: the run may reach `end`.
    template <bool ToTheEnd>
    static std::size_t ReadDigits(const char*& p, const char* end, std::uint64_t& value) noexcept {
        const char* first = p;
        for (; !(ToTheEnd && p == end); ++p) {
            // One subtraction gives the digit and, unsigned, tells a digit.
            const std::uint64_t digit = std::uint64_t{static_cast<unsigned char>(*p)} - '0';
            if (digit > 9) {
                break;
            }
            value = value * 10 + digit;
        }
        return static_cast<std::size_t>(p - first);
    }

    // The value of `digits` (at most 19 of them) times ten to the `scale`
    // when that is one rounding of the product or quotient of two exact
    // doubles (digits within 53 bits, a power of ten up to 1e22): then it is
    // the correctly rounded value std::from_chars gives too.
    static bool ExactFloat(std::uint64_t digits, std::int64_t scale, bool negative,
                           double& value) noexcept {
        static constexpr std::array<double, 23> Powers{
            1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (digits > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) {
            return false;
        }
        // Within 53 bits: the signed conversion (one instruction) is exact.
        double magnitude = static_cast<double>(static_cast<std::int64_t>(digits));
        magnitude = scale < 0 ? magnitude / Powers[static_cast<std::size_t>(-scale)]
                              : magnitude * Powers[static_cast<std::size_t>(scale)];
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // A number (negative: it starts with its minus sign) and its event.
    [[gnu::always_inline]] void ParseNumber(Cursor& at, bool negative) {
        if (at.p < _numberStop) [[likely]] {
            ScanNumber<false>(at, negative);
        } else {
            at.p = ScanNumberToTheEnd(at.p, negative);
        }
    }

    // Out of line, so that the parse loop's cursor stays in registers.
    [[gnu::noinline]] const char* ScanNumberToTheEnd(const char* p, bool negative) {
        Cursor at{p, _end};
        ScanNumber<true>(at, negative);
        return at.p;
    }

    // A number, checked and converted in one pass over its digits, and its
    // event. `ToTheEnd`: the number may reach the end of the text (else
    // `_numberStop` ends it), so each byte is first checked to be there.
    template <bool ToTheEnd>
    [[gnu::always_inline]] void ScanNumber(Cursor& at, bool negative) {
        const auto atEnd = [&at](const char* p) { return ToTheEnd && p == at.end; };
        const char* start = at.p;
        const char* p = start + (negative ? 1 : 0);
        if (atEnd(p)) {
            Fail();
        }
        std::uint64_t digits = 0;
        std::size_t count = 0;
        if (*p == '0') {
            ++p;
            count = 1;
        } else if (*p >= '1' && *p <= '9') {
            count = ReadDigits<ToTheEnd>(p, at.end, digits);
        } else {
            Fail();
        }
        if (atEnd(p) || (*p != '.' && *p != 'e' && *p != 'E')) {
            at.p = p;
            if (count > 18) [[unlikely]] {
                ParseLongWhole(start, p, digits, count);
                return;
            }
            // Fits either way: no overflow check needed.
            if (negative) {
                _context.Int(-static_cast<std::int64_t>(digits));
            } else {
                _context.UInt(digits);
            }
            return;
        }
        std::int64_t scale = 0;
        if (*p == '.') {
            ++p;
            const std::size_t fraction = ReadDigits<ToTheEnd>(p, at.end, digits);
            if (fraction == 0) {
                Fail();
            }
            count += fraction;
            scale = -static_cast<std::int64_t>(fraction);
        }
        if (!atEnd(p) && (*p == 'e' || *p == 'E')) {
            ++p;
            bool below = false;
            if (!atEnd(p) && (*p == '+' || *p == '-')) {
                below = *p == '-';
                ++p;
            }
            const char* first = p;
            std::int64_t exponent = 0;
            for (; !atEnd(p) && IsDigit(*p); ++p) {
                // Past this no power of ten is exact: the value is only
                // told apart from an inexact one, never used.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*p - '0');
                }
            }
            if (p == first) {
                Fail();
            }
            scale += below ? -exponent : exponent;
        }
        at.p = p;
        // The common fraction, converted exactly here; the rest out of line.
        double value = 0;
        if (count <= 19 && _decimalPoint == '.' && ExactFloat(digits, scale, negative, value))
            [[likely]] {
            _context.Float(value, std::string_view(start, static_cast<std::size_t>(p - start)));
            return;
        }
        ParseOtherFloat(start, p, digits, count, scale);
    }

    // A whole number of more than 18 digits from `start` to `end`.
    [[gnu::noinline]] void ParseLongWhole(const char* start, const char* end, std::uint64_t digits,
                                          std::size_t count) {
        if (*start == '-') {
            std::int64_t value = 0;
            if (std::from_chars(start, end, value).ec == std::errc()) {
                _context.Int(value);
                return;
            }
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(start, end, value).ec == std::errc()) {
                _context.UInt(value);
                return;
            }
        }
        // Beyond 64 bits: a floating-point number.
        ParseOtherFloat(start, end, digits, count, 0);
    }

    // A floating-point number that the inline conversion does not take.
    [[gnu::noinline]] void ParseOtherFloat(const char* start, const char* end, std::uint64_t digits,
                                           std::size_t count, std::int64_t scale) {
        ScanFloat(start, end, digits, count, scale);
        if (!std::isfinite(_float)) {
            Fail();
        }
        _context.Float(_float, _lexeme);
    }

    // The floating-point number from `start` to `end`, whose `count` digits
    // make `digits` (when there are at most 19) times ten to the `scale`,
    // into `_float`, its text into `_lexeme`.
    void ScanFloat(const char* start, const char* end, std::uint64_t digits, std::size_t count,
                   std::int64_t scale) {
        _lexeme = std::string_view(start, static_cast<std::size_t>(end - start));
        if (_decimalPoint != '.') {
            // The number's text as the C library of this locale writes it.
            _lexemeCopy.assign(_lexeme);
            for (char& c : _lexemeCopy) {
                if (c == '.') {
                    c = _decimalPoint;
                }
            }
            _lexeme = _lexemeCopy;
        }
        if (count <= 19 && ExactFloat(digits, scale, *start == '-', _float)) {
            return;
        }
        const auto result = std::from_chars(start, end, _float);
        if (result.ec != std::errc()) {
            // Out of range: the C library's answer (infinity fails the
            // document, a number too small becomes zero or subnormal).
            _lexemeCopy.assign(_lexeme);
            _float = std::strtod(_lexemeCopy.c_str(), nullptr);
        }
    }

    std::string_view _text;
    const char* _end;
    ReadContext& _context;
    const char* _numberStop;
    char _decimalPoint;
    std::string _string;
    std::string_view _view;
    std::string_view _lexeme;
    std::string _lexemeCopy;
    double _float = 0;
    // The open containers that do not fit the innermost word (see Push).
    std::vector<std::uint64_t> _outer;
};

}  // namespace

void ParseText(std::string_view text, ReadContext& context) {
    TextParser parser(text, context);
    parser.Run();
}

}  // namespace gorvane::json::detail
