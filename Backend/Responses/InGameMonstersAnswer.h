#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Responses/UserResponse.h"
#include "Platform/Json/Json.h"

namespace gorvane {

// The answer to "setUserIngameMonstersRpc" in either of its forms (InGameMonstersPayload): the
// monsters as a JSON array for the "monsterIds" form, a UserResponse for the "monsterId" one.
// Writes itself (ToPayload).
struct InGameMonstersAnswer {
    // Set for the "monsterIds" form.
    std::optional<std::vector<MonsterDbo>> Monsters;
    UserResponse User;

    std::string ToPayload() const {
        return Monsters ? json::ToJson(*Monsters) : json::ToJson(User);
    }
};

}  // namespace gorvane
