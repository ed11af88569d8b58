// Feeds arbitrary bytes to the record readers through the library's tokenizer
// and through nlohmann's SAX parser: both must read the same record or fail
// with the same error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Messages/Messages.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Value.h"
#include "tests/Support/ReferenceJsonReader.h"

namespace {

using namespace gorvane;

template <class T>
std::string Written(const T& value) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        // Numbers keep their kind: an unsigned and a signed zero differ.
        std::string out = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += value.is_number_unsigned() ? 'u' : value.is_number_integer() ? 'i' : '-';
        return out;
    } else {
        return json::ToJson(value);
    }
}

template <class T>
std::string Outcome(std::string_view text, bool reference) {
    try {
        return "read " +
               Written(reference ? testing::ReferenceFromJson<T>(text) : json::FromJson<T>(text));
    } catch (const json::JsonError& error) {
        return std::string("failed ") + error.what();
    }
}

template <class T>
void Agree(std::string_view text) {
    if (Outcome<T>(text, false) != Outcome<T>(text, true)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Agree<MonsterDbo>(text);
    Agree<json::List<MonsterDbo>>(text);
    Agree<std::shared_ptr<ActionOutputMessage>>(text);
    Agree<BeginMatchMessage>(text);
    Agree<nlohmann::json>(text);
    Agree<std::string>(text);
    Agree<double>(text);
    return 0;
}
