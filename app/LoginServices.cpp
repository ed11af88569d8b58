/*
 * Turns a fixed table of services into event subscriptions, so that a sign-in, a loaded catalogue
 * and a joined match each create their own group. Installing a row connects a guarded handler for
 * the event type its create function takes; when the event arrives, the handler builds the service
 * and, in most rows, registers it under its interface. Later rows may look up services registered
 * by earlier ones, so table order matters. The order check only inspects the rows given to it;
 * installing does not run it.
 */
#include "app/LoginServices.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "Backend/Chat/ChatSystem.h"
#include "Backend/IAP/IAPSystem.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Systems/GlobalDatabaseSystem.h"
#include "Backend/Systems/MailingSystem.h"
#include "Backend/Systems/MatchSystem.h"
#include "Backend/Systems/MatchmakingSystem.h"
#include "Backend/Systems/NotificationSystem.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Gameplay/Abilities/AbilitySystem.h"
#include "Gameplay/Battle/BattleLoaderSystem.h"
#include "Gameplay/Battle/BattleSystem.h"
#include "Gameplay/Items/ItemSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Purchasing/Store.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/ScreenDataFiles.h"

namespace gorvane::app {

namespace {

// An earlier login's instance stays (it is not disposed), but its event locks pass to the new
// one.
template <class Interface, class System>
void ReleaseLocksOfPrevious() {
    // The cast gives null both when nothing is registered yet, as on the first login, and when the
    // interface is served by another type; neither case has locks to release here.
    if (auto previous = std::dynamic_pointer_cast<System>(services::GetService<Interface>()))
        previous->ReleaseLocks();
}

}  // namespace

const std::vector<LoginService>& LoginServices() {
    using Login = std::function<void(const AfterLoginEvent&)>;
    using CatalogueLoaded = std::function<void(const AfterStartGlobalIniatilizationEvent&)>;
    using MatchJoined = std::function<void(const AfterJoinMatchEvent&)>;
    // Built on the first call and shared afterwards, so callers may keep the reference. The Login,
    // CatalogueLoaded or MatchJoined wrapper around each lambda fixes which variant alternative
    // the row holds (index 0, 1 or 2), and that index is what CheckLoginServiceOrder compares.
    static const std::vector<LoginService> rows{
        // ---- a sign-in ----
        {"GlobalDatabaseSystem", "the catalogue", {}, Login([](const AfterLoginEvent& e) {
             log::Info(logtexts::CatalogueProvide);
             // Must run before the registration below, because the previous instance is found
             // through the interface it is registered under.
             ReleaseLocksOfPrevious<IGlobalDatabaseService, GlobalDatabaseSystem>();
             services::RegisterService<IGlobalDatabaseService>(
                 GlobalDatabaseSystem::Provide(e.Client, e.Session));
         })},
        {"UserDatabaseSystem", "the player data service", {}, Login([](const AfterLoginEvent& e) {
             ReleaseLocksOfPrevious<IUserDatabaseService, UserDatabaseSystem>();
             RegisterUserData(UserDatabaseSystem::Provide(e.Client, e.Session, e.Account));
         })},
        {"NotificationSystem", "the notification service", {}, Login([](const AfterLoginEvent& e) {
             services::RegisterService<INotificationService>(
                 NotificationSystem::Provide(e.Client, e.Session, e.Socket, e.Account));
         })},
        {"MailingSystem",
         "the mail service",
         {"UserDatabaseSystem"},
         Login([](const AfterLoginEvent& e) {
             // The static cast does no run-time check: Provide has to return a MailingSystem for
             // the RegisterAs call to be valid.
             std::static_pointer_cast<MailingSystem>(
                 MailingSystem::Provide(e.Client, e.Session, e.Socket, e.Account))
                 ->RegisterAs<IMailingService>();
         })},
        {"IAPSystem", "the purchase service", {}, Login([](const AfterLoginEvent& e) {
             auto system = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(
                 e.Client, e.Session, services::GetService<purchasing::IStore>()));
             // Done before registering, so whoever looks the purchase service up finds it already
             // watching this login's socket.
             system->WatchConnection(e.Socket);
             system->RegisterAs<IIAPService>();
         })},
        {"ChatSystem", "the chat service", {}, Login([](const AfterLoginEvent& e) {
             ChatSystem::Provide(e.Socket, e.Client, e.Session)->RegisterAs<IChatService>();
         })},
        {"MatchmakingSystem", "the matchmaking service", {}, Login([](const AfterLoginEvent& e) {
             services::RegisterService<IMatchmakingService>(
                 MatchmakingSystem::Provide(e.Socket, e.Client, e.Session));
         })},
        {"ItemSystem", "the item service", {}, Login([](const AfterLoginEvent&) {
             services::RegisterService<IItemService>(ItemSystem::Provide());
         })},
        // ---- the login's catalogue loaded ----
        {"AbilitySystem",
         "the ability service",
         {"GlobalDatabaseSystem"},
         CatalogueLoaded(
             [](const AfterStartGlobalIniatilizationEvent&) { AbilitySystem::Create(); })},
        // ---- a match joined ----
        {"MatchSystem", "the match service", {}, MatchJoined([](const AfterJoinMatchEvent& e) {
             services::RegisterService<IMatchService>(
                 MatchSystem::Provide(e.Socket, e.Match, e.Session, e.IsReconnection));
         })},
        {"BattleSystem",
         "the battle service",
         {"AbilitySystem", "MatchSystem"},
         MatchJoined([](const AfterJoinMatchEvent&) {
             services::RegisterService<IBattleService>(BattleSystem::Provide());
         })},
        // A failed loading run returns to the home screen.
        {"BattleLoaderSystem",
         "the battle loader",
         {"BattleSystem", "MatchSystem", "AbilitySystem"},
         MatchJoined([](const AfterJoinMatchEvent&) {
             // A new ScreenData is made for each joined match. If the load fails, the problem has
             // already been reported and the loader is handed a null pointer.
             services::RegisterService<IBattleLoaderService>(
                 BattleLoaderSystem::Provide(LoadScreenData("Home")));
         })},
    };
    return rows;
}

// Stops at the first problem and describes it. Because the event order of the rows up to this one
// is checked before their needs, finding a need above also proves that its event comes no later.
std::string CheckLoginServiceOrder(const std::vector<LoginService>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LoginService& row = rows[i];
        // Equal indexes are fine, since many rows share an event. A match row (2) directly
        // followed by a sign-in row (0) is reported.
        if (i > 0 && rows[i - 1].create.index() > row.create.index())
            return fmt::format("{} is created by an earlier event than {} above it", row.name,
                               rows[i - 1].name);
        for (const char* need : row.needs) {
            const auto above = rows.begin() + static_cast<std::ptrdiff_t>(i);
            // The search covers only the rows before this one, so a row that needs itself fails
            // too. BattleSystem, at index 10, finds AbilitySystem at 8 and MatchSystem at 9; with
            // MatchSystem moved below it, the search would end at `above`.
            auto found = std::find_if(rows.begin(), above, [&](const LoginService& other) {
                // The string_view makes this compare the text; two char pointers would compare
                // addresses.
                return std::string_view(other.name) == need;
            });
            if (found == above)
                return fmt::format("{} needs {}, which is no row above it", row.name, need);
        }
    }
    return {};
}

namespace {

// The visit deduces E from the function type the row holds, so a single body subscribes to
// whichever of the three events applies.
void Install(services::EventBus& bus, const LoginService& row) {
    std::visit(
        [&]<class E>(const std::function<void(const E&)>& create) {
            // The create function is copied into the handler, so the row itself may be gone when
            // the event comes, as with the local vector of the by-name overload. The name and what
            // pointers are copied without their text, which must therefore outlive the
            // subscription.
            bus.Keep(bus.Connect<E>([name = row.name, what = row.what, create](const E& event) {
                // The event's delivery, and the rows after this one, must not fail because of
                // this service.
                try {
                    create(event);
                } catch (const std::exception& failure) {
                    log::Error("{}: {} could not start: {}", name, what, failure.what());
                }
            }));
        },
        row.create);
}

}  // namespace

void InstallLoginServices() {
    InstallLoginServices(LoginServices());
}

void InstallLoginServices(const std::vector<LoginService>& rows) {
    services::EventBus* bus = services::EventBus::Current();
    if (!bus)
        return;
    for (const LoginService& row : rows)
        Install(*bus, row);
}

// Walks the table rather than the names, so creation order holds however the names are listed:
// MatchSystem, AbilitySystem still installs AbilitySystem first. A repeated name gives one row, an
// unknown name is ignored, and the needs of a named row are not added for it.
void InstallLoginServices(std::initializer_list<std::string_view> names) {
    std::vector<LoginService> rows;
    for (const LoginService& row : LoginServices())
        if (std::find(names.begin(), names.end(), row.name) != names.end())
            rows.push_back(row);
    InstallLoginServices(rows);
}

}  // namespace gorvane::app
