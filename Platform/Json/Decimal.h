#pragma once
// Decimal: an exact base-10 number, kept as the text of its JSON literal so
// that no digit is lost (up to any precision). Reading takes the literal as
// written; writing puts it back unchanged.
#include <string>
#include <string_view>

namespace gorvane::json {

class Decimal {
public:
    Decimal() : _text("0") {}
    // Throws std::invalid_argument when `text` is not a JSON number literal.
    explicit Decimal(std::string_view text);
    explicit Decimal(long long value);

    // True when `text` is a JSON number literal (e.g. "-12", "0.5", "1e-3").
    static bool IsNumberLiteral(std::string_view text) noexcept;

    const std::string& Text() const noexcept { return _text; }
    // The nearest double (loses digits beyond about 17; overflow gives infinity).
    double ToDouble() const noexcept;

    friend bool operator==(const Decimal& a, const Decimal& b) noexcept {
        return a._text == b._text;
    }

private:
    struct Trusted {};
    Decimal(Trusted, std::string text) : _text(std::move(text)) {}
    friend struct DecimalAccess;
    std::string _text;
};

}  // namespace gorvane::json
