/*
 * Store tests derive from StoreTest, whose constructor puts these doubles in the service locator,
 * so widgets that look their services up there find them. A test fills the item data first, builds
 * its widgets and then reads the public records: ids asked for, icons held, sounds played,
 * payloads bought. With `hold` set, item answers stay pending until Release, which lets a test
 * choose the order in which they arrive. Entry and Bundle build shop records to feed to the
 * widgets, and SlotOrder reads back what a grid shows.
 */
#pragma once
// The store components' test world: stand-ins for the item presentation data (answers at once
// or when the test releases them), the icon loader (which counts the icons still held), the
// audio service, the catalogue and the player data service.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Audio/IAudioService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/Store/MarketItemSlot.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

class StoreItemService : public IItemService {
public:
    std::map<std::string, std::shared_ptr<ItemData>> data;
    // Both kinds of query are logged here in call order. Exact ones get a prefix, so asking for
    // potion both ways leaves "potion" and "exact potion".
    std::vector<std::string> asked;
    // While set, answers wait in `held` until the test completes them.
    bool hold = false;
    // A list of pairs, not a map, because one id can be asked for twice and each request then has
    // its own answer to wait for. Completed entries stay in the list.
    std::vector<std::pair<std::string, tasks::CompletionSource<std::shared_ptr<ItemData>>>> held;

    // Stores a new item under the key, replacing an earlier one; the key "potion" gives the icon
    // reference "potionIcon". The result refers to the map's own pointer, so a test can edit the
    // item or put another in its place, and std::map keeps that reference valid while more items
    // are added.
    std::shared_ptr<ItemData>& Add(const std::string& key, const std::string& name,
                                   const std::string& description = {}) {
        auto item = std::make_shared<ItemData>();
        item->Name = name;
        item->ItemDescription = description;
        item->NormalIconReference = key + "Icon";
        return data[key] = item;
    }
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) override {
        asked.push_back(id);
        return Answer(id);
    }
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) override {
        asked.push_back("exact " + id);
        return Answer(id);
    }
    // Completes the held answer for `id`.
    void Release(const std::string& id) {
        // Completes the oldest pending answer for the id and stops, so two requests for one id
        // need two calls. With none pending nothing happens.
        for (auto& [key, source] : held)
            if (key == id && !source.IsCompleted()) {
                // The data is looked up now, not when the question was asked, so the waiting
                // caller gets an item added or replaced in between. An unknown id yields null.
                auto found = data.find(id);
                source.TrySetResult(found == data.end() ? nullptr : found->second);
                return;
            }
    }
    std::string StaminaPotionItemId() const override { return "chowForNow"; }
    void Dispose() override {}

private:
    tasks::Task<std::shared_ptr<ItemData>> Answer(const std::string& id) {
        // The flag is read per request; clearing it later does not complete answers already held.
        if (hold) {
            held.emplace_back(id, tasks::CompletionSource<std::shared_ptr<ItemData>>{});
            return held.back().second.GetTask();
        }
        auto found = data.find(id);
        return tasks::FromResult(found == data.end() ? nullptr : found->second);
    }
};

// Hands out a fresh sprite per load and checks that each comes back once.
class CountingIconLoader : public IItemIconLoader {
public:
    int loads = 0;
    int strayReleases = 0;
    std::set<const engine::Sprite*> held;

    tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconAsync(std::string reference) override {
        ++loads;
        auto sprite = std::make_shared<engine::Sprite>(
            reference, std::make_shared<engine::Texture2D>(2, 2), engine::Rect{0, 0, 2, 2});
        // The set holds the bare address and does not keep the sprite alive. Entries left here at
        // the end of a test are icons that were not given back.
        held.insert(sprite.get());
        return tasks::FromResult(std::move(sprite));
    }
    void ReleaseIcon(const std::shared_ptr<engine::Sprite>& icon) override {
        // A second release of one sprite, a null pointer or a sprite from elsewhere is not in the
        // set and counts as stray.
        if (!held.erase(icon.get()))
            ++strayReleases;
    }
};

class CountingAudio : public IAudioService {
public:
    std::vector<UIAudioNames> played;
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {}
    void PlayUiAudioData(UIAudioNames name) override { played.push_back(name); }
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

class RecordingPurchases : public testing::FakeWallet {
public:
    std::vector<BuyItemPayload> items;
    std::vector<BuyBundlePayload> bundles;
    tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) override {
        items.push_back(std::move(payload));
        return tasks::FromResult(BuyItemResponse{true, {}});
    }
    tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) override {
        bundles.push_back(std::move(payload));
        return tasks::FromResult(BuyBundleResponse{true, {}});
    }
};

// Price options are allocated per entry, so changing one entry's price leaves the others alone. A
// discount left out stays an empty optional, which is not the same as a discount of 0.
inline ItemShopDbo Entry(const std::string& id, ItemShopCategory category, std::int32_t price,
                         std::optional<float> discount = std::nullopt,
                         ItemRarity rarity = ItemRarity::Common, Genesis genesis = Genesis::None,
                         std::int32_t level = 0) {
    ItemShopDbo entry;
    entry.ItemId = id;
    entry.Category = category;
    entry.PriceOptions = std::make_shared<PriceOptions>();
    entry.PriceOptions->Price = price;
    entry.PriceOptions->Discount = discount;
    entry.Rarity = rarity;
    entry.Genesis = genesis;
    entry.Level = level;
    return entry;
}

inline BundleDbo Bundle(const std::string& id, std::vector<ItemStackDbo> items = {}) {
    BundleDbo bundle;
    bundle.Id = id;
    bundle.Name = id;
    for (auto& stack : items)
        bundle.Items.push_back(std::move(stack));
    return bundle;
}

// The names of a grid's slot objects in on-screen order: all of them, or the shown ones.
inline std::vector<std::string> SlotOrder(const MarketItemSlotManager& grid, bool shownOnly) {
    std::vector<std::string> ids;
    // Relies on child order being the on-screen order. activeSelf reads the slot's own switch, so
    // hiding a parent does not drop slots from the result.
    for (const auto& child : grid._pagesContainer->children())
        if (!shownOnly || child->activeSelf())
            ids.push_back(child->name());
    return ids;
}

class StoreTest : public WorldTest {
protected:
    StoreTest() {
        // The members below are initialised before this body runs, so the pointers are already
        // set, and the test and the locator share the same objects.
        locator().Register<IItemService>(items);
        locator().Register<IItemIconLoader>(icons);
        locator().Register<IAudioService>(audio);
        locator().Register<IGlobalDatabaseService>(catalogue);
        RegisterUserData(locator(), purchases);
    }

    std::shared_ptr<StoreItemService> items = std::make_shared<StoreItemService>();
    std::shared_ptr<CountingIconLoader> icons = std::make_shared<CountingIconLoader>();
    std::shared_ptr<CountingAudio> audio = std::make_shared<CountingAudio>();
    std::shared_ptr<CatalogueDouble> catalogue = std::make_shared<CatalogueDouble>();
    std::shared_ptr<RecordingPurchases> purchases = std::make_shared<RecordingPurchases>();
};

}  // namespace gorvane::testing
