#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// The release notes of one version. Shared record: held through std::shared_ptr, one instance for
// every holder.
struct ChangeLogDbo {
    json::Text Version;
    json::Text Content;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChangeLogDbo::Version, "version"},
            json::Field{&ChangeLogDbo::Content, "content"},
        };
    }
};

}  // namespace gorvane
