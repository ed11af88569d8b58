// A computer match on the embedded server, played through the headless front end: the test
// does what the lobby will do (asks for a computer match, joins it and opens the battle screen
// behind the Battle overlay), then clicks an ability and a target, sees the server's outputs
// arrive and the next turn's buttons enabled by cost, and quits through the confirmation to
// the result screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "Platform/Text/Format.h"
#include "Rendering/CameraVFX.h"
#include "Server/DefaultEmbeddedServer.h"
#include "UI/Battle/Hud/MonsterBattleHud.h"
#include "UI/Battle/PlayerBattleHudManager.h"
#include "app/FrontEnd.h"
#include "app/ScreenDataFiles.h"
#include "core/UI/IUIService.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class BattleFrontEndTest : public testing::WorldTest {
protected:
    BattleFrontEndTest() { frontEnd.Boot(); }
    ~BattleFrontEndTest() override {
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
    }

    ::testing::AssertionResult Run(const std::string& line) {
        const ui::HeadlessResult result = frontEnd.ExecuteLine(line);
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << line << ": " << result.output;
    }
    std::string State() { return frontEnd.ExecuteLine("state").output; }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Whether the state shows the button at `path` taking clicks.
    bool Interactable(const std::string& path) {
        const std::string state = State();
        const auto at = state.find(path + ": button");
        if (at == std::string::npos)
            return false;
        const auto line = state.substr(at, state.find('\n', at) - at);
        return Has(line, "interactable=true");
    }
    // The record of the player's monster whose turn it is.
    static MonsterDbo ActingRecord() {
        auto battle = services::GetService<IBattleService>();
        auto scene = engine::Engine::Current()->scenes().GetSceneByName("Battle");
        auto* root = scene ? scene->FindRoot("BattleScreen") : nullptr;
        auto panel = root ? root->GetComponentInChildren<PlayerBattleHudManager>() : nullptr;
        if (!battle || !panel)
            return {};
        const auto monsters = battle->BattleMonsters();
        if (monsters.SelfMonstersDbo)
            for (const auto& dbo : *monsters.SelfMonstersDbo)
                if (dbo.NftId == panel->CurrentMonsterAction())
                    return dbo;
        return {};
    }
    std::string Problems() const {
        std::string all;
        for (const auto& e : logs.Entries())
            if (e.level >= log::Level::Warning)
                all += e.message + "\n";
        return all;
    }
    bool WaitFor(const std::function<bool()>& condition, int seconds = 30) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (condition())
                return true;
            frontEnd.ExecuteLine("wait 0.1s");
        }
        return condition();
    }

    // The sample player of the embedded world, who owns a team, signed in up to the Home button.
    void LogIn() {
        ASSERT_TRUE(Run("wait-screen Authentication"));
        ASSERT_TRUE(Run("wait-overlay gone"));
        // The sample player of the embedded world, who owns a team.
        ASSERT_TRUE(Run("click AuthenticationScreen/BottomArea/LoginButton"));
        ASSERT_TRUE(Run("type AuthenticationScreen/LoginContainer/EmailInput player@example.com"));
        ASSERT_TRUE(Run("type AuthenticationScreen/LoginContainer/PasswordInput sample-password"));
        ASSERT_TRUE(Run("click AuthenticationScreen/LoginContainer/ConfirmLoginButton"));
        ASSERT_TRUE(Run("wait 1s"));
        ASSERT_TRUE(Run("click AuthenticationScreen/ConsentPopup/ContinueButton"));
        ASSERT_TRUE(Run("wait-screen Pregame"));
        ASSERT_TRUE(WaitFor([&] {
            return Has(State(), "HomeButton: button text=\"Home\" interactable=true");
        })) << State();
    }
    static std::optional<std::string> LabelText(const std::string& state, const std::string& path) {
        return testing::LabelText(state, path);
    }
    // Every living monster's display shows its health; a fallen one's is hidden.
    ::testing::AssertionResult HealthNumbersShown(const std::string& state) {
        auto battle = services::GetService<IBattleService>();
        if (!battle || battle->Monsters().empty())
            return ::testing::AssertionFailure() << "no battle monsters";
        for (const auto& [id, monster] : battle->Monsters()) {
            const auto shown =
                LabelText(state, "BattleScreen/MonsterHuds/Hud_" + id + "/HealthText");
            const float health = monster->CurrentHealth();
            if (health <= 0
                    ? shown.has_value()
                    : shown != text::Format(MonsterBattleHud::StatsNormalTextFormat, health))
                return ::testing::AssertionFailure()
                       << id << " health " << health << " shows " << shown.value_or("nothing");
        }
        return ::testing::AssertionSuccess();
    }

    // What the lobby will do: a computer match, joined, the battle screen behind the overlay.
    void StartComputerMatch() {
        listeners.Add<MatchmakingMatchEvent>([](const MatchmakingMatchEvent& e) {
            if (auto matchmaking = services::GetService<IMatchmakingService>())
                matchmaking->JoinMatchAsync(e.MatchId.Str(), false).Forget();
        });
        listeners.Add<AfterJoinMatchEvent>([](const AfterJoinMatchEvent&) {
            if (auto ui = services::GetService<IUIService>())
                ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Battle"), false, false}, true,
                                    LoadingType::Battle)
                    .Forget();
        });
        listeners.Add<ActionOutputMessageReceivedEvent>(
            [this](const ActionOutputMessageReceivedEvent&) { ++outputs; });
        listeners.Add<ForceEndMatchEvent>([this](const ForceEndMatchEvent&) { ++forcedEnds; });
        listeners.Add<EndMatchMessageReceivedEvent>(
            [this](const EndMatchMessageReceivedEvent&) { ended = true; });
        auto matchmaking = services::GetService<IMatchmakingService>();
        ASSERT_TRUE(matchmaking);
        matchmaking->CreateMatchWithNpcRpc(true).Forget();
    }

    // The sample player signed in, a computer match started, and the player's first turn up.
    void StartAndWaitForTheFirstTurn() {
        LogIn();
        ASSERT_FALSE(HasFatalFailure());
        StartComputerMatch();
        ASSERT_TRUE(Run("wait-screen Battle"));
        ASSERT_TRUE(WaitFor([&] { return Interactable(kBar + "AttackGroup/Attack"); }, 60))
            << State() << Problems();
    }
    // The result screen has come and lists the match's one round, once.
    void ExpectTheResultOfOneRound(const std::string& result) {
        EXPECT_TRUE(Has(result, "Rounds/Round0/Label: label text=\"Round 1\"")) << result;
        EXPECT_FALSE(Has(result, "Rounds/Round1/")) << result;
        EXPECT_EQ(frontEnd.failures(), 0);
    }
    const std::string kBar = "BattleScreen/Hud/CommandBar/";

    // Each ability button of the acting monster takes clicks exactly when its points reach the
    // cost shown on it.
    void ExpectAbilitiesFollowTheirCosts(const std::string& bar) {
        const MonsterDbo actor = ActingRecord();
        ASSERT_FALSE(actor.NftId.IsNullOrEmpty());
        const std::string state = State();
        for (int i = 0; i < 4; ++i) {
            const std::string path = bar + "Abilities/Ability" + std::to_string(i);
            const auto at = state.find(path + ": button text=\"");
            ASSERT_NE(at, std::string::npos) << state;
            const std::string cost = state.substr(at + path.size() + 14, 1);
            if (cost == "\"")
                continue;  // no ability in that slot
            EXPECT_EQ(Interactable(path), std::stof(cost) <= actor.CurrentAbilityPoints)
                << path << " cost " << cost << " points " << actor.CurrentAbilityPoints;
        }
    }

    // The acting monster's first affordable ability on the opponent's first monster, or a pass
    // when none is affordable.
    void PlayOneAction(const std::string& bar) {
        for (int i = 0; i < 4; ++i) {
            const std::string ability = bar + "Abilities/Ability" + std::to_string(i);
            if (!Interactable(ability))
                continue;
            ASSERT_TRUE(Run("hover " + ability));
            ASSERT_TRUE(Run("click " + ability));
            ASSERT_TRUE(Run("click BattleScreen/Targets/Target_npc-1"));
            return;
        }
        ASSERT_TRUE(Run("click " + bar + "PassTurn"));
    }

    const std::string commandBar = "BattleScreen/Hud/CommandBar/";
    app::FrontEnd frontEnd{world()};
    services::ListenerSet listeners;
    int outputs = 0;
    int forcedEnds = 0;
    bool ended = false;
};

TEST_F(BattleFrontEndTest, ATurnIsPlayedByClickingAnAbilityAndATargetAndQuittingIsConfirmed) {
    StartAndWaitForTheFirstTurn();
    ASSERT_FALSE(HasFatalFailure());
    const std::string& bar = kBar;
    // Whatever monster acts first (the turn order depends on the match's seed), its ability
    // buttons are on exactly where its points reach the cost.
    ExpectAbilitiesFollowTheirCosts(bar);

    // An affordable ability, then an opponent's monster: the turn's one action.
    PlayOneAction(bar);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Interactable(bar + "AttackGroup/Attack")) << "everything is off after the send";
    ASSERT_TRUE(WaitFor([&] { return outputs > 0; })) << Problems();

    // The player's next turn: the buttons are on again where the points reach the cost.
    ASSERT_TRUE(WaitFor([&] { return Interactable(bar + "AttackGroup/Attack"); }, 60))
        << State() << Problems();
    ExpectAbilitiesFollowTheirCosts(bar);

    // Quitting asks first; the confirmed quit ends the match.
    ASSERT_TRUE(Run("click BattleScreen/Hud/QuitButton"));
    ASSERT_TRUE(Run("wait 0.5s"));
    EXPECT_TRUE(Has(State(), "label text=\"QUIT BATTLE\"")) << State();
    EXPECT_EQ(forcedEnds, 0);
    ASSERT_TRUE(Run("click ConfirmationPopover/Panel/YesButton"));
    ASSERT_TRUE(WaitFor([&] { return forcedEnds == 1 && ended; })) << Problems();
    // Until the result screen shows, nothing of the battle takes a click, the quit and the
    // server's end count one round for the opponent, and a second quit sends nothing.
    const std::string over = State();
    for (const char* path : {"BattleScreen/Hud/CommandBar/AttackGroup/Attack",
                             "BattleScreen/Hud/CommandBar/PassTurn", "BattleScreen/Hud/QuitButton"})
        EXPECT_FALSE(Interactable(path)) << path << "\n" << over;
    EXPECT_EQ(LabelText(over, "BattleScreen/Hud/RoundsWon/Enemy"), "1") << over;
    EXPECT_EQ(LabelText(over, "BattleScreen/Hud/RoundsWon/Player"), "0") << over;
    services::GetService<IMatchService>()->QuitMatch().Forget();
    ASSERT_TRUE(Run("wait 0.2s"));
    EXPECT_EQ(forcedEnds, 1) << "the match is given up once";
    // The result screen follows: a quit is a defeat, in one round.
    ASSERT_TRUE(Run("wait-screen BattleResult 10s"));
    const std::string result = State();
    EXPECT_TRUE(Has(result, "BattleResultScreen/Result: label text=\"DEFEATED\"")) << result;
    ExpectTheResultOfOneRound(result);
}

TEST_F(BattleFrontEndTest, AWonOrLostOneRoundMatchEndsOneToNothingWithHealthFallingOnTheWay) {
    StartAndWaitForTheFirstTurn();
    ASSERT_FALSE(HasFatalFailure());
    const std::string& bar = kBar;
    // Every monster starts with full health (unless the computer acted first).
    auto battle = services::GetService<IBattleService>();
    ASSERT_TRUE(battle);
    if (outputs == 0)
        for (const auto& [id, monster] : battle->Monsters())
            EXPECT_EQ(monster->CurrentHealth(), monster->MaxHealth()) << id;

    // The Attack button alone, every turn, until the server ends the match by a knock-out.
    std::string atEnd;
    listeners.Add<EndMatchMessageReceivedEvent>(
        [&](const EndMatchMessageReceivedEvent&) { atEnd = "ended"; });
    for (int turn = 0; turn < 60 && atEnd.empty(); ++turn) {
        if (!WaitFor([&] { return !atEnd.empty() || Interactable(bar + "AttackGroup/Attack"); },
                     60))
            break;
        if (!atEnd.empty())
            break;
        ASSERT_TRUE(Run("click " + bar + "AttackGroup/Attack"));
        // Against several monsters the attack asks for one: the first still standing.
        for (int i = 1; i <= 3 && Interactable(bar + "AttackGroup/Attack"); ++i)
            if (Interactable("BattleScreen/Targets/Target_npc-" + std::to_string(i)))
                ASSERT_TRUE(Run("click BattleScreen/Targets/Target_npc-" + std::to_string(i)));
        ASSERT_TRUE(WaitFor([&] { return !Interactable(bar + "AttackGroup/Attack"); }));
    }
    ASSERT_FALSE(atEnd.empty()) << "no knock-out within 60 turns\n" << State() << Problems();
    bool knockedOut = false;
    for (const auto& [id, monster] : battle->Monsters())
        knockedOut = knockedOut || monster->CurrentHealth() <= 0;
    EXPECT_TRUE(knockedOut);
    const std::string over = State();
    const auto player = LabelText(over, "BattleScreen/Hud/RoundsWon/Player");
    const auto enemy = LabelText(over, "BattleScreen/Hud/RoundsWon/Enemy");
    ASSERT_TRUE(player && enemy) << over;
    EXPECT_EQ(*player + "-" + *enemy, battle->IsWinner().value_or(false) ? "1-0" : "0-1") << over;
    ASSERT_TRUE(Run("wait-screen BattleResult 10s"));
    ExpectTheResultOfOneRound(State());
}

TEST_F(BattleFrontEndTest, TheHudShowsHealthNumbersAndATurnCounterAndClockThatMoveOnAfterATurn) {
    StartAndWaitForTheFirstTurn();
    ASSERT_FALSE(HasFatalFailure());
    const std::string& bar = kBar;
    const std::string turnPath = "BattleScreen/Hud/Timers/TurnCount";
    const std::string clockPath = "BattleScreen/Hud/Timers/Clock";

    const std::string before = State();
    EXPECT_TRUE(HealthNumbersShown(before)) << before;
    const auto turn = LabelText(before, turnPath);
    const auto clock = LabelText(before, clockPath);
    ASSERT_TRUE(turn && clock) << before;
    EXPECT_EQ(turn->rfind("Turn: ", 0), 0u) << *turn;
    ASSERT_EQ(clock->size(), 5u) << *clock;
    EXPECT_EQ((*clock)[2], ':') << *clock;
    EXPECT_NE(before.find("BattleScreen/Hud/Timers/PlayerTurnTimer: slider"), std::string::npos);

    // One turn: an affordable ability on the opponent's first monster.
    PlayOneAction(bar);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor([&] { return outputs > 0; })) << Problems();
    ASSERT_TRUE(WaitFor([&] { return Interactable(bar + "AttackGroup/Attack"); }, 60))
        << State() << Problems();

    const std::string after = State();
    EXPECT_TRUE(HealthNumbersShown(after)) << after;
    EXPECT_NE(LabelText(after, turnPath), turn) << "the turn counter moved on";
    EXPECT_NE(LabelText(after, clockPath), clock) << "the match clock runs";
    EXPECT_EQ(frontEnd.failures(), 0);
}

TEST_F(BattleFrontEndTest, TheArenaDressesTheBattleAndAnItemUseShowsItsEffect) {
    StartAndWaitForTheFirstTurn();
    ASSERT_FALSE(HasFatalFailure());

    // The built scene places the arena with its data asset and the main camera.
    auto scene = engine::Engine::Current()->scenes().GetSceneByName("Battle");
    auto* root = scene ? scene->FindRoot("BattleScreen") : nullptr;
    ASSERT_TRUE(root);
    auto arena = root->GetComponentInChildren<BattleEnvironmentSystem>();
    ASSERT_TRUE(arena);
    ASSERT_TRUE(arena->_settings);
    EXPECT_EQ(arena->_settings->_backgroundReferences.size(), 3u);
    ASSERT_TRUE(arena->_mainCamera);
    EXPECT_TRUE(arena->_spriteRenderer && arena->_spriteRenderer->sprite());
    // Ability effects shake that camera.
    ASSERT_TRUE(CameraVFX::instance());
    EXPECT_EQ(CameraVFX::camera(), arena->_mainCamera);

    // The background, the begin-battle sound and the arena's music.
    const std::string state = State();
    const auto at = state.find("== arena ==\nbackground=BG_Arena_");
    ASSERT_NE(at, std::string::npos) << state;
    const std::string section = state.substr(at);
    EXPECT_TRUE(Has(section, "sound SFX_BeginBattle: played")) << section;
    EXPECT_TRUE(Has(section, " music=MU_Arena_")) << section;
    EXPECT_TRUE(Has(section, "sound MU_Arena_") && Has(section, ": playing")) << section;

    // An item use shows the effect on the user's bone.
    auto effects = services::GetService<IBattleVisualEffectsService>();
    ASSERT_TRUE(effects);
    auto bone = engine::GameObject::Create("UserBone", root);
    tasks::Task<void> play = effects->PlayItemEffectAsync(bone, nullptr, false, nullptr);
    ASSERT_TRUE(WaitFor([&] { return play.IsCompleted(); }, 2));
    EXPECT_FALSE(play.IsFaulted()) << Problems();
    ASSERT_EQ(bone->children().size(), 1u);
    EXPECT_TRUE(bone->children().front()->activeSelf());
    EXPECT_EQ(frontEnd.failures(), 0);
}

// The item equipped in the lobby (the sample player's Chow For Now, 3 uses) is the one the HUD
// offers and the one the server's rules take: used on the player's turn it is accepted,
// applied, and spent once, and the button still offers the uses left on the next turn.
TEST_F(BattleFrontEndTest, AnEquippedItemUsedInBattleIsAcceptedAndSpentOnce) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    auto server = DefaultEmbeddedServer();
    ASSERT_TRUE(server);
    const std::string userId = "5f0c8e9a-3b2d-4c71-9e6a-1d2b3c4d5e6f";
    auto owned = [&] {
        auto stack = server->ReadStorage("ItemStacks", "chowForNow", userId);
        return stack ? nlohmann::json::parse(stack->Value).value("quantity", 0) : 0;
    };
    const int before = owned();
    ASSERT_GT(before, 1);
    int items = 0;
    listeners.Add<ActionOutputMessageReceivedEvent>([&](const ActionOutputMessageReceivedEvent& e) {
        for (const auto& output : e.Message->Actions)
            items += output && output->Type == ActionType::Item;
    });
    StartComputerMatch();
    ASSERT_TRUE(Run("wait-screen Battle"));
    const std::string bar = "BattleScreen/Hud/CommandBar/";
    ASSERT_TRUE(WaitFor([&] { return Interactable(bar + "AttackGroup/Attack"); }, 60))
        << State() << Problems();
    EXPECT_TRUE(Has(State(), bar + "Items/Item0: button text=\"Chow For Now\" interactable=true"))
        << State();
    const MonsterDbo actor = ActingRecord();
    ASSERT_TRUE(Run("click " + bar + "Items/Item0"));
    ASSERT_TRUE(Run("click BattleScreen/Targets/Target_" + actor.NftId.Str()));
    ASSERT_TRUE(WaitFor([&] { return items > 0; })) << State() << Problems();
    EXPECT_EQ(items, 1);
    EXPECT_EQ(owned(), before - 1) << "one use spends one item";
    ASSERT_TRUE(WaitFor([&] { return Interactable(bar + "AttackGroup/Attack"); }, 60))
        << State() << Problems();
    ASSERT_TRUE(WaitFor([&] { return Interactable(bar + "Items/Item0"); }, 5)) << "uses are left\n"
                                                                               << State();
    EXPECT_FALSE(Has(State(), "could not be played")) << State();
    EXPECT_EQ(frontEnd.failures(), 0);
}

}  // namespace
}  // namespace gorvane
