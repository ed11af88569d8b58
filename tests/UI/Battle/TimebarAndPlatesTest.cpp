// The turn-order bar, the player plates and the rounds won.
#include <gtest/gtest.h>

#include "Platform/GameServer/Records.h"
#include "UI/Battle/Hud/OrderChangeTimebar.h"
#include "UI/Battle/Hud/UserBattleHud.h"
#include "UI/Core/ScreenSceneParts.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/UI/Battle/MonsterHudFixture.h"

namespace gorvane {
namespace {

// The id goes into NftId, which is what the bar's cards later report as MonsterID.
MonsterRoundCardType Card(const std::string& id, std::uint32_t level = 1) {
    MonsterRoundCardType card;
    card.MonsterDbo.NftId = id;
    card.MonsterDbo.Level = level;
    return card;
}

// Ids count from 1 and levels from 3, so Cards("enemy", 2) gives enemy1 at level 3 and enemy2 at
// level 4. The level differs per card so that a label showing the wrong monster is noticed.
std::vector<MonsterRoundCardType> Cards(const std::string& prefix, int count) {
    std::vector<MonsterRoundCardType> cards;
    for (int i = 0; i < count; ++i)
        cards.push_back(Card(prefix + std::to_string(i + 1), i + 3));
    return cards;
}

// Each tuple is id, position and speed. A speed of -1 is how the tests below report a dead
// monster. No acting monster is set, so the message carries only the timeline.
BeginRoundMessageReceivedEvent Timeline(std::vector<std::tuple<std::string, float, float>> spots) {
    BeginRoundMessage message;
    message.TimelineState = std::make_shared<BattleTimeline>();
    std::vector<std::shared_ptr<MonsterSpot>> list;
    for (const auto& [id, position, speed] : spots) {
        auto spot = std::make_shared<MonsterSpot>();
        spot->MonsterId = id;
        spot->Position = position;
        spot->Speed = speed;
        list.push_back(spot);
    }
    message.TimelineState->Spots = MonsterSpots(std::move(list));
    return BeginRoundMessageReceivedEvent(std::move(message));
}

class TimebarTest : public testing::BattleHudTest {
protected:
    // Runs after the base fixture is constructed, so the bus and the engine world are there when
    // the bar is set up.
    TimebarTest() {
        manager = NewBar();
        bar = manager->_orderChangeTimebar;
    }
    // The bar is attached before Setup, and the cards stay unfilled until a SetupBattleHudEvent
    // arrives. It is static and leaves the fixture's members alone, so a caller that replaces the
    // manager assigns the result itself.
    static std::shared_ptr<RoundManager> NewBar() {
        auto root = engine::GameObject::Create("Hud");
        auto made = root->AddComponent<RoundManager>();
        made->_orderChangeTimebar = MakeOrderChangeTimebar(*root);
        made->Setup();
        return made;
    }
    // Disposes whichever manager is held at the end. A test that swaps it has to dispose the
    // earlier one first.
    ~TimebarTest() override { manager->Dispose(); }

    std::vector<std::string> Ids(const std::vector<std::shared_ptr<RoundMonsterCard>>& cards) {
        std::vector<std::string> ids;
        for (const auto& card : cards)
            ids.push_back(card->MonsterID());
        return ids;
    }
    // Looks in the bar's own list, which keeps its order while the card objects move between
    // seats. It returns null for an unknown id, and the callers use the result unchecked.
    std::shared_ptr<RoundMonsterCard> CardOf(const std::string& id) {
        for (const auto& card : bar->_roundMovementMonsterCards)
            if (card->MonsterID() == id)
                return card;
        return nullptr;
    }

    std::shared_ptr<RoundManager> manager;
    // Taken from the first manager only; a test that makes another one has to read the bar from
    // there.
    std::shared_ptr<OrderChangeTimebar> bar;
};

TEST_F(TimebarTest, TheBattleSizePicksTheSlotLayout) {
    struct Case {
        int own, enemy;
        int layout;  // -1: nothing filled
    };
    // Three against one gives layout 1, the same as two against two: four cards either way. If one
    // side is empty nothing is laid out, even though the other side has two cards.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 3, 2}, Case{3, 1, 1},
                          Case{0, 2, -1}, Case{2, 0, -1}}) {
        manager->Dispose();  // a bar of its own per case
        manager = NewBar();
        const auto& fresh = manager->_orderChangeTimebar;
        bus().Invoke(SetupBattleHudEvent({}, {}, 10, Cards("a", c.own), Cards("e", c.enemy)));
        // The comparison covers the inactive layouts as well, so two layouts showing at the same
        // time would fail.
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(fresh->_roundPositionSlots[l]->gameObject()->activeSelf(), l == c.layout)
                << c.own << "v" << c.enemy;
        // For three against one this is 4: cards 0 to 3 carry an image and the rest, up to
        // MaxOrderUi, stay blank.
        const int filled = c.layout < 0 ? 0 : c.own + c.enemy;
        for (int i = 0; i < RoundManager::MaxOrderUi; ++i)
            EXPECT_EQ(fresh->_roundMovementMonsterCards[i]->ImageFilled(), i < filled);
    }
}

TEST_F(TimebarTest, CardsSortByPositionAndTiesKeepTheirCardOrder) {
    bus().Invoke(SetupBattleHudEvent({}, {}, 10, Cards("own", 3), Cards("enemy", 3)));
    struct Case {
        std::vector<float> positions;  // own1..3, enemy1..3
        std::vector<std::string> order;
    };
    // Ascending by position. In the first row the zeros come first as own3, enemy2, enemy3, then
    // own1 at 40, then own2 before enemy1, both at 70. The third row shows that positions past 100
    // are not cut off for sorting: enemy1 at 101 stays ahead of own1 at 120.
    const std::vector<Case> cases = {
        {{40, 70, 0, 70, 0, 0}, {"own3", "enemy2", "enemy3", "own1", "own2", "enemy1"}},
        {{50, 50, 50, 50, 50, 50}, {"own1", "own2", "own3", "enemy1", "enemy2", "enemy3"}},
        {{120, 100, 99, 101, 0, 100}, {"enemy2", "own3", "own2", "enemy3", "enemy1", "own1"}},
    };
    for (const Case& c : cases) {
        // Copies the list but shares the cards, so the positions set here are also those of the
        // bar's own cards.
        auto cards = bar->_roundMovementMonsterCards;
        for (int i = 0; i < 6; ++i)
            cards[i]->SetMovedDistancePoints(c.positions[i]);
        EXPECT_EQ(Ids(OrderChangeTimebar::SortByPosition(cards)), c.order);
        EXPECT_EQ(Ids(bar->_roundMovementMonsterCards)[0], "own1") << "the list keeps its order";
    }
}

TEST_F(TimebarTest, ARoundStartMovesReseatsMarksAndGreysTheCards) {
    bus().Invoke(SetupBattleHudEvent({}, {}, 10, Cards("own", 2), Cards("enemy", 2)));
    ASSERT_EQ(bar->Positions().size(), 4u);
    EXPECT_EQ(CardOf("enemy2")->_levelText->text(), "4");
    EXPECT_EQ(CardOf("own1")->_cardBackground->color(), CardOf("own1")->_playerColor);
    EXPECT_EQ(CardOf("enemy1")->_cardBackground->color(), CardOf("enemy1")->_enemyColor);

    bus().Invoke(
        Timeline({{"own1", 40, 10}, {"own2", 70, -1}, {"enemy1", 70, 10}, {"enemy2", 120, 10}}));
    EXPECT_FALSE(bar->_firstRoundFrame->activeSelf() && bar->_firstRoundFrame->parent() != nullptr)
        << "the marker is detached during the pass";
    // Long enough for the cards to finish moving; seats and positions are checked only after that.
    StepSeconds(1.3);
    // Lowest position first: 40, 70, 70, 120. The tie at 70 keeps own2 ahead of enemy1, and the
    // last seat belongs to the monster furthest along.
    const std::vector<std::string> order = {"own1", "own2", "enemy1", "enemy2"};
    for (std::size_t k = 0; k < order.size(); ++k) {
        auto card = CardOf(order[k]);
        // Both the parent and the place are checked, because a card could hang under the right
        // seat and still be drawn away from it.
        EXPECT_EQ(card->gameObject()->parent(), bar->Positions()[k].get()) << order[k];
        EXPECT_NEAR(card->gameObject()->transform().position().x,
                    bar->Positions()[k]->transform().position().x, 1e-3f);
    }
    EXPECT_EQ(CardOf("own1")->_progressBarSlider->value(), 40.0f);
    // At 120 the slider drops to zero and the separate filled bar shows instead, whereas own1 at
    // 40 shows its plain value.
    EXPECT_EQ(CardOf("enemy2")->_progressBarSlider->value(), 0.0f) << "past the end";
    EXPECT_TRUE(CardOf("enemy2")->_filledBar->activeSelf());
    EXPECT_FALSE(CardOf("own1")->_filledBar->activeSelf());
    // The marker hangs on the card in the last seat, here enemy2 at 120.
    EXPECT_EQ(bar->_firstRoundFrame->parent(), CardOf("enemy2")->FirstRoundHolder().get());
    EXPECT_TRUE(bar->_firstRoundFrame->activeSelf());

    // The dead monster's card is grey from now on and still moves.
    auto dead = CardOf("own2");
    // Follows from the speed of -1 in the timeline, not from the position of 70.
    EXPECT_TRUE(dead->IsDead());
    EXPECT_FALSE(CardOf("own1")->IsDead());
    bus().Invoke(
        Timeline({{"own1", 90, 10}, {"own2", 10, -1}, {"enemy1", 80, 10}, {"enemy2", 20, 10}}));
    StepSeconds(1.3);
    // The new order is own2 at 10, enemy2 at 20, enemy1 at 80, own1 at 90. The dead card takes the
    // first seat like a living one would, and the marker passes to own1.
    EXPECT_EQ(dead->gameObject()->parent(), bar->Positions()[0].get());
    EXPECT_EQ(dead->_cardBackground->color(), dead->_playerBackgroundDeadColor);
    EXPECT_EQ(dead->_monsterPhotoImage->color(), dead->_monsterDeadColor);
    EXPECT_EQ(bar->_firstRoundFrame->parent(), CardOf("own1")->FirstRoundHolder().get());
}

// ---- plates and rounds ----

class SignedIn : public testing::IdleAuthenticationService {
public:
    // The same object is handed out on each fetch, so a test can change the names after the plates
    // were set up.
    std::shared_ptr<gameserver::Account> account = std::make_shared<gameserver::Account>();
    std::shared_ptr<gameserver::Account> FetchApiAccount() const override { return account; }
};

class PlatesTest : public testing::WorldTest {
protected:
    // Both services are registered before the plates are set up, and auth already exists because
    // member initializers run before this body.
    PlatesTest() {
        locator().Register<IAuthenticationService>(auth);
        locator().Register<IMatchmakingService>(
            std::make_shared<testing::IdleMatchmakingService>());
        auto object = engine::GameObject::Create("Hud");
        plates = object->AddComponent<UserBattleHudManager>();
        // Loops over the addresses of the two fields, so both plates are built and stored the same
        // way. The name label starts as "editor", which later reveals a plate that nobody wrote
        // to.
        for (auto* plate : {&plates->_userHud, &plates->_enemyUserHud}) {
            auto each = engine::GameObject::Create("Plate", object.get());
            *plate = each->AddComponent<UserBattleHud>();
            (*plate)->_usernameText = scene_parts::AddLabel(*each, "Name", "editor");
            (*plate)->_userRank = scene_parts::AddLabel(*each, "Rank");
        }
        plates->Setup();
    }
    static UserBattleInfo Side(const std::string& nickname, const std::string& rank = "Gold") {
        UserBattleInfo info;
        info.Nickname = nickname;
        info.Rank = rank;
        return info;
    }

    std::shared_ptr<SignedIn> auth = std::make_shared<SignedIn>();
    std::shared_ptr<UserBattleHudManager> plates;
};

TEST_F(PlatesTest, PlatesAreAssignedByComparingTheNicknameWithTheLocalName) {
    struct Case {
        const char* name;
        std::string displayName, username, self, enemy;
        std::string localPlate, enemyPlate;
    };
    // The local name is the display name, or the user name if that is empty, and the comparison is
    // exact. A matching side goes to the local plate, the other to the enemy plate. With "ann"
    // against "Ann" neither side matches, so the local plate keeps "editor" and the enemy plate
    // ends with Bob. In the last row the second side matches, and the plates swap.
    const std::vector<Case> cases = {
        {"display name", "Ann", "ann_u", "Ann", "Bob", "Ann", "Bob"},
        {"no display name: the user name", "", "ann_u", "ann_u", "Bob", "ann_u", "Bob"},
        {"letter case differs", "Ann", "ann_u", "ann", "Bob", "editor", "Bob"},
        {"no self nickname", "Ann", "ann_u", "", "Bob", "editor", "Bob"},
        {"the enemy shares the name", "Ann", "", "Zed", "Ann", "Ann", "Zed"},
    };
    for (const Case& c : cases) {
        // Reset per row; otherwise a name left by the previous row could pass for a fresh one.
        plates->_userHud->_usernameText->SetText("editor");
        plates->_enemyUserHud->_usernameText->SetText("editor");
        auth->account->User.DisplayName = c.displayName;
        auth->account->User.Username = c.username;
        bus().Invoke(SetupBattleHudEvent(Side(c.self), Side(c.enemy, "<b>Silver</b>"), 10, {}, {}));
        EXPECT_EQ(plates->_userHud->_usernameText->text(), c.localPlate) << c.name;
        EXPECT_EQ(plates->_enemyUserHud->_usernameText->text(), c.enemyPlate) << c.name;
    }
    // After the last row the second side sits on the local plate, so its rank is the one shown
    // there. The plain text leaves out the bold tags.
    EXPECT_EQ(plates->_userHud->_userRank->PlainText(), "Silver");
}

TEST_F(PlatesTest, WithoutTheMatchmakingServiceThePlatesKeepTheirContent) {
    locator().Register<IMatchmakingService>(nullptr);
    // The plates were set up with the service present, so they are taken down and set up again to
    // meet its absence.
    plates->Dispose();
    plates->Setup();
    auth->account->User.DisplayName = "Ann";
    bus().Invoke(SetupBattleHudEvent(Side("Ann"), Side("Bob"), 10, {}, {}));
    EXPECT_EQ(plates->_userHud->_usernameText->text(), "editor");
    EXPECT_EQ(plates->_enemyUserHud->_usernameText->text(), "editor");
}

TEST_F(PlatesTest, RoundsWonCountTheRoundAndMatchResults) {
    auto object = engine::GameObject::Create("RoundsWon");
    auto rounds = object->AddComponent<RoundsWonController>();
    rounds->_roundCountPlayerText = scene_parts::AddLabel(*object, "Player", "x");
    rounds->_roundCountEnemyText = scene_parts::AddLabel(*object, "Enemy", "x");
    auto marker = engine::GameObject::Create("Marker", object.get());
    auto toggle = marker->AddComponent<ui::Toggle>();
    // Switched on beforehand, so that the set-up has something to clear.
    toggle->SetIsOn(true);
    rounds->_roundWonToggles.push_back(marker->AddComponent<RoundWonToggle>());
    rounds->Setup();
    EXPECT_EQ(rounds->_roundCountPlayerText->text(), "0");
    EXPECT_FALSE(toggle->isOn()) << "markers start unplayed";

    auto newRound = [](bool won) {
        NewRoundMessage message;
        message.IsWinner = won;
        return NewRoundMessageReceivedEvent(message);
    };
    bus().Invoke(newRound(true));
    bus().Invoke(newRound(false));
    // Ending the match also decides its last round: one win before plus this one makes 2 for the
    // player, while the enemy keeps 1.
    EndMatchMessage end;
    end.IsWinner = true;
    bus().Invoke(EndMatchMessageReceivedEvent(end));
    EXPECT_EQ(rounds->_roundCountPlayerText->text(), "2");
    EXPECT_EQ(rounds->_roundCountEnemyText->text(), "1");
    bus().Invoke(ForceEndMatchEvent{});
    EXPECT_EQ(rounds->EnemyRounds(), 1) << "the match's last round is counted once";
    // The results so far changed the counts; the marker still reads as unplayed.
    EXPECT_EQ(rounds->_roundWonToggles[0]->RoundResult(), RoundResultState::Unplayed);
    // Disposed here so that the events below reach the second controller alone.
    rounds->Dispose();

    // A quit gives the round to the opponent; the server's end that follows adds nothing.
    auto quitObject = engine::GameObject::Create("QuitRounds");
    auto quit = quitObject->AddComponent<RoundsWonController>();
    // No labels or markers are attached this time, so the counting must also work without them.
    quit->Setup();
    bus().Invoke(ForceEndMatchEvent{});
    // A lost match would normally add an enemy round; the total staying at 1 shows that the forced
    // end already closed the count.
    end.IsWinner = false;
    bus().Invoke(EndMatchMessageReceivedEvent(end));
    EXPECT_EQ(quit->EnemyRounds(), 1);
    EXPECT_EQ(quit->PlayerRounds(), 0);
    quit->Dispose();
}

}  // namespace
}  // namespace gorvane
