#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/GameServer/Exceptions.h"

namespace gorvane {

// "setUserIngameMonstersRpc" in either of its forms, as the server reads it: the ids under
// "monsterIds" (SelectedMonsters, answered with the monsters) or under "monsterId"
// (SelectedMonstersInGamePayload, answered with a UserResponse). Reads itself (FromPayload).
struct InGameMonstersPayload {
    std::vector<std::string> MonsterIds;
    // The ids came under "monsterIds".
    bool AsMonsters = false;

    // Either form; InvalidArgument "Expected monster ids." for a payload of neither form, "A
    // monster id is no text." for an id that is none. "monsterIds" wins when both are given.
    static InGameMonstersPayload FromPayload(const std::string& payload) {
        using gameserver::ApiResponseException;
        using gameserver::ErrorKind;
        const nlohmann::json body = nlohmann::json::parse(payload, nullptr, false);
        InGameMonstersPayload request;
        request.AsMonsters = body.is_object() && body.contains("monsterIds");
        if (!body.is_object() || (!request.AsMonsters && !body.contains("monsterId")))
            throw ApiResponseException(ErrorKind::InvalidArgument, "Expected monster ids.");
        // A single value stands for itself, a null for none.
        for (const auto& id : body.at(request.AsMonsters ? "monsterIds" : "monsterId")) {
            if (!id.is_string())
                throw ApiResponseException(ErrorKind::InvalidArgument, "A monster id is no text.");
            request.MonsterIds.push_back(id.get<std::string>());
        }
        return request;
    }
};

}  // namespace gorvane
