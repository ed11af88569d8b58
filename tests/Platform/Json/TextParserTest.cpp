// The library's tokenizer against the reader driven by nlohmann's SAX parser:
// every document gives the same record or fails with the same error (type,
// member path and message), whatever its faults and wherever they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Value.h"
#include "tests/Support/RecordFixtures.h"
#include "tests/Support/ReferenceJsonReader.h"

namespace gorvane::json {
namespace {

struct Numbers {
    nlohmann::json Any;
    List<Decimal> Decimals;
    List<double> Doubles;
    List<std::int64_t> Integers;
    Map<std::string, nlohmann::json> ByName;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Numbers::Any, "any"}, Field{&Numbers::Decimals, "decimals"},
                          Field{&Numbers::Doubles, "doubles"},
                          Field{&Numbers::Integers, "integers"}, Field{&Numbers::ByName, "byName"}};
    }
};

// A value with the kind of every number spelled out (an unsigned 0 and a
// signed 0 differ, as do 1 and 1.0).
std::string Typed(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::number_integer:
            return "i" + value.dump();
        case Type::number_unsigned:
            return "u" + value.dump();
        case Type::number_float:
            return "f" + value.dump();
        case Type::object: {
            std::string out = "{";
            for (auto it = value.begin(); it != value.end(); ++it) {
                out += nlohmann::json(it.key()).dump() + ":" + Typed(it.value()) + ",";
            }
            return out + "}";
        }
        case Type::array: {
            std::string out = "[";
            for (const auto& item : value) {
                out += Typed(item) + ",";
            }
            return out + "]";
        }
        default:
            return value.dump();
    }
}

template <class T>
std::string Written(const T& value) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return Typed(value);
    } else {
        return ToJson(value);
    }
}

template <class T>
std::string Outcome(std::string_view text, bool reference) {
    try {
        return "read " +
               Written(reference ? testing::ReferenceFromJson<T>(text) : FromJson<T>(text));
    } catch (const JsonError& error) {
        return std::string("failed ") + error.what();
    }
}

template <class T>
void ExpectSameAsReference(std::string_view text) {
    EXPECT_EQ(Outcome<T>(text, false), Outcome<T>(text, true)) << "text: " << text;
}

void ExpectAllSame(std::string_view text) {
    ExpectSameAsReference<nlohmann::json>(text);
    ExpectSameAsReference<Numbers>(text);
    ExpectSameAsReference<MonsterDbo>(text);
    ExpectSameAsReference<std::string>(text);
}

TEST(JsonTextParser, ReadsEveryKindOfTokenAsTheReferenceDoes) {
    const std::vector<std::string> texts = {
        // Numbers: kinds, signs, limits, exponents, beyond 64 bits, overflow, underflow.
        R"({"any":[0,-0,1,-1,0.0,-0.0,1.5,-1.5e3,1E+2,1e-2,2.5E-3,123456789012345678]})",
        R"({"any":[18446744073709551615,18446744073709551616,-9223372036854775808]})",
        R"({"any":[-9223372036854775809,1e308,1.7976931348623157e308,4.9e-324,2e-324,1e-400]})",
        R"({"decimals":[1,-0,0.10,1e5,-2.50E-3,18446744073709551616],"doubles":[1,2.5,-0]})",
        R"({"integers":[1,-1,9223372036854775807,-9223372036854775808,1.0,1e2]})",
        R"({"any":1e400})",
        R"({"any":[-1e400]})",
        R"({"doubles":[1.5e39]})",
        // Fractions converted exactly in place, and those just past that (more
        // than 53 bits of digits, powers of ten beyond 1e22, more than 19 digits).
        R"({"any":[0.1,0.3,3.14159,-2.5e-3,1e22,1e-22,9007199254740992.0,9007199254740993.0]})",
        R"({"any":[1e23,1.5e-23,4503599627370497.5,0.30000000000000004,12345678901234567890.5]})",
        R"({"any":[2.2250738585072014e-308,123456789e-30,0.000001,1000000000000000000000.0]})",
        R"({"doubles":[0.1,-0.0,1e22,1e23],"decimals":[0.1,1e22,2.50]})",
        // Strings: escapes, code points of every length, surrogate pairs, UTF-8 bytes.
        R"({"any":"a\"b\\c\/d\be\ff\ng\rh\ti\u0000j\u00e9\u20ac\ud83d\ude00\uD83D\uDE00"})",
        "{\"any\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xee\x80\x80 "
        "\xf4\x8f\xbf\xbf\"}",
        R"({"byName":{"a":1,"a":2,"":3,"\u0041":4,"long name that is well past sixteen":5}})",
        R"({"any":"0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"})",
        // Literals, whitespace, nesting, empty containers.
        " \t\r\n{ \"any\" : [ true , false , null , { } , [ ] , [ [ ] ] ] } \t\r\n",
        R"({"any":{"a":{"b":{"c":[[[{"d":null}]]]}}}})",
        // The document's start and end: a byte order mark, a NUL byte, nothing.
        "\xef\xbb\xbf{\"any\":1}",
        std::string("{\"any\":1}\0trailing text", 22),
        std::string("\0", 1),
        "",
        "   ",
        "5",
        "\"text\"",
        "null",
        // The record itself, and records inside arrays.
        std::string(fixtures::Monster),
        "[" + std::string(fixtures::Monster) + "," + std::string(fixtures::Monster) + "]",
    };
    for (const std::string& text : texts) {
        ExpectAllSame(text);
    }
}

TEST(JsonTextParser, FailsEveryMalformedTextWhereAndAsTheReferenceDoes) {
    const std::vector<std::string> texts = {
        // Structure.
        "{",
        "}",
        "[",
        "]",
        "{]",
        "[}",
        "{,}",
        "[,]",
        "[1,]",
        "{\"any\":1,}",
        "[1 2]",
        "{\"any\" 1}",
        "{\"any\":}",
        "{1:2}",
        "{\"any\":1 \"b\":2}",
        "{\"any\":[1,2}",
        "{\"any\":{\"a\":1]}",
        "{\"any\":1}}",
        "{\"any\":1} x",
        "{\"any\":1}{}",
        "1 2",
        "{\"any\":[1,2,3]",
        "{\"level\":\"high\",}",
        "{\"nickname\":\"x\",\"level\":1,",
        // Literals.
        "tru",
        "truex",
        "nul",
        "fals",
        "{\"any\":[true,nulll]}",
        "{\"any\":True}",
        "{\"any\":NaN}",
        "{\"any\":Infinity}",
        "{\"any\":undefined}",
        "{\"any\":'x'}",
        "/* c */ 1",
        "// c\n1",
        // Numbers.
        "-",
        "-a",
        "01",
        "1.",
        "1.e5",
        ".5",
        "1e",
        "1e+",
        "1E-",
        "+1",
        "0x10",
        "1.5.5",
        "{\"any\":[1,-]}",
        "{\"any\":[00]}",
        "{\"level\":-1.}",
        "{\"level\":1e400}",
        // Strings.
        "\"abc",
        "{\"any\":\"abc}",
        "\"\\\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\u12g4\"",
        "\"\\ud800\"",
        "\"\\ud800\\u0041\"",
        "\"\\ud800x\"",
        "\"\\udc00\"",
        "\"a\tb\"",
        "\"a\nb\"",
        std::string("\"a\0b\"", 5),
        "\"\x7f\"",
        "\"\x80\"",
        "\"\xc0\xaf\"",
        "\"\xc3\"",
        "\"\xc3(\"",
        "\"\xe0\x80\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf0\x80\x80\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\xff\"",
        "{\"a\xc3\":1}",
        "{\"nickname\":\"Ember\xe2\x82\"}",
        "{\"nickname\":\"" + std::string(300, 'x') + "\x01\"}",
        // Byte order marks.
        "\xef\xbb",
        "\xef\xbb\xbe{}",
        "\xef",
        " \xef\xbb\xbf{}",
        "\xef\xbb\xbf\xef\xbb\xbf{}",
        // Record errors before and after a fault in the text.
        "{\"level\":\"high\",x}",
        "{\"nickname\":5,\"level\":",
        "{\"abilities\":[{\"levelRestriction\":-1}",
        "{\"attributes\":[{\"id\":\"speed\"},{\"initialValue\":1.5,\"id\":[}]}",
    };
    for (const std::string& text : texts) {
        ExpectAllSame(text);
    }
}

// Strings are scanned a block of bytes at a time: a byte that needs a look
// (an escape, a control character, a multi-byte or ill-formed character)
// at every place around the blocks' edges and the end of the text, and
// numbers of every length up to the end of the text.
TEST(JsonTextParser, ReadsStringsAndNumbersAcrossEveryBlockEdgeAsTheReferenceDoes) {
    const std::vector<std::string> specials = {"\\\"",     "\\n",  "\\u00e9", "\x01",
                                               "\xc3\xa9", "\x80", "\\",      "\\x"};
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain(length, 'a');
        ExpectSameAsReference<std::string>("\"" + plain + "\"");
        ExpectSameAsReference<nlohmann::json>("{\"" + plain + "\":\"" + plain + "\"}");
        for (std::size_t at = 0; at <= length; ++at) {
            for (const std::string& special : specials) {
                const std::string text = plain.substr(0, at) + special + plain.substr(at);
                ExpectSameAsReference<std::string>("\"" + text + "\"");
                ExpectSameAsReference<nlohmann::json>("[\"" + text + "\",\"" + text + "\"]");
            }
        }
    }
    for (std::size_t digits = 1; digits <= 22; ++digits) {
        const std::string number = "1" + std::string(digits - 1, '7');
        for (const std::string& text :
             {number, "-" + number, number + ".5", "0." + number, number + "e2", number + "e",
              "[" + number + "]", "[-" + number + ".25e-3," + number + "]"}) {
            ExpectSameAsReference<nlohmann::json>(text);
        }
    }
}

// Member names have a scan of their own that also takes the colon: names
// of every length around the block's edge, with a byte that needs a look at
// every place, first in an object and after a comma, followed by their
// colon, by white space and the colon, by no colon, by the end of the text,
// or left open before a colon.
TEST(JsonTextParser, ReadsMemberNamesAcrossEveryBlockEdgeAsTheReferenceDoes) {
    const std::vector<std::string> specials = {"", "\\\"", "\x01", "\xc3\xa9"};
    // After the name: its closing quote and the rest, or a colon where the
    // closing quote should be.
    const std::vector<std::string> tails = {"\":1}", "\" :1}", "\"1}", "\"", ":1}"};
    for (std::size_t length = 0; length <= 34; ++length) {
        const std::string plain(length, 'n');
        for (std::size_t at = 0; at <= length; ++at) {
            for (const std::string& special : specials) {
                const std::string name = plain.substr(0, at) + special + plain.substr(at);
                for (const std::string& tail : tails) {
                    ExpectSameAsReference<nlohmann::json>("{\"" + name + tail);
                    ExpectSameAsReference<nlohmann::json>("{\"a\":0,\"" + name + tail);
                }
            }
        }
    }
}

// White space is skipped a block at a time: runs of every length of each
// kind, mixed, around every token and up to the end of the text, and runs
// that a byte which is not white space (a form feed, a NUL byte) breaks.
TEST(JsonTextParser, SkipsWhiteSpaceAcrossEveryBlockEdgeAsTheReferenceDoes) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const std::string_view kinds : {" ", "\t", "\n", "\r", "\n \t\r"}) {
            std::string run;
            for (std::size_t i = 0; i < length; ++i) {
                run += kinds[i % kinds.size()];
            }
            const std::string& w = run;
            for (const std::string& text :
                 {w + "{" + w + "\"a\"" + w + ":" + w + "[" + w + "1" + w + "," + w + "true" + w +
                      "," + w + "\"s\"" + w + "]" + w + "," + w + "\"b\"" + w + ":" + w + "{" + w +
                      "}" + w + "}" + w,
                  w, w + "1" + w, "[1" + w + "\f" + w + "]", "[1" + w + std::string(1, '\0') + w,
                  "{\"a\"" + w + "\f:1}", w + "[" + w}) {
                ExpectSameAsReference<nlohmann::json>(text);
            }
        }
    }
}

// The open arrays and objects are kept 63 to a word: arrays and objects
// mixed, nested past one and two words, each close with its own bracket and
// go on with their next member or element; a wrong bracket fails wherever it is.
TEST(JsonTextParser, ReadsMixedNestingAcrossTheWordsOfOpenContainers) {
    const ReadOptions options{.MaxDepth = 300};
    std::mt19937 random(20240612);
    for (const std::size_t depth : {62, 63, 64, 65, 126, 127, 128, 190}) {
        std::string open;
        std::string close;
        for (std::size_t level = 0; level < depth; ++level) {
            if (random() % 2 == 0) {
                open += "[1,";
                close = ",2]" + close;
            } else {
                open += R"({"a":0,"b":)";
                close = R"(,"c":1})" + close;
            }
        }
        const std::string text = open + "null" + close;
        EXPECT_EQ(FromJson<nlohmann::json>(text, options), nlohmann::json::parse(text)) << depth;
        for (const std::size_t at : {std::size_t{2}, close.size() / 2, close.size() - 1}) {
            std::string wrong = close;
            wrong[at] = wrong[at] == ']' ? '}' : wrong[at] == '}' ? ']' : wrong[at];
            if (wrong != close) {
                EXPECT_THROW(FromJson<nlohmann::json>(open + "null" + wrong, options), JsonError)
                    << depth << " " << at;
            }
        }
    }
}

TEST(JsonTextParser, AgreesWithTheReferenceOnEveryCutAndMutationOfARecord) {
    const std::string monster(fixtures::Monster);
    for (std::size_t size = 0; size < monster.size(); size += 7) {
        ExpectSameAsReference<MonsterDbo>(std::string_view(monster).substr(0, size));
    }
    const std::string bytes =
        "{}[]:,\"\\ -+.0123456789eEtrufalsn\x01\x7f\x80\xc3\xe2\xed\xef\xf0\xf4";
    std::mt19937 random(20240611);
    for (int round = 0; round < 500; ++round) {
        std::string text = monster;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int edit = 0; edit < edits; ++edit) {
            const std::size_t at = random() % text.size();
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
                case 0:
                    text[at] = byte;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        ExpectSameAsReference<MonsterDbo>(text);
        ExpectSameAsReference<nlohmann::json>(text);
    }
}

}  // namespace
}  // namespace gorvane::json
