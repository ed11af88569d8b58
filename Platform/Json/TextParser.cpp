// The JSON text parser under the record readers: it scans strings a block
// of bytes at a time (sixteen with SSE2, eight without), hands member names
// and plain strings on as views of the text, converts numbers while it checks
// their digits (std::from_chars for the fractions it cannot convert exactly)
// and feeds ReadContext the same events, in the same order and interleaved
// with the same token reads, as nlohmann's SAX parser (strict, no comments)
// would. A malformed document fails through FailSyntax, which takes its
// message from nlohmann's parse of the same text, so the errors stay the same
// word for word.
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

// What a string or number scan found.
enum class Token : std::uint8_t {
    String,
    Unsigned,
    Integer,
    Float,
    Error,
};

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class TextParser {
public:
    TextParser(std::string_view text, ReadContext& context)
        : _text(text),
          _end(text.data() + text.size()),
          _context(context),
          _decimalPoint(DecimalPoint()) {}

    void Run() {
        const char* p = _text.data();
        // A byte order mark may open the document.
        if (p != _end && static_cast<unsigned char>(*p) == 0xEF) {
            if (_end - p < 3 || static_cast<unsigned char>(p[1]) != 0xBB ||
                static_cast<unsigned char>(p[2]) != 0xBF) {
                Fail();
            }
            p += 3;
        }
        p = ParseValue(p);
        // Nothing but white space may follow (a NUL byte ends the text).
        SkipWhiteSpace(p);
        if (p != _end && *p != '\0') {
            Fail();
        }
    }

private:
    static char DecimalPoint() noexcept {
        const std::lconv* conventions = std::localeconv();
        return conventions == nullptr || conventions->decimal_point == nullptr ||
                       *conventions->decimal_point == '\0'
                   ? '.'
                   : *conventions->decimal_point;
    }

    [[noreturn]] void Fail() { FailSyntax(_text, _context); }

    // The scanning functions move the cursor `p` they are given; it stays a
    // local of the parse loop (in a register, not stored at every step).
    void SkipWhiteSpace(const char*& p) const noexcept {
        while (p != _end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
            ++p;
        }
    }

    // The byte that starts the next token, after any white space; a NUL
    // byte at the end of the text, where it starts no token either.
    char NextByte(const char*& p) const noexcept {
        // Compact text has no white space between tokens, and every byte
        // above the space character is something else.
        if (p != _end && static_cast<unsigned char>(*p) > ' ') [[likely]] {
            return *p;
        }
        SkipWhiteSpace(p);
        return p != _end ? *p : '\0';
    }

    // A member name and its colon; the name goes to the events.
    [[gnu::always_inline]] void ParseKey(const char*& p) {
        Expect(p, '"');
        if (ScanString(p) != Token::String) {
            Fail();
        }
        _context.Key(_view);
        Expect(p, ':');
    }

    // Takes the token `c`, which must come next.
    void Expect(const char*& p, char c) {
        // In compact text it is the very next byte.
        if (p == _end || *p != c) [[unlikely]] {
            if (NextByte(p) != c) {
                Fail();
            }
        }
        ++p;
    }

    // The open arrays and objects, innermost last, one bit each (set for an
    // array); `_inArray` holds the innermost one's bit.
    void PushContainer(bool array) {
        const std::size_t word = _depth / 64;
        if (word == _containers.size()) {
            _containers.push_back(0);
        }
        const std::uint64_t bit = std::uint64_t{1} << (_depth % 64);
        _containers[word] = array ? _containers[word] | bit : _containers[word] & ~bit;
        ++_depth;
        _inArray = array;
    }

    void PopContainer() noexcept {
        --_depth;
        if (_depth != 0) {
            const std::size_t top = _depth - 1;
            _inArray = ((_containers[top / 64] >> (top % 64)) & 1u) != 0;
        }
    }

    // One value with everything inside it. Each token is read right before
    // the event it makes, so a fault in the text stops the events where
    // nlohmann's parser stops them.
    const char* ParseValue(const char* p) {
        _depth = 0;
        while (true) {
            switch (NextByte(p)) {
                case '"':
                    ++p;
                    if (ScanString(p) != Token::String) {
                        Fail();
                    }
                    _context.String(_view, _string);
                    break;
                case '{':
                    ++p;
                    _context.StartObject();
                    if (NextByte(p) == '}') {
                        ++p;
                        _context.EndObject();
                        break;
                    }
                    ParseKey(p);
                    PushContainer(false);
                    continue;
                case '[':
                    ++p;
                    _context.StartArray();
                    if (NextByte(p) == ']') {
                        ++p;
                        _context.EndArray();
                        break;
                    }
                    PushContainer(true);
                    continue;
                case 't':
                    Literal(p, "true");
                    _context.Bool(true);
                    break;
                case 'f':
                    Literal(p, "false");
                    _context.Bool(false);
                    break;
                case 'n':
                    Literal(p, "null");
                    _context.Null();
                    break;
                case '-':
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
                    ParseNumber(p);
                    break;
                default:
                    Fail();
            }
            if (!NextValue(p)) {
                return p;
            }
        }
    }

    // After a value: closes the containers it completes and moves on to the
    // next value (past the comma, and the member name in an object). False
    // when the outermost value is complete.
    bool NextValue(const char*& p) {
        while (_depth != 0) {
            const char c = NextByte(p);
            if (c == ',') {
                ++p;
                if (!_inArray) {
                    ParseKey(p);
                }
                return true;
            }
            if (c != (_inArray ? ']' : '}')) {
                Fail();
            }
            ++p;
            if (_inArray) {
                _context.EndArray();
            } else {
                _context.EndObject();
            }
            PopContainer();
        }
        return false;
    }

    void ParseNumber(const char*& p) {
        switch (ScanNumber(p)) {
            case Token::Unsigned:
                _context.UInt(_unsigned);
                break;
            case Token::Integer:
                _context.Int(_integer);
                break;
            case Token::Float:
                if (!std::isfinite(_float)) {
                    Fail();
                }
                _context.Float(_float, _lexeme);
                break;
            default:
                Fail();
        }
    }

    void Literal(const char*& p, std::string_view word) {
        if (static_cast<std::size_t>(_end - p) < word.size() ||
            std::memcmp(p, word.data(), word.size()) != 0) {
            Fail();
        }
        p += word.size();
    }

    // The bytes of a block of text that a string scan must look at: quotes,
    // and the others (a backslash, a control character or a byte of a
    // multi-byte character), one bit or one byte's high bit for each.
    struct Specials {
        std::uint64_t quotes;
        std::uint64_t others;

        std::uint64_t any() const noexcept { return quotes | others; }
        // True when the first of them is a quote (so the string ends there).
        bool QuoteFirst() const noexcept {
            // All ones below the first quote (or everywhere when there is none).
            const std::uint64_t beforeQuote = (quotes & (~quotes + 1)) - 1;
            return quotes != 0 && (others & beforeQuote) == 0;
        }
    };

    // The specials among the eight bytes at `p`, each marked by its high
    // bit. A borrow can mark a byte above a true one of its kind, never one
    // below it, so the first of each kind is exact.
    static Specials Specials8(const char* p) noexcept {
        constexpr std::uint64_t Ones = 0x0101010101010101ull;
        constexpr std::uint64_t Highs = 0x8080808080808080ull;
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t quotes = word ^ (Ones * '"');
        const std::uint64_t backslashes = word ^ (Ones * '\\');
        // A byte's high bit is set where it is zero (quotes, backslashes), below
        // 0x20, or 0x80 and above.
        return {((quotes - Ones) & ~quotes) & Highs,
                (((backslashes - Ones) & ~backslashes) | ((word - Ones * 0x20) & ~word) | word) &
                    Highs};
    }

    // The offset of the first byte marked in `bits` (not zero) by Specials8.
    static unsigned FirstOf8(std::uint64_t bits) noexcept {
        static_assert(std::endian::native == std::endian::little);
        return static_cast<unsigned>(std::countr_zero(bits)) / 8;
    }

#if defined(__SSE2__)
    // The specials among the sixteen bytes at `p`, one bit each.
    static Specials Specials16(const char* p) noexcept {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed bytes: those of 0x80 and above are negative, so one compare
        // finds them with the control characters.
        const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')))),
                static_cast<unsigned>(_mm_movemask_epi8(others))};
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

    static Specials SpecialsOf(const char* p) noexcept {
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
            if (const std::uint64_t bits = SpecialsOf(p).any(); bits != 0) {
                return p + FirstOf(bits);
            }
        }
        if (BlockSize > 8 && _end - p >= 8) {
            if (const std::uint64_t bits = Specials8(p).any(); bits != 0) {
                return p + FirstOf8(bits);
            }
            p += 8;
        }
        while (p != _end && StringClasses[static_cast<unsigned char>(*p)] == 0) {
            ++p;
        }
        return p;
    }

    // From after the opening quote to after the closing one; `_view` holds
    // the string's characters (in the text, or decoded into `_string`).
    Token ScanString(const char*& p) {
        // Most strings (and nearly every member name) are plain: the first
        // byte a scan must look at is their closing quote. The rest take the
        // full scan, out of line.
        for (const char* block = p; _end - block >= BlockSize; block += BlockSize) {
            const Specials specials = SpecialsOf(block);
            if (specials.any() != 0) {
                if (!specials.QuoteFirst()) {
                    break;
                }
                const char* quote = block + FirstOf(specials.quotes);
                _view = std::string_view(p, static_cast<std::size_t>(quote - p));
                p = quote + 1;
                return Token::String;
            }
        }
        const char* end = ScanAnyString(p);
        if (end == nullptr) {
            return Token::Error;
        }
        p = end;
        return Token::String;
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
            const int digit = HexDigit(p[i]);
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

    // Moves `p` past a run of digits, adding them to `value` (which wraps
    // past 64 bits: the caller counts the digits); returns how many there were.
    std::size_t ReadDigits(const char*& p, std::uint64_t& value) const noexcept {
        const char* first = p;
        while (p != _end && IsDigit(*p)) {
            value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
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
        double magnitude = static_cast<double>(digits);
        magnitude = scale < 0 ? magnitude / Powers[static_cast<std::size_t>(-scale)]
                              : magnitude * Powers[static_cast<std::size_t>(scale)];
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // A number, checked and converted in one pass over its digits.
    Token ScanNumber(const char*& cursor) {
        const char* start = cursor;
        const char* p = cursor;
        const bool negative = *p == '-';
        if (negative) {
            ++p;
        }
        if (p == _end) {
            return Token::Error;
        }
        std::uint64_t digits = 0;
        std::size_t count = 0;
        if (*p == '0') {
            ++p;
            count = 1;
        } else if (*p >= '1' && *p <= '9') {
            count = ReadDigits(p, digits);
        } else {
            return Token::Error;
        }
        const bool whole = p == _end || (*p != '.' && *p != 'e' && *p != 'E');
        if (whole) {
            cursor = p;
            if (count <= 18) {
                // Fits either way: no overflow check needed.
                if (negative) {
                    _integer = -static_cast<std::int64_t>(digits);
                    return Token::Integer;
                }
                _unsigned = digits;
                return Token::Unsigned;
            }
            if (negative) {
                const auto result = std::from_chars(start, p, _integer);
                if (result.ec == std::errc()) {
                    return Token::Integer;
                }
            } else {
                const auto result = std::from_chars(start, p, _unsigned);
                if (result.ec == std::errc()) {
                    return Token::Unsigned;
                }
            }
            // Beyond 64 bits: a floating-point number.
            return ScanFloat(start, p, digits, count, 0);
        }
        std::int64_t scale = 0;
        if (*p == '.') {
            ++p;
            const std::size_t fraction = ReadDigits(p, digits);
            if (fraction == 0) {
                return Token::Error;
            }
            count += fraction;
            scale = -static_cast<std::int64_t>(fraction);
        }
        if (p != _end && (*p == 'e' || *p == 'E')) {
            ++p;
            bool below = false;
            if (p != _end && (*p == '+' || *p == '-')) {
                below = *p == '-';
                ++p;
            }
            const char* first = p;
            std::int64_t exponent = 0;
            for (; p != _end && IsDigit(*p); ++p) {
                // Past this no power of ten is exact: the value is only
                // told apart from an inexact one, never used.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*p - '0');
                }
            }
            if (p == first) {
                return Token::Error;
            }
            scale += below ? -exponent : exponent;
        }
        cursor = p;
        return ScanFloat(start, p, digits, count, scale);
    }

    // The floating-point number from `start` to `end`, whose `count` digits
    // make `digits` (when there are at most 19) times ten to the `scale`.
    Token ScanFloat(const char* start, const char* end, std::uint64_t digits, std::size_t count,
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
            return Token::Float;
        }
        const auto result = std::from_chars(start, end, _float);
        if (result.ec != std::errc()) {
            // Out of range: the C library's answer (infinity fails the
            // document, a number too small becomes zero or subnormal).
            _lexemeCopy.assign(_lexeme);
            _float = std::strtod(_lexemeCopy.c_str(), nullptr);
        }
        return Token::Float;
    }

    std::string_view _text;
    const char* _end;
    ReadContext& _context;
    char _decimalPoint;
    std::string _string;
    std::string_view _view;
    std::string_view _lexeme;
    std::string _lexemeCopy;
    std::uint64_t _unsigned = 0;
    std::int64_t _integer = 0;
    double _float = 0;
    std::vector<std::uint64_t> _containers;
    std::size_t _depth = 0;
    bool _inArray = false;
};

}  // namespace

void ParseText(std::string_view text, ReadContext& context) {
    TextParser parser(text, context);
    parser.Run();
}

}  // namespace gorvane::json::detail
