/*
 * Runs item popovers against real player data code while the services around it answer from
 * memory. The fixture seeds an embedded server with items, an account and two monsters, logs a
 * client in, builds UserDatabaseSystem on that session and registers it beside the fakes in the
 * service locator. Tests add server data with WriteObject or Own, replace RPCs with Script, and
 * run frames with Settle so that replies arrive. Events raised on the way collect in one list. The
 * item and icon fakes return finished tasks and also serve the notification tests.
 */
#pragma once
// The popover test world with the real item popover scenes, the player data service on an
// embedded game server, and stand-ins for the catalogue, the item presentation data, the icon
// loader and the roster.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/InventoryRpcs.h"
#include "UI/Popovers/ItemPopoverEvents.h"
#include "UI/Popovers/ItemPopoverScenes.h"
#include "UI/Popovers/ItemPopovers.h"
#include "UI/Popovers/PopoverEvents.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/UI/Popovers/PopoverFixture.h"

namespace gorvane::testing {

using Json = nlohmann::json;

class FakeCatalogue : public CatalogueDouble {
public:
    // Adding an id again replaces the earlier item instead of keeping both.
    void AddItem(const std::string& id, const std::string& name) {
        ItemDbo item;
        item.Id = id;
        item.Name = name;
        items->insert_or_assign(id, item);
    }
};

// Item data from two maps, one by key and one by exact id. Lookups are logged in `asked` in call
// order, including those that find nothing.
class FakeItemService : public IItemService {
public:
    std::map<std::string, std::shared_ptr<ItemData>> data;
    std::vector<std::string> asked;

    // Returns the map's own entry, so a caller can adjust the item after adding it; the reference
    // is valid until that entry is erased. The icon reference is derived from the id: "potion"
    // gets "potionIcon". Adding the same id again replaces the item.
    std::shared_ptr<ItemData>& Add(const std::string& id, const std::string& name,
                                   const std::string& statValue,
                                   const std::string& description = "Restores stamina") {
        auto item = std::make_shared<ItemData>();
        item->Name = name;
        item->ItemStatValue = statValue;
        item->ItemDescription = description;
        item->NormalIconReference = id + "Icon";
        item->StoreID = id;
        return data[id] = item;
    }
    // An unknown id gives null in a completed task, not an error.
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) override {
        asked.push_back(id);
        auto found = data.find(id);
        return tasks::FromResult(found == data.end() ? nullptr : found->second);
    }
    // Data asked for by its exact asset key; the data by key when none is set apart.
    std::map<std::string, std::shared_ptr<ItemData>> exact;
    // While `exact` is empty this is an ordinary lookup and is logged under the plain id. With a
    // single entry in `exact` the fallback ends: an id found only in `data` then gives null, and
    // the log reads "exact " followed by the id.
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) override {
        if (exact.empty())
            return GetItemDataAsync(std::move(id));
        asked.push_back("exact " + id);
        auto found = exact.find(id);
        return tasks::FromResult(found == exact.end() ? nullptr : found->second);
    }
    // The same id as an item the fixture below seeds on the server, in the catalogue and in the
    // item service.
    std::string StaminaPotionItemId() const override { return "chowForNow"; }
    void Dispose() override {}
};

// Counts loads and releases so that a test can check they balance.
class FakeIconLoader : public IItemIconLoader {
public:
    int loads = 0;
    int releases = 0;
    // Makes a new sprite for each call, named after the reference, so a test can read from a
    // widget which icon was requested. Asking twice for one reference counts as two loads.
    tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconAsync(std::string reference) override {
        ++loads;
        return tasks::FromResult(std::make_shared<engine::Sprite>(
            reference, std::make_shared<engine::Texture2D>(2, 2), engine::Rect{0, 0, 2, 2}));
    }
    // Counts the call without looking at which sprite is handed back.
    void ReleaseIcon(const std::shared_ptr<engine::Sprite>&) override { ++releases; }
};

using FakeMonster = testing::RecordMonster;

// Only the current monster matters to the item popovers.
class FakeRoster : public testing::IdleMonsterPersistence {
public:
    // The "7" matches the first of the two monster records the fixture writes, so the roster's
    // current monster has data on the server. A test can assign another monster, and the next call
    // returns it.
    std::shared_ptr<IMonster> current = std::make_shared<FakeMonster>("7");
    std::shared_ptr<IMonster> GetCurrentIndexImonster() override { return current; }
};

// Extends the popover world with a signed-in player. The fakes are member initialisers, so they
// exist before the constructor body registers them.
class ItemPopoverTest : public PopoverTest {
protected:
    ItemPopoverTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::TestServerOptions("item-popover-key"))) {
        engine().scenes().Register(ItemPopoverScenes::ItemPopover, BuildItemPopover);
        engine().scenes().Register(ItemPopoverScenes::SelectItemPopover, BuildSelectItemPopover);
        popovers->_itemPopoverScreenData = app::LoadScreenData("ItemPopover");
        popovers->_itemSelectPopoverScreenData = app::LoadScreenData("SelectItemPopover");

        InventoryRpcs::Install(*server);
        // The client is given the embedded server's own transport, and its endpoint repeats the
        // key the server was created with.
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, "item-popover-key"},
            server->Transport());
        gameserver::embedded::NewAccount account;
        account.Username = "mira";
        // The login further down uses the same device id, so the session belongs to this account
        // and sees the objects written under `userId`.
        account.DeviceIds = {"popover-device"};
        userId = server->AddAccount(account);
        for (
            const char* line :
            {R"({"id":"bioCodeShift","name":"Bio Code Shift","effect":"RedistributePoints"})",
             R"({"id":"chowForNow","name":"Chow For Now","effect":"RechargeEnergy","modifier":{"magnitude":50}})",
             R"({"id":"cluckCharge","name":"Cluck Charge","effect":"RechargeEnergy","modifier":{"magnitude":100}})",
             R"({"id":"nameTag","name":"Name Tag"})"}) {
            // Parsed only to take the id as the storage key; the line itself is stored unchanged.
            const Json item = Json::parse(line);
            WriteObject(gameserver::kSystemUserId, "Items", item["id"], line);
        }
        // Two monsters with equal data, stored under "nftId-7" and "nftId-9", so a test can tell
        // an action on the current one from an action on another. Both start with an energy
        // percentage of 0.2, which leaves room for a recharge.
        for (const char* id : {"7", "9"})
            WriteObject(userId, "Monsters", std::string("nftId-") + id,
                        Json{{"nftId", id},
                             {"attributes", Json::array({{{"id", "speed"},
                                                          {"initialValue", 3},
                                                          {"baseValue", 8},
                                                          {"currentValue", 8}}})},
                             {"currentEnergyPoints", {{"percentage", 0.2}, {"startTime", 0}}}}
                            .dump());

        // The order is fixed by the data: the account fetch needs the session, and
        // UserDatabaseSystem takes both. The seeded objects are already on the server by then.
        auto session = Await(client->AuthenticateDeviceAsync("popover-device"));
        auto fetched =
            std::make_shared<gameserver::Account>(Await(client->GetAccountAsync(session)));
        userDatabase = std::make_shared<UserDatabaseSystem>(client, session, fetched);
        RegisterUserData(locator(), userDatabase);
        locator().Register<IGlobalDatabaseService>(catalogue);
        locator().Register<IItemService>(itemService);
        locator().Register<IItemIconLoader>(icons);
        locator().Register<IMonsterPersistence>(roster);
        catalogue->AddItem("bioCodeShift", "Bio Code Shift");
        catalogue->AddItem("chowForNow", "Chow For Now");
        catalogue->AddItem("cluckCharge", "Cluck Charge");
        catalogue->AddItem("nameTag", "Name Tag");
        // "nameTag" is in the catalogue but gets no entry here, so its item data lookup gives
        // null.
        itemService->Add("bioCodeShift", "Bio Code Shift", "0", "Frees the DNA points");
        itemService->Add("chowForNow", "Chow For Now", "50");
        itemService->Add("cluckCharge", "Cluck Charge", "100");

        // Both handlers write to the same list, so a test can check the order of the two kinds of
        // event as well as their content.
        listeners.Add<UpdateMonsterEvent>([this](const UpdateMonsterEvent& e) {
            raised.push_back("monster " + e.Monsterdbo.NftId.Str());
        });
        listeners.Add<StaminaPotionEvent>([this](const StaminaPotionEvent& e) {
            // The magnitude is a fraction, logged as a whole percentage: 0.5 becomes "stamina 50".
            // The cast drops any remainder instead of rounding.
            raised.push_back("stamina " + std::to_string(static_cast<int>(e.Magnitude * 100)));
        });
    }
    // `raised` is declared after `listeners` and is destroyed first, so the handlers that write to
    // it are removed here.
    ~ItemPopoverTest() override { listeners.RemoveAll(); }

    // Writes straight through the server, not through the client, so the NoWrite mark does not
    // stand in the way. Objects of the system user are readable by everyone, as the item catalogue
    // has to be; a player's objects only by their owner.
    void WriteObject(const std::string& owner, const std::string& collection,
                     const std::string& key, const std::string& value) {
        gameserver::WriteStorageObject object;
        object.Collection = collection;
        object.Key = key;
        object.Value = value;
        object.PermissionRead = owner == gameserver::kSystemUserId
                                    ? gameserver::ReadPermission::PublicRead
                                    : gameserver::ReadPermission::OwnerRead;
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(owner, object);
    }
    // Stores the quantity as given under the item's id; it does not add to an earlier stack.
    // Own("nameTag", 2) followed by Own("nameTag", 5) writes 5, not 7.
    void Own(const std::string& itemId, std::uint32_t quantity) {
        WriteObject(userId, "ItemStacks", itemId,
                    Json{{"targetId", itemId}, {"quantity", quantity}}.dump());
    }
    // Replaces an RPC with one that records its payloads and answers `answer`.
    std::shared_ptr<std::vector<Json>> Script(const std::string& rpcId, std::string answer) {
        // Shared between the handler and the caller, so the list stays valid for whichever lives
        // longer and fills up as calls arrive. Each call gets the same answer. A payload must be
        // valid JSON, since the handler parses it before recording it.
        auto payloads = std::make_shared<std::vector<Json>>();
        server->RegisterRpc(
            rpcId,
            [payloads, answer](const gameserver::embedded::RpcContext&,
                               const std::string& payload) -> std::optional<std::string> {
                payloads->push_back(Json::parse(payload));
                return answer;
            });
        return payloads;
    }
    // Frames until the player data service's requests have come back.
    void Settle(int frames = 20) { Step(frames); }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<gameserver::IClient> client;
    std::string userId;
    std::shared_ptr<UserDatabaseSystem> userDatabase;
    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::shared_ptr<FakeItemService> itemService = std::make_shared<FakeItemService>();
    std::shared_ptr<FakeIconLoader> icons = std::make_shared<FakeIconLoader>();
    std::shared_ptr<FakeRoster> roster = std::make_shared<FakeRoster>();
    services::ListenerSet listeners;
    std::vector<std::string> raised;
};

}  // namespace gorvane::testing
