// The picker card, the roster-following monster card and its render texture.
#include <gtest/gtest.h>

#include "Platform/Render2D/RenderTexture.h"
#include "UI/MonsterOverview/MonsterCards.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using engine::GameObject;

// Lists the given genesis first and Water second, so a Fire record reads Fire, Water and a Water
// record reads Water twice. The list check in the first test depends on that order.
MonsterDbo Record(const char* id, const char* name, std::uint32_t level, Genesis genesis) {
    MonsterDbo monster;
    monster.NftId = id;
    monster.Nickname = name;
    monster.Level = level;
    monster.Genesis = json::List<Genesis>{genesis, Genesis::Water};
    return monster;
}

class PickerCardTest : public testing::WorldTest {
protected:
    PickerCardTest() {
        // Two cards are needed to see one switch the other off. The widgets are wired by hand, and
        // before Initialize runs.
        for (int i = 0; i < 2; ++i) {
            auto object = GameObject::Create("Card" + std::to_string(i));
            auto card = object->AddComponent<SelectMonsterCard>();
            auto toggleObject = GameObject::Create("Toggle", object.get());
            card->_selectedMonsterToggle = toggleObject->AddComponent<ui::Toggle>();
            card->_monsterNameText =
                GameObject::Create("Name", object.get())->AddComponent<ui::Label>();
            card->_monsterLevelText =
                GameObject::Create("Level", object.get())->AddComponent<ui::Label>();
            card->_monsterImage =
                GameObject::Create("Picture", object.get())->AddComponent<ui::Image>();
            card->Initialize();
            // As the picker does: one card on at a time.
            card->SingleCardSelectedEvent = [this](const std::string& id) {
                // The list is read when the event fires, not when the handler is made, so the
                // first card's handler also reaches the second card, which is pushed later. The
                // card with the picked id is skipped, or the pick would undo itself.
                for (const auto& other : cards)
                    if (other->MonsterNftId() != id)
                        other->_selectedMonsterToggle->SetIsOn(false);
            };
            cards.push_back(card);
        }
        listeners.Add<MonsterCardSelectedEvent>(
            [this](const MonsterCardSelectedEvent& e) { selected.push_back(e); });
    }

    std::vector<std::shared_ptr<SelectMonsterCard>> cards;
    std::vector<MonsterCardSelectedEvent> selected;
    // Declared last and therefore destroyed first, before the selected vector that its handler
    // writes to.
    services::ListenerSet listeners;
};

TEST_F(PickerCardTest, AFilledCardShowsItsMonsterAndKeepsItsPictureWithoutASprite) {
    auto picture = std::make_shared<engine::Sprite>("Picture", nullptr, engine::Rect{});
    // The angle brackets check that a nickname with markup characters reaches the label as plain
    // text.
    cards[0]->Setup(Record("7", "Cinder <b>", 12, Genesis::Fire), 4, picture);
    EXPECT_EQ(cards[0]->_monsterNameText->PlainText(), "Cinder <b>");
    EXPECT_EQ(cards[0]->_monsterLevelText->text(), "12");
    EXPECT_EQ(cards[0]->CardIndex, 4);
    EXPECT_EQ(cards[0]->_monsterImage->sprite(), picture);
    EXPECT_EQ(cards[0]->MonsterGeneris(), (std::vector<Genesis>{Genesis::Fire, Genesis::Water}));
    // A null sprite is allowed in a refill: the name and level change, while the picture set by
    // the first Setup stays.
    cards[0]->Setup(Record("8", "Brook", 3, Genesis::Water), 5, nullptr);
    EXPECT_EQ(cards[0]->_monsterImage->sprite(), picture);
    EXPECT_FALSE(cards[0]->_selectedMonsterToggle->isOn()) << "the editor default";
    EXPECT_TRUE(selected.empty());
}

TEST_F(PickerCardTest, SwitchingACardOnSwitchesTheOtherOffAndRaisesOneSelectionWithACopy) {
    MonsterDbo first = Record("1", "Ash", 2, Genesis::Earth);
    MonsterDbo second = Record("2", "Brook", 3, Genesis::Water);
    cards[0]->Setup(first, 0, nullptr);
    cards[1]->Setup(second, 6, nullptr);
    cards[0]->_selectedMonsterToggle->SetIsOn(true);
    // Switching the first card on raised its own selection. Dropping it leaves just what the next
    // switch causes.
    selected.clear();

    // This one call runs the whole chain: the second card turns on, its SingleCardSelectedEvent
    // handler turns the first off, and one selection is raised. A second entry would mean that
    // switching off raises one too.
    cards[1]->_selectedMonsterToggle->SetIsOn(true);
    EXPECT_FALSE(cards[0]->_selectedMonsterToggle->isOn());
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].SelectedMonster.NftId.Str(), "2");
    // The index is the 6 handed to Setup, not the card's position 1 in the fixture's list.
    EXPECT_EQ(selected[0].Index, 6);

    // A later change of the record does not change the delivered copy.
    second.Nickname = "Renamed";
    cards[1]->Setup(second, 6, nullptr);
    EXPECT_EQ(selected[0].SelectedMonster.Nickname.Str(), "Brook");

    EXPECT_FALSE(cards[1]->_selectedMonsterToggle->isOn()) << "a refill takes the default";
    // The refill left the toggle off, so it is switched on again to give the next call a card that
    // is already on.
    cards[1]->_selectedMonsterToggle->SetIsOn(true);
    selected.clear();
    // The argument is the id of the monster that should be selected. This card holds "2", so "2"
    // leaves it on and "1" switches it off.
    cards[1]->UpdateToggleIsOn("2");
    EXPECT_TRUE(selected.empty()) << "already on: nothing runs";
    cards[1]->UpdateToggleIsOn("1");
    EXPECT_FALSE(cards[1]->_selectedMonsterToggle->isOn());
    EXPECT_TRUE(selected.empty()) << "switching off raises nothing";
}

TEST_F(PickerCardTest, ACardSetToStartSelectedRaisesItsSelectionWhenFilled) {
    // Set before Setup, because the default is applied while the card is being filled. No toggle
    // is touched here, so the one selection comes from Setup itself.
    cards[0]->_defaultMonsterCardSelected = DefaultMonsterSelected::Selected;
    cards[0]->Setup(Record("1", "Ash", 2, Genesis::Earth), 3, nullptr);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].Index, 3);
}

class Roster : public testing::IdleMonsterPersistence {};

class MonsterCardTest : public testing::WorldTest {
protected:
    MonsterCardTest() {
        // Registered before the card component is added, so the roster is in place by the time the
        // card looks for it.
        locator().Register<IMonsterPersistence>(roster);
        auto object = GameObject::Create("TeamCard");
        card = object->AddComponent<MonsterCard>();
        card->MonsterIconRawImage =
            GameObject::Create("Picture", object.get())->AddComponent<ui::RawImage>();
        card->SelectedObject =
            GameObject::Create("Selected", object.get())->AddComponent<ui::Image>();
        card->MonsterNameText = GameObject::Create("Name", object.get())->AddComponent<ui::Label>();
    }
    std::shared_ptr<Roster> roster = std::make_shared<Roster>();
    std::shared_ptr<MonsterCard> card;
};

TEST_F(MonsterCardTest, TheMarkerShowsExactlyWhileTheRostersSelectedIndexIsTheCards) {
    card->Setup(2);
    // The sequence covers both directions and a return: 0 leaves the marker off, 2 turns it on, 1
    // turns it off and 2 turns it on again.
    for (int index : {0, 2, 1, 2}) {
        roster->OnIndexChanged().Invoke(index);
        EXPECT_EQ(card->SelectedObject->enabled(), index == 2) << index;
    }
    // The roster outlives the card, so a handler left behind would be called for a destroyed
    // object at the next index change.
    engine::GameObject::Destroy(card->gameObject());
    EXPECT_TRUE(roster->OnIndexChanged().Empty()) << "a destroyed card stops following";
}

TEST_F(MonsterCardTest, AMonsterShowsItsRenderTextureAndNameAndNoneEmptiesTheCard) {
    // Hands out one fixed texture, so the test can compare the picture on the card by pointer.
    class Photographed : public testing::RecordMonster {
    public:
        using RecordMonster::RecordMonster;
        std::shared_ptr<render2d::RenderTexture> texture =
            std::make_shared<render2d::RenderTexture>(512, 512, 0);
        std::shared_ptr<render2d::RenderTexture> FetchRenderTexture() override { return texture; }
    };
    auto monster = std::make_shared<Photographed>("9");
    // The nickname is set before the card gets the monster, since the label is checked right after
    // the change with no step between.
    monster->record.Nickname = "Cinder";
    card->RequestChangeMonster(monster);
    EXPECT_EQ(card->MonsterIconRawImage->texture(), monster->texture);
    EXPECT_TRUE(card->MonsterIconRawImage->enabled());
    EXPECT_EQ(card->MonsterNameText->PlainText(), "Cinder");
    EXPECT_EQ(card->MonsterNftId(), "9");
    // Null is a valid monster here: it turns the picture off and makes the card's id empty.
    card->SetMonster(nullptr);
    EXPECT_FALSE(card->MonsterIconRawImage->enabled());
    EXPECT_EQ(card->MonsterNftId(), "");
}

}  // namespace
}  // namespace gorvane
