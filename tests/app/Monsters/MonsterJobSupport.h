/*
 * Drives the front end with text scripts and lets a test reach past it into the embedded server.
 * Run returns the output of a script, and Has looks for an exact piece of text in it. Store files
 * a monster under the id that UserId reads from the session, so a script must have signed the
 * player in first.
 */
#pragma once
// The monster screens' front-end jobs: running a script, reading the output, the signed-in
// player's id and writing one of its monsters into the embedded server's storage.
#include <string>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Json/Json.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

class MonsterJobTest : public WorldTest {
protected:
    std::string Run(const std::string& text) { return RunFrontEndScript(frontEnd, text); }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    std::string UserId() const {
        auto auth = services::GetService<IAuthenticationService>();
        return auth && auth->FetchUserSession() ? auth->FetchUserSession()->UserId() : "";
    }
    void Store(const MonsterDbo& monster) {
        gameserver::WriteStorageObject object;
        object.Collection = "Monsters";
        // The id makes the key: "roster-3" is stored under "nftId-roster-3".
        object.Key = "nftId-" + monster.NftId.Str();
        object.Value = json::ToJson(monster);
        object.PermissionRead = gameserver::ReadPermission::OwnerRead;
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        DefaultEmbeddedServer()->WriteStorage(UserId(), object);
    }

    // The WorldTest base is constructed before this member, so its world is ready here.
    app::FrontEnd frontEnd{world()};
};

}  // namespace gorvane::testing
