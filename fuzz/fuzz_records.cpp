// Feeds arbitrary bytes to the readers of the monster record, the match-state
// bodies and catalogue records. A document either fails with a JsonError or
// reads into a record whose written form reads back to the same text.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/NotificationContent.h"
#include "Backend/Dbos/TabDbo.h"
#include "Backend/Messages/Messages.h"
#include "Backend/Struct/MonsterLevelRewards.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Value.h"

namespace {

using namespace gorvane;

template <class T>
void ReadWriteRead(std::string_view text) {
    std::string written;
    try {
        written = json::ToJson(json::FromJson<T>(text));
    } catch (const json::JsonError&) {
        return;
    }
    // What the writer produced must read again and write the same.
    if (json::ToJson(json::FromJson<T>(written)) != written) {
        __builtin_trap();
    }
}

// A parsed value gives the same record as the text it came from.
void TextAndValueAgree(std::string_view text) {
    std::string fromText;
    try {
        fromText = json::ToJson(json::FromJson<MonsterDbo>(text));
    } catch (const json::JsonError&) {
        return;
    }
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(text);
    if (json::ToJson(json::FromValue<MonsterDbo>(value)) != fromText) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadWriteRead<MonsterDbo>(text);
    ReadWriteRead<json::List<MonsterDbo>>(text);
    ReadWriteRead<LoadingInfoMessage>(text);
    ReadWriteRead<ReconnectMatchMessage>(text);
    ReadWriteRead<BeginMatchMessage>(text);
    ReadWriteRead<BeginRoundMessage>(text);
    ReadWriteRead<std::shared_ptr<ActionOutputMessage>>(text);
    ReadWriteRead<NewRoundMessage>(text);
    ReadWriteRead<EndMatchMessage>(text);
    ReadWriteRead<UserDisconnectedMessage>(text);
    ReadWriteRead<DebugMessage>(text);
    ReadWriteRead<ItemShopDbo>(text);
    ReadWriteRead<TabDbo>(text);
    ReadWriteRead<MonsterLevelRewards>(text);
    ReadWriteRead<NotificationContent>(text);
    if (size < 8192) {
        TextAndValueAgree(text);
    }
    return 0;
}
