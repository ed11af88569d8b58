// The prize wheel: its angle arithmetic, the wheel built and spun against the server's answer,
// the daily ticket countdown on the virtual clock, and the screen's spin cycle and ticket window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Rpc/WheelRpcs.h"
#include "Backend/Systems/Roulette/RouletteSystem.h"
#include "UI/Credits/OfferCard.h"
#include "UI/PrizeWheel/PrizeWheelScene.h"
#include "UI/PrizeWheel/Roulette.h"
#include "UI/PrizeWheel/RouletteScreen.h"
#include "tests/UI/PrizeWheel/PrizeWheelFixture.h"

namespace gorvane::testing {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Each row fixes the whole chain from slice count to stop range. The piece angle is 360 divided by
// the count in whole degrees, so 7 slices give 51 and not 51.43. The padded half is three quarters
// of the half piece (25.5 becomes 19.125), which keeps a stop clear of the dividers.
TEST(RouletteAngles, SlicesStopRangesAndTargetAngles) {
    struct Case {
        int slices;
        float piece, half, padded;
        int index;
        float left, right;
    };
    // A range is index * piece plus and minus the padded half. For index 3 of 8 the centre is 135,
    // giving 118.125 to 151.875. Index 4 of 4 is centred on 360, so its right edge of 393.75 comes
    // back as 33.75 and ends up below the left edge.
    for (const Case& c : {
             Case{8, 45, 22.5f, 16.875f, 3, 118.125f, 151.875f},
             Case{8, 45, 22.5f, 16.875f, 0, -16.875f, 16.875f},
             Case{7, 51, 25.5f, 19.125f, 6, 286.875f, 325.125f},
             Case{4, 90, 45, 33.75f, 3, 236.25f, 303.75f},
             Case{1, 360, 180, 135, 0, -135, 135},
             Case{3, 120, 60, 45, 2, 195, 285},
             // A slice past a full turn wraps, keeping the sign.
             Case{4, 90, 45, 33.75f, 4, 326.25f, 33.75f},
         }) {
        SCOPED_TRACE(std::to_string(c.slices) + " slices, index " + std::to_string(c.index));
        const auto angles = Roulette::AnglesFor(c.slices);
        // A count that can't be divided yields an empty result, so the angles may be read only
        // after this check.
        ASSERT_TRUE(angles);
        EXPECT_FLOAT_EQ(angles->pieceAngle, c.piece);
        EXPECT_FLOAT_EQ(angles->halfPieceAngle, c.half);
        EXPECT_FLOAT_EQ(angles->halfPieceAngleWithPaddings, c.padded);
        const auto range = Roulette::StopRangeFor(*angles, c.index);
        EXPECT_FLOAT_EQ(range.left, c.left);
        EXPECT_FLOAT_EQ(range.right, c.right);
    }
    // The target is the stop angle minus 360 for each unit of duration times speed: 5 * 2 makes
    // ten full turns, or 3600 degrees. Subtracting whole turns leaves the resting place where the
    // stop angle put it.
    EXPECT_FLOAT_EQ(Roulette::TargetAngle(130, 5, 2), 130 - 3600);
    EXPECT_FLOAT_EQ(Roulette::TargetAngle(-10, 1, 1), -370);
    // Without slices nothing is divided.
    EXPECT_FALSE(Roulette::AnglesFor(0));
    EXPECT_FALSE(Roulette::AnglesFor(-2));
}

// The half sector is cut to whole degrees: 8 slices have 22.5 and turn 22, 7 slices turn 25. A
// count of zero or less turns nothing instead of dividing.
TEST(RouletteAngles, TheBackgroundTurnsHalfASectorInWholeDegrees) {
    for (const auto& [slices, turn] :
         std::vector<std::pair<int, int>>{{8, 22}, {7, 25}, {4, 45}, {1, 180}, {0, 0}, {-1, 0}})
        EXPECT_EQ(RouletteBackground::SectorTurn(slices), turn) << slices;
}

// Seconds are dropped, not rounded, so 23:59:59 still reads 23H59M. Hours don't wrap at a full
// day, and neither number is padded with a zero.
TEST(RouletteAngles, TheCountdownShowsWholeHoursAndTheMinutesWithin) {
    for (const auto& [left, text] : std::vector<std::pair<seconds, std::string>>{
             {hours(5) + minutes(7) + seconds(30), "5H7M"},
             {seconds(30), "0H0M"},
             {hours(23) + minutes(59) + seconds(59), "23H59M"},
             {hours(24), "24H0M"},
             {seconds(0), "0H0M"}})
        EXPECT_EQ(RouletteTimer::FormatTimeLeft(left), text);
}

// Assembles a wheel by hand, without the screen around it, so that the tests can choose the slice
// count and read the exact angles. Tests call Build first, which runs Setup, and then Spin, which
// only starts a spin: the test has to step the engine to finish it.
class RouletteWheelTest : public PrizeWheelTest {
protected:
    RouletteWheelTest() {
        SignIn();
        // Setup waits for the daily ticket before it builds, so an answer must be in place before
        // any test calls Build.
        Script(rpcs::DailyTicket.IdText(), R"({"success": true, "response": "1"})");
        auto object = engine::GameObject::Create("Wheel");
        wheel = object->AddComponent<Roulette>();
        wheel->rouletteBackground = engine::GameObject::Create("Background", object.get())
                                        ->AddComponent<RouletteBackground>();
        wheel->spinningRoulette = engine::GameObject::Create("Spinner", object.get());
        // Pieces and dividers both hang below the spinner, so turning that one object carries them
        // all. The background is a sibling of the spinner and is not carried along.
        wheel->pieceParent = engine::GameObject::Create("Pieces", wheel->spinningRoulette.get());
        wheel->lineParent = engine::GameObject::Create("Lines", wheel->spinningRoulette.get());
        // The template callback gives each created piece its view and label, which is where Setup
        // writes the slice's description.
        wheel->pieceTemplate = {"Piece", [](engine::GameObject& piece) {
                                    auto view = piece.AddComponent<RoulettePiece>();
                                    view->textDescription = piece.AddComponent<ui::Label>();
                                }};
        wheel->lineTemplate = {"Line", [](engine::GameObject&) {}};
        // Two seconds at speed 1 come to two full turns, which is the 720 in the expected target
        // angles.
        wheel->spinDuration = 2;
        wheel->rotateSpeed = 1;
        // Taking the middle of the range in place of a random angle makes the stop predictable:
        // slice 3 of 8 has the range 118.125 to 151.875 and stops at exactly 135.
        wheel->randomRange = [](float low, float high) { return (low + high) / 2; };
    }

    // Fills the wheel with numbered prizes and runs Setup to its end. The old data is cleared
    // first, so a test may build again with another count, including 0.
    void Build(int slices) {
        wheel->roulettePieceData.clear();
        for (int i = 0; i < slices; ++i) {
            RoulettePieceData piece;
            piece.description = "Prize " + std::to_string(i);
            // Slice 1 gets no chance, to show how Setup treats a zero; the other slices have 10.
            piece.chance = i == 1 ? 0 : 10;
            wheel->roulettePieceData.push_back(piece);
        }
        Run(wheel->Setup());
    }

    // Spins against the server answer `answer`; gives the slices handed back and the failures.
    struct Spun {
        std::vector<int> slices;
        std::vector<std::string> failures;
    };
    // Scripts the answer before the spin asks for it. The result is shared with both callbacks,
    // since they run later, while the test steps the engine, and must still have somewhere to
    // write.
    std::shared_ptr<Spun> Spin(const std::string& answer) {
        Script(rpcs::WheelOfFortune.IdText(), answer);
        auto spun = std::make_shared<Spun>();
        wheel->Spin([spun](const RoulettePieceData& slice) { spun->slices.push_back(slice.index); },
                    [spun](const std::string& message) { spun->failures.push_back(message); });
        return spun;
    }

    std::shared_ptr<Roulette> wheel;
};

TEST_F(RouletteWheelTest, SetupBuildsOneTurnedPieceAndDividerPerSliceAfterTheDailyTicket) {
    Build(8);
    ASSERT_TRUE(wheel->IsBuilt());
    ASSERT_EQ(wheel->Pieces().size(), 8u);
    ASSERT_EQ(wheel->Lines().size(), 8u);
    // Pieces are turned by minus index * 45, so piece 3 stands at -135. Its divider lies a further
    // half piece on, at -157.5, on the border with the next slice.
    EXPECT_FLOAT_EQ(wheel->Pieces()[3]->transform().localEulerAngles.z, -135);
    EXPECT_FLOAT_EQ(wheel->Lines()[3]->transform().localEulerAngles.z, -157.5f);
    EXPECT_EQ(wheel->Pieces()[3]->GetComponent<RoulettePiece>()->textDescription->text(),
              "Prize 3");
    EXPECT_EQ(wheel->rouletteBackground->Slices(), 8);
    // A chance of 0 counts as 1.
    EXPECT_EQ(wheel->roulettePieceData[1].chance, 1);
    // The weight is the running sum of the chances after the zero was raised: 10 + 1 + 10 = 21.
    EXPECT_EQ(wheel->roulettePieceData[2].weight, 21);
    EXPECT_EQ(wheel->roulettePieceData[7].index, 7);
}

TEST_F(RouletteWheelTest, ASpinTurnsFullTurnsToTheServersSliceThenHandsItOver) {
    Build(8);
    auto spun = Spin(R"({"success": true, "response": "3"})");
    // The wheel turns only once the server's answer has arrived, so the test waits for that before
    // reading the target.
    ASSERT_TRUE(SettleUntil([&] { return wheel->IsSpinning(); }));
    // 135 is the centre of slice 3, and 720 is 360 * 2 seconds * speed 1.
    EXPECT_FLOAT_EQ(wheel->TargetAngleOfSpin(), 135 - 720);
    // A second spin while it turns does nothing.
    auto second = Spin(R"({"success": true, "response": "5"})");
    // Just past the spin's two seconds, so the wheel has come to rest and handed over its slice.
    StepSeconds(2.1);
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(spun->slices, std::vector<int>{3});
    // The ignored spin gets no slice, neither its own 5 nor the 3 of the spin under way.
    EXPECT_TRUE(second->slices.empty());
    // The angle is kept as it was reached, at -585, and is not brought back into 0 to 360.
    EXPECT_FLOAT_EQ(wheel->spinningRoulette->transform().localEulerAngles.z, 135 - 720);
}

// The rows cover an index equal to the count, a negative one, a word, a fraction, a refusal, and a
// wheel without slices, where even 0 is out of range. Each must report one failure, hand over no
// slice and leave the wheel at rest.
TEST_F(RouletteWheelTest, AnAnswerThatIsNoSliceOfTheWheelIsRefusedWithAMessage) {
    for (const auto& [slices, answer] :
         std::vector<std::pair<int, std::string>>{{4, R"({"success": true, "response": "4"})"},
                                                  {4, R"({"success": true, "response": "-1"})"},
                                                  {4, R"({"success": true, "response": "two"})"},
                                                  {4, R"({"success": true, "response": "1.5"})"},
                                                  {4, R"({"success": false})"},
                                                  {0, R"({"success": true, "response": "0"})"}}) {
        SCOPED_TRACE(answer + " on " + std::to_string(slices));
        Build(slices);
        // Cleared after the build, so that the error found below can only come from this row's
        // spin.
        logs.Clear();
        auto spun = Spin(answer);
        Settle(30);
        EXPECT_FALSE(wheel->IsSpinning());
        EXPECT_TRUE(spun->slices.empty());
        ASSERT_EQ(spun->failures.size(), 1u);
        // The text given to the failure callback is also logged as an error.
        EXPECT_TRUE(logs.Contains(log::Level::Error, spun->failures.front()));
    }
    // A failed request fails the same way, and the wheel spins again afterwards.
    Build(4);
    // An empty answer makes the call itself fail. The Spin helper takes only a string, so this
    // spin is written out by hand.
    Script(rpcs::WheelOfFortune.IdText(), std::nullopt);
    auto refused = std::make_shared<Spun>();
    wheel->Spin([refused](const RoulettePieceData& s) { refused->slices.push_back(s.index); },
                [refused](const std::string& m) { refused->failures.push_back(m); });
    Settle(30);
    EXPECT_EQ(refused->failures.size(), 1u);
    EXPECT_TRUE(refused->slices.empty());
    // This would hand over nothing if the failed spin had left the wheel marked as busy.
    auto again = Spin(R"({"success": true, "response": "2"})");
    Settle(10);
    StepSeconds(2.1);
    EXPECT_EQ(again->slices, std::vector<int>{2});
}

// Holds a countdown with its label but leaves Setup to the test, because the clock has to be set
// first. The list `daily` gathers the daily ticket requests, so its size tells how often the
// server was asked.
class RouletteTimerTest : public PrizeWheelTest {
protected:
    RouletteTimerTest() {
        SignIn();
        daily = Script(rpcs::DailyTicket.IdText(), R"({"success": true, "response": "1"})");
        engine().BeginBuild(engine().scenes().activeScene());
        auto object = engine::GameObject::Create("Timer");
        timer = object->AddComponent<RouletteTimer>();
        timer->_nextExecutionTimeText =
            engine::GameObject::Create("TimeLeft", object.get())->AddComponent<ui::Label>();
        engine().EndBuild();
    }
    std::string Label() const { return timer->_nextExecutionTimeText->text(); }

    std::shared_ptr<std::vector<std::string>> daily;
    std::shared_ptr<RouletteTimer> timer;
};

TEST_F(RouletteTimerTest, AtMidnightTheDailyTicketIsAskedForOnceAndTheCountdownReArms) {
    const auto day = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14};
    // The virtual clock reads its start time plus the real time since startup. Taking off what has
    // already elapsed makes it read exactly 23:59:30 now, however long the fixture took.
    engine().SetStartUtc(day + hours(23) + minutes(59) + seconds(30) -
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::duration<double>(engine().time().realtimeSinceStartup)));
    timer->Setup();
    // The 30 seconds left are less than a minute, so both numbers are zero.
    EXPECT_EQ(Label(), "0H0M");
    EXPECT_EQ(timer->NextExecutionDate(), day + std::chrono::days(1));
    // The checks run every 60 s of real time: the first comes 30 s after midnight.
    for (int second = 0; second < 59; ++second) {
        Step(1, 1.0f);
        // Waiting on every step gives a request sent too early the time to arrive, so that the
        // empty list below means something.
        server->WaitForDelivery();
    }
    EXPECT_TRUE(daily->empty());
    EXPECT_EQ(Label(), "0H0M");
    Settle(1);
    // This second reaches the 60 s mark and with it the first check, at about 00:00:30.
    Step(1, 1.0f);
    Settle(5);
    EXPECT_EQ(daily->size(), 1u);
    // From 00:00:30 to the next midnight there are 23:59:30, shown without the seconds.
    EXPECT_EQ(Label(), "23H59M");
    EXPECT_EQ(timer->NextExecutionDate(), day + std::chrono::days(2));
    // Two more checks run, at about 00:01:30 and 00:02:30. They lower the label to 23H57M but
    // don't ask for a second ticket, since the next date is now a day ahead.
    for (int second = 0; second < 120; ++second)
        Step(1, 1.0f);
    Settle(5);
    EXPECT_EQ(daily->size(), 1u);
    EXPECT_EQ(Label(), "23H57M");
}

// Runs the whole screen against the test server's own prizes, offers and wallet. Corner messages
// and spin button updates are recorded as they are sent, so a test can also show that none came.
class RouletteScreenTest : public PrizeWheelTest {
protected:
    RouletteScreenTest() {
        SignIn();
        // Added against slice order, and with different quantities, so that the tests can see the
        // sorting and tell from the credits which prize was paid.
        AddPrize("gold", 2, "Gold", Json::array({{{"coin", 6}, {"quantity", 5}}}));
        AddPrize("gem", 1, "Gem", Json::array({{{"coin", 6}, {"quantity", 7}}}));
        // The arguments are id, price in credits and tickets. The higher id goes in first, so the
        // window has to sort the offers itself.
        AddOffer(4, 900, 10);
        AddOffer(2, 500, 3);
        listeners.Add<CornerPopoverEvent>(
            [this](const CornerPopoverEvent& e) { corners.push_back(e.Message.Str()); });
        listeners.Add<UpdateSpinButtonEvent>(
            [this](const UpdateSpinButtonEvent& e) { spinEvents.push_back(e.Tickets); });
    }
    // The callbacks write to vectors that are destroyed before the listener set, so they are
    // detached here, while those vectors still exist.
    ~RouletteScreenTest() override { listeners.RemoveAll(); }

    // Builds the scene, finds the screen among its roots and runs Setup, then lets the requests
    // settle. Wallet and scripted answers must be set before this call, because opening already
    // asks for the daily ticket.
    void OpenScreen() {
        RouletteSceneData data;
        data.spinDuration = 1;
        data.rotateSpeed = 1;
        engine().BeginBuild(engine().scenes().activeScene());
        BuildRouletteScene(*engine().scenes().activeScene(), data);
        engine().EndBuild();
        for (const auto& root : engine().scenes().activeScene()->GetRootGameObjects())
            if (auto found = root->GetComponent<RouletteScreen>())
                screen = found;
        ASSERT_TRUE(screen);
        screen->Setup();
        Settle(30);
    }
    // Invokes the handler directly, with no pointer event in between.
    void ClickSpin() { screen->_buttonSpin->_button->onClick.Invoke(); }
    bool SpinEnabled() const { return screen->_buttonSpin->_button->interactable(); }
    std::string SpinText() const { return screen->_buttonSpin->_text->text(); }
    std::string Available() const { return screen->_availableSpin->PlainText(); }

    // The ticket window's cards and what each stands for.
    const std::vector<std::shared_ptr<SelectionHandler>>& Cards() const {
        return screen->_buyWindow->_selectionManager->AllCards();
    }
    // Only for cards of the ticket window: the component is dereferenced without a check.
    static const OfferCard& Offer(const std::shared_ptr<SelectionHandler>& card) {
        return *card->GetComponent<OfferCard>();
    }
    // Delivers the click to the card alone. The window's own click handler doesn't run, so tests
    // call that one themselves.
    static void Tap(const std::shared_ptr<SelectionHandler>& card) {
        ui::PointerEventData tap;
        tap.pointerPress = card->gameObject()->ptr();
        card->OnPointerClick(tap);
    }
    // The manager's choice and the card's highlight have to agree; either one alone doesn't count
    // as selected.
    bool IsSelected(const std::shared_ptr<SelectionHandler>& card) const {
        return screen->_buyWindow->_selectionManager->SelectedCard() == card && card->Highlighted();
    }

    services::ListenerSet listeners;
    std::vector<std::string> corners;
    std::vector<int> spinEvents;
    std::shared_ptr<RouletteScreen> screen;
};

TEST_F(RouletteScreenTest, TheWheelShowsThePrizesBySliceAndTheDailyTicketThenSpinsToThePrize) {
    SetWallet({{"casinoTicket", 0}, {"credits", 0}});
    OpenScreen();
    const auto& pieces = screen->_roulette->roulettePieceData;
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].description, "Gem");
    EXPECT_EQ(pieces[1].description, "Gold");
    EXPECT_EQ(pieces[1].icon, screen->_sprites[1]);
    // The daily ticket came with the wheel.
    EXPECT_EQ(Wallet()["casinoTicket"], 1);

    // Uses up the one daily ticket. The count already reads 0 while the wheel turns, and the
    // button stays off until it stops.
    ClickSpin();
    Settle(10);
    EXPECT_FALSE(SpinEnabled());
    EXPECT_EQ(Available(), "0 spins available");
    EXPECT_TRUE(screen->_goodLuck->activeSelf());
    // The spin lasts 1 s here, so this passes its end.
    StepSeconds(1.2);
    Settle(10);
    EXPECT_TRUE(SpinEnabled());
    EXPECT_TRUE(screen->_rewardContainer->activeSelf());
    EXPECT_FALSE(screen->_goodLuck->activeSelf());
    EXPECT_FALSE(screen->_idleImage->activeSelf());
    // The server picks the prize, so either one may come up. The name on display decides which
    // amount the wallet must hold.
    const std::string prize = screen->_display->text();
    EXPECT_EQ(Wallet()["credits"], prize == "Gem" ? 7 : 5) << prize;
    EXPECT_EQ(SpinText(), "Buy Spins");
}

TEST_F(RouletteScreenTest, AFailedSpinTurnsTheButtonBackOnAndReadsTheTicketsAgain) {
    SetWallet({{"casinoTicket", 3}});
    OpenScreen();
    // The 3 tickets in the wallet plus the daily one.
    EXPECT_EQ(Available(), "4 spins available");
    for (const auto& answer : std::vector<std::optional<std::string>>{
             std::nullopt, R"({"success": false, "response": "Not enough tickets."})"}) {
        Script(rpcs::WheelOfFortune.IdText(), answer);
        // Changed on the server only. Showing 2 and not the earlier 4 proves that the failure made
        // the screen read the wallet again.
        SetWallet({{"casinoTicket", 2}});
        ClickSpin();
        Settle(30);
        EXPECT_TRUE(SpinEnabled());
        EXPECT_EQ(Available(), "2 spins available");
        EXPECT_EQ(SpinText(), "Spin");
        EXPECT_FALSE(screen->_roulette->IsSpinning());
    }
}

TEST_F(RouletteScreenTest, WithoutTicketsTheWindowSellsThemForCredits) {
    // Refusing the daily ticket keeps the count at 0, so the button sells spins instead of turning
    // the wheel.
    Script(rpcs::DailyTicket.IdText(), R"({"success": false, "response": "later"})");
    // One credit short of the 900 offer, but enough for the 500 one.
    SetWallet({{"casinoTicket", 0}, {"credits", 899}});
    OpenScreen();
    EXPECT_EQ(SpinText(), "Buy Spins");
    auto& window = *screen->_buyWindow;
    EXPECT_FALSE(window.IsShown());
    ClickSpin();
    Settle(10);
    EXPECT_TRUE(SpinEnabled());
    ASSERT_TRUE(window.IsShown());
    // Offers by id: the lowest gets the small picture.
    const auto& cards = Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(Offer(cards[0]).OfferObj.Id, 2);
    EXPECT_EQ(Offer(cards[0])._icon->sprite(), window._smallSprite);
    EXPECT_EQ(Offer(cards[1])._icon->sprite(), window._bigSprite);
    EXPECT_EQ(Offer(cards[1])._amount->text(), "10");
    EXPECT_EQ(Offer(cards[1])._price->text(), "900");
    // Buying stays off until a card is selected.
    EXPECT_FALSE(window._buyButton->_button->interactable());

    // Keeps a list of the purchase requests. It must stay empty, as the window compares price and
    // credits before it asks the server.
    auto bought = Script(rpcs::BuyWheelTickets.IdText(), R"({"success": true, "response": "3"})");
    Tap(cards[1]);
    EXPECT_TRUE(window._buyButton->_button->interactable());
    window._buyButton->_button->onClick.Invoke();
    Settle(10);
    EXPECT_EQ(corners, std::vector<std::string>{RouletteBuyWindow::NotEnoughCredits});
    EXPECT_TRUE(bought->empty());
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(IsSelected(cards[1]));

    // Puts the server's real wheel calls back in place of the scripted answer, so the next
    // purchase moves credits and tickets: 899 - 500 = 399, and 3 tickets.
    WheelRpcs::Install(*server);
    Tap(cards[0]);
    EXPECT_FALSE(IsSelected(cards[1]));
    window._buyButton->_button->onClick.Invoke();
    Settle(20);
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(IsSelected(cards[0]));
    EXPECT_EQ(Wallet()["credits"], 399);
    EXPECT_EQ(spinEvents, std::vector<int>{3});
    EXPECT_EQ(Available(), "3 spins available");
    EXPECT_EQ(SpinText(), "Spin");
}

TEST_F(RouletteScreenTest, APurchaseTheServerRefusesClosesTheWindowAFailedOneKeepsIt) {
    SetWallet({{"casinoTicket", 0}, {"credits", 5000}});
    OpenScreen();
    auto& window = *screen->_buyWindow;
    struct Case {
        std::optional<std::string> answer;  // none: the call fails
        bool closes;
    };
    for (const Case& c : {Case{std::nullopt, false},
                          Case{R"({"success": false, "response": "Sold out."})", true}}) {
        SCOPED_TRACE(c.answer.value_or("(failure)"));
        // Opened directly, because the daily ticket would make a click on the button spin the
        // wheel.
        window.Show();
        Settle(10);
        auto bought = Script(rpcs::BuyWheelTickets.IdText(), c.answer);
        // The first card costs 500 of the 5000 credits, so the purchase passes the window's own
        // check and reaches the server.
        const auto card = Cards()[0];
        Tap(card);
        window._buyButton->_button->onClick.Invoke();
        Settle(20);
        EXPECT_EQ(bought->size(), 1u);
        EXPECT_EQ(window.IsShown(), !c.closes);
        // The selection goes with the window: a failed call keeps both, so the player can press
        // again, while a refusal clears both.
        EXPECT_EQ(IsSelected(card), !c.closes);
    }
    // The refused purchase still read the wallet again: the server's balances show.
    EXPECT_EQ(spinEvents, std::vector<int>{Wallet()["casinoTicket"].get<int>()});
    // Neither outcome shows a corner message; that one belongs to the missing credits.
    EXPECT_TRUE(corners.empty());
}

TEST_F(RouletteScreenTest, ATapOnTheWindowOutsideTheCardsDeselectsThemAndTurnsBuyingOff) {
    OpenScreen();
    auto& window = *screen->_buyWindow;
    window.Show();
    Settle(5);
    const auto card = Cards()[1];
    // Pressing nothing or the window itself drops the selection, while pressing the card keeps it.
    for (const auto& [pressed, keeps] :
         std::vector<std::pair<std::shared_ptr<engine::GameObject>, bool>>{
             {nullptr, false},
             {window.gameObject()->ptr(), false},
             {card->gameObject()->ptr(), true}}) {
        // Selects the card anew, since the row before may have dropped it and turned buying off.
        Tap(card);
        ASSERT_TRUE(window._buyButton->_button->interactable());
        ui::PointerEventData tap;
        tap.pointerPress = pressed;
        window.OnPointerClick(tap);
        EXPECT_EQ(IsSelected(card), keeps);
        // Buying goes off in all three rows, even where the card stays selected.
        EXPECT_FALSE(window._buyButton->_button->interactable());
    }
}

}  // namespace
}  // namespace gorvane::testing
