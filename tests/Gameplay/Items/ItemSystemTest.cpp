// The item service: keys of item ids, loading the sample content's item assets once per login,
// its end with the login, and the two icon tables.
#include "Backend/Events/SessionEvents.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Gameplay/Items/ItemSystem.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/LoginServices.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Checks item lookup from raw id to cached asset, and the effect icons chosen for stat and DNA
// kinds. The fixture installs the content first, then the login services, then fires the login
// event, and only then fetches the service that the tests call. Lookups go through the service to
// its loader, whose map of fetched objects shows what really reached the content. Key building and
// the icon tables need no login, so those tests run without the fixture.
class ItemSystemTest : public testing::WorldTest {
protected:
    ItemSystemTest() {
        content::ContentSystem::Install(
            content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
        app::InstallLoginServices({"ItemSystem"});
        bus().Invoke(AfterLoginEvent{});
        // The cast gives null when the registered service is of another type, so the tests that
        // use the fixture assert the pointer before touching it.
        items = std::dynamic_pointer_cast<ItemSystem>(services::GetService<IItemService>());
    }

    std::shared_ptr<ItemSystem> items;
};

TEST(ItemKeysTest, AnIdBecomesItsKeyByCaseSpacesAndTheSkillMark) {
    struct Case {
        const char* id;
        const char* key;
    } cases[] = {
        {"chowForNow", "ChowForNow"},
        {" chowForNow", "chowForNow"},  // the space is upper-cased, then removed
        {"chow For Now_Skill", "ChowForNow"},
        {"chowFor Now", "ChowForNow"},
        {"fire_Skill_Skill", "Fire"},
    };
    // For "chow For Now_Skill" the first letter becomes C, the spaces go and the mark goes, which
    // leaves "ChowForNow". With "fire_Skill_Skill" both marks go, not just the last one.
    for (const auto& c : cases)
        EXPECT_EQ(ItemSystem::KeyOf(c.id), c.key) << c.id;
    EXPECT_THROW(ItemSystem::FirstCharToUpper(""), std::invalid_argument);
}

TEST_F(ItemSystemTest, AnItemIsLoadedOnceFromTheContentAndAnEmptyIdLoadsNothing) {
    ASSERT_TRUE(items);
    EXPECT_EQ(items->StaminaPotionItemId(), "chowForNow");
    auto none = items->GetItemDataAsync("");
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_EQ(none.Result(), nullptr);
    EXPECT_EQ(items->Loader->AssetLoader->FetchObjects().size(), 0u)
        << "an empty id touches no content";

    auto chow = Await(items->GetItemDataAsync("chowForNow"));
    ASSERT_TRUE(chow);
    EXPECT_EQ(chow->Name, "Chow For Now");
    EXPECT_EQ(chow->ItemStatValue, "50");
    EXPECT_EQ(chow->ItemStatType, ItemStatType::Stamina);
    EXPECT_EQ(chow->ItemEffectType, ItemEffectType::RecoverEnergy);
    EXPECT_EQ(chow->NormalIconReference, "IC_ChowForNow");
    // This spelling also reduces to "ChowForNow", so the same pointer must come back rather than
    // an equal copy.
    EXPECT_EQ(Await(items->GetItemDataAsync("chow ForNow_Skill")), chow) << "served from the cache";
    EXPECT_EQ(Await(items->GetItemDataByExactlyIdAsync("ChowForNow")), chow);
    // Three spellings, one entry. The count is taken before the unknown id below is requested, so
    // that lookup cannot affect it.
    EXPECT_EQ(items->Loader->AssetLoader->FetchObjects().size(), 1u);

    EXPECT_EQ(Await(items->GetItemDataAsync("noSuchItem")), nullptr)
        << "an id without an asset gives none, as the item screens expect";
}

TEST_F(ItemSystemTest, TheLogoutEndsTheServiceAndItsSlot) {
    ASSERT_TRUE(items);
    bus().Invoke(AfterLogoutEvent{});
    // The fixture still holds its own pointer, so the ended service can be queried after its slot
    // is empty.
    EXPECT_TRUE(items->IsDisposed());
    EXPECT_FALSE(services::GetService<IItemService>());
}

TEST(ItemIconsTest, StatAndDnaKindsMapToTheirIcons) {
    const data::DataAssets assets;
    auto consumables = ConsumableItemsEffectsData::Load(assets, "Default");
    ASSERT_TRUE(consumables);
    EXPECT_EQ(consumables->GetIconReference(ItemStatType::Heal),
              consumables->GetIconReference(ItemStatType::Regeneration));
    EXPECT_EQ(consumables->GetIconReference(ItemStatType::Dexterity),
              consumables->accuracyIconReference);
    EXPECT_EQ(consumables->GetIconReference(ItemStatType::Protect),
              consumables->protectIconReference);
    // Kinds without an effect icon must give an empty reference, not some default icon.
    for (ItemStatType none :
         {ItemStatType::Energy, ItemStatType::XP, ItemStatType::Stamina, ItemStatType::None})
        EXPECT_FALSE(consumables->GetIconReference(none));

    auto dna = DnaEffectsIconData::Load(assets, "Default");
    ASSERT_TRUE(dna);
    EXPECT_EQ(dna->GetIconReference(DnaType::Dexterity), dna->dexterityIconReference);
    EXPECT_EQ(dna->GetIconReference(DnaType::Strength), dna->strengthIconReference);
    // The cast makes a value that matches no icon, which must give an empty reference instead of
    // failing.
    EXPECT_FALSE(dna->GetIconReference(static_cast<DnaType>(9)));
}

}  // namespace
}  // namespace gorvane
