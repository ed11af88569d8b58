#pragma once
// The whole player data service: every area in one interface, for its implementation and for
// registering it. Callers include and look up the area they use (see UserDataViews.h).
#include <memory>
#include <tuple>
#include <type_traits>

#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IInboxData.h"
#include "Backend/Services/IInventoryData.h"
#include "Backend/Services/ILeaderboardData.h"
#include "Backend/Services/IMonsterCreationData.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

using UserDataAreas = std::tuple<IMonsterRosterData, IMonsterCreationData, IMonsterGrowthData,
                                 IBattleTeamData, IInventoryData, IWalletData, ILeaderboardData,
                                 IAccountData, IInboxData, IProgressData>;

class IUserDatabaseService : public IMonsterRosterData,
                             public IMonsterCreationData,
                             public IMonsterGrowthData,
                             public IBattleTeamData,
                             public IInventoryData,
                             public IWalletData,
                             public ILeaderboardData,
                             public IAccountData,
                             public IInboxData,
                             public IProgressData {
public:
    ~IUserDatabaseService() override = default;
};

namespace detail {
template <class T, class F, class... Area>
void ForEachUserDataArea(F&& each, std::tuple<Area...>*) {
    (
        [&] {
            if constexpr (std::is_base_of_v<Area, T>)
                each.template operator()<Area>();
        }(),
        ...);
}
}  // namespace detail

// Calls `each.template operator()<Area>()` for every area T implements.
template <class T, class F>
void ForEachUserDataArea(F&& each) {
    detail::ForEachUserDataArea<T>(each, static_cast<UserDataAreas*>(nullptr));
}

// Registers `service` under every area it implements (and as the whole service when it is one).
template <class T>
void RegisterUserData(services::ServiceLocator& locator, const std::shared_ptr<T>& service) {
    if constexpr (std::is_base_of_v<IUserDatabaseService, T>)
        locator.Register<IUserDatabaseService>(service);
    ForEachUserDataArea<T>([&]<class Area>() { locator.Register<Area>(service); });
}

// The same on the installed locator; nothing happens when none is installed.
template <class T>
void RegisterUserData(const std::shared_ptr<T>& service) {
    if (services::ServiceLocator* locator = services::ServiceLocator::Current())
        RegisterUserData(*locator, service);
}

}  // namespace gorvane
