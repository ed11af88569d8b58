// The monster generator through the front end: home's Generate Monster button opens it on the
// guest's free-to-play monsters (the starter monster), the right arrow reaches the new slot, a
// generation there spends the guest's free slot and the new monster shows in the generator and
// in the my-monsters roster. The slot panel buys slots with credits and, when the wallet is
// short, the purchase is refused with the server's message. The sample collector's roster of
// 250 monsters pages in the picker.
#include <gtest/gtest.h>

#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "tests/app/Monsters/MonsterJobSupport.h"

namespace gorvane {
namespace {

// Each test boots its own front end and signs in before it touches the wallet, because the wallet
// helpers find the account through the session's user id. The guest tests each pass their own
// device name, so one test's guest does not start with the wallet or the monsters of another.
class GeneratorJobTest : public testing::MonsterJobTest {
protected:
    // The main job's steps for a new guest up to home with its trainer name chosen.
    static std::string NewGuestToHome(const std::string& name, const std::string& device) {
        // Keeps the main job's script up to the click on the battle arena button, so the run ends
        // on home. If that click were not in the script, find would return npos and substr would
        // keep the whole job.
        std::string job = testing::MainJobScriptForNewGuest(name, device);
        return job.substr(0, job.find("click HomeScreen/Buttons/BattleArenaButton"));
    }
    void SetWallet(const std::string& wallet) {
        // Needs a signed-in player: without a session UserId() is empty and names no account.
        DefaultEmbeddedServer()->SetWallet(UserId(), wallet);
    }
    // The wallet comes back as its raw JSON text, so the tests compare it character for character,
    // key order included.
    std::string Wallet() { return DefaultEmbeddedServer()->FindAccount(UserId())->Wallet; }
    std::string OpenGenerator() {
        // Expects home to be showing. The intro dialogue is skipped before the state is printed,
        // so the returned text describes the generator screen itself.
        return Run(
            "click HomeScreen/Buttons/GenerateMonsterButton\nwait-screen MonsterGenerator\n"
            "wait-overlay gone\nwait 10\nclick IntroDialogueScreen/Panel/SkipButton\nwait 5\n"
            "state\n");
    }
};

TEST_F(GeneratorJobTest, AGeneratedMonsterShowsInTheGeneratorAndInTheRoster) {
    frontEnd.Boot();
    std::string out = Run(NewGuestToHome("Maker", "generator-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // One free slot is enough for exactly one generation. It is written after the sign-in and
    // before the generator opens.
    SetWallet(R"({"monsterSlot":1})");
    // Taken before the generation, while the starter is the guest's current monster, so that its
    // nickname can be compared with what the generator shows first.
    const MonsterDbo starter =
        services::GetService<IMonsterPersistence>()->GetCurrentIndexMonsterDbo();

    out = OpenGenerator();
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Section/Slot: label text=\"SLOT: 1\"")) << out;
    EXPECT_TRUE(
        Has(out, "MonsterGeneratorScreen/Info/Name: label text=\"" + starter.Nickname.Str() + "\""))
        << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Info/Rolls: label text=\"0 ROLLS AVAILABLE\""))
        << out;

    // The starter fills slot 1, so one step to the right lands on slot 2, which is empty but
    // covered by the free slot in the wallet.
    out = Run("click MonsterGeneratorScreen/RightArrow\nwait 2\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Section/Slot: label text=\"SLOT: 2\"")) << out;
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Section/UnlockText: label text=\"Click on the "
                    "generate button to generate a new monster!\""))
        << out;
    // A slot without a monster still prints its name label, with empty text. The check after the
    // generation relies on this.
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Info/Name: label text=\"\"")) << out;

    // The wait of a second leaves time for the generation to be answered and the screen to be
    // refreshed before the state is printed.
    out = Run("click MonsterGeneratorScreen/Info/GenerateButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Section/Slot: label text=\"SLOT: 2\"")) << out;
    // The path is searched without its text, so the label must be missing from the output whatever
    // it might say.
    EXPECT_FALSE(Has(out, "MonsterGeneratorScreen/Section/UnlockText")) << out;
    // The new monster's name is not known in advance, so the check is only that the label no
    // longer holds the empty text seen before.
    EXPECT_FALSE(Has(out, "MonsterGeneratorScreen/Info/Name: label text=\"\"")) << out;
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Info/GenerateButton: button text=\"Generate\" "
                    "interactable=false"))
        << "the generation spent the only free slot\n"
        << out;
    // One slot less one generation leaves 0, and the key stays in the wallet with that value.
    EXPECT_EQ(Wallet(), R"({"monsterSlot":0})");

    // The new slot now asks for more slots.
    out = Run("click MonsterGeneratorScreen/RightArrow\nwait 2\nstate\n");
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/Section/Slot: label text=\"SLOT: 3\"")) << out;
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Section/UnlockText: label text=\"You need to buy "
                    "more Monster Slots\""))
        << out;
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Info/GenerateButton: button text=\"Generate\" "
                    "interactable=false"))
        << "a locked slot cannot be generated into\n"
        << out;

    out =
        Run("click MonsterGeneratorScreen/TopBar/HomeButton\nwait-screen HomeScene\n"
            "wait-overlay gone\nclick HomeScreen/Buttons/MyMonsterButton\nwait-screen MyMonsters\n"
            "wait-overlay gone\nwait 30\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_FALSE(Has(out, "== scene MonsterGenerator ==")) << out;
    // Cards are numbered from 0: the starter and the generated monster fill Card0 and Card1, so
    // there must be no Card2.
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Cards/Card1: toggle")) << out;
    EXPECT_FALSE(Has(out, "MyMonsterScreen/Picker/Cards/Card2: toggle")) << out;
    // The client's own roster must agree with the cards without a new sign-in: one starter plus
    // one generated monster.
    const auto& roster = services::GetService<IMonsterPersistence>()->MonsterDboDictionary();
    EXPECT_EQ(roster.size(), 2u);
}

TEST_F(GeneratorJobTest, TheSlotPanelBuysSlotsAndIsRefusedWhenTheWalletIsShort) {
    frontEnd.Boot();
    std::string out = Run(NewGuestToHome("Buyer", "slot-buyer-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Credits only and no slot entry: the guest can pay for slots but cannot generate before
    // buying one.
    SetWallet(R"({"credits":300})");

    out = OpenGenerator();
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_FALSE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Total:")) << out;
    // The popup opens at an amount of 1, so one click on Increase makes it 2, and at 100 credits a
    // slot the total reads 200.
    out =
        Run("click MonsterGeneratorScreen/RightArrow\nwait 2\n"
            "click MonsterGeneratorScreen/BuySlotButton\nwait 2\n"
            "click MonsterGeneratorScreen/BuySlotPopup/Increase\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Name: label text=\"Monster Slot\""))
        << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Amount: label text=\"2\"")) << out;
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Total: label text=\"TOTAL: 200\""))
        << out;

    out = Run("click MonsterGeneratorScreen/BuySlotPopup/ConfirmButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The Total line stands for the popup being open. It was missing before the purchase and must
    // be gone again after it.
    EXPECT_FALSE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Total:")) << out;
    // 300 credits less 2 slots at 100 each leaves 100, and the slot entry is added with the 2
    // bought.
    EXPECT_EQ(Wallet(), R"({"credits":100,"monsterSlot":2})");
    // The new slot follows the purchase: it can be generated into now.
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Section/UnlockText: label text=\"Click on the "
                    "generate button to generate a new monster!\""))
        << out;
    EXPECT_TRUE(Has(out,
                    "MonsterGeneratorScreen/Info/GenerateButton: button text=\"Generate\" "
                    "interactable=true"))
        << out;

    // Opened again at one slot; two more cost more than the 100 credits left.
    out =
        Run("click MonsterGeneratorScreen/BuySlotButton\nwait 2\nstate\n"
            "click MonsterGeneratorScreen/BuySlotPopup/Increase\n"
            "click MonsterGeneratorScreen/BuySlotPopup/ConfirmButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The output holds two states. This total comes from the first, printed before Increase, when
    // the amount is 1 again. Confirming happens at 2 slots, which cost 200 against the 100 credits
    // left.
    EXPECT_TRUE(Has(out, "MonsterGeneratorScreen/BuySlotPopup/Total: label text=\"TOTAL: 100\""))
        << out;
    EXPECT_TRUE(Has(out, "ErrorPopover/Panel/Message: label text=\"Not enough credits.\"")) << out;
    // A refused purchase takes nothing: neither the credits nor the slots differ from the wallet
    // after the first purchase.
    EXPECT_EQ(Wallet(), R"({"credits":100,"monsterSlot":2})");
}

TEST_F(GeneratorJobTest, TheSampleCollectorsRosterPagesInThePicker) {
    frontEnd.Boot();
    std::string signIn = testing::kSamplePlayerSignInScript;
    const std::string email = "player@example.com";
    // Signs in with the same script under another account. If the script no longer held the first
    // address, find would return npos and replace would throw std::out_of_range.
    signIn.replace(signIn.find(email), email.size(), "collector@example.com");
    std::string out = Run(signIn);
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    out =
        Run("click HomeScreen/Buttons/MyMonsterButton\nwait-screen MyMonsters\n"
            "wait-overlay gone\nwait 10\nclick IntroDialogueScreen/Panel/SkipButton\nwait 3s\n"
            "click MyMonsterScreen/Picker/Pages/Right\nwait 3s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // A page holds 20 cards, so 250 monsters need 12.5 pages, rounded up to 13. One click to the
    // right shows the second.
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Pages/Page: label text=\"2/13\"")) << out;
    // Card19 is the twentieth card, so the second page is full.
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Cards/Card19: toggle")) << out;
    // The roster holds all the monsters at once; paging only limits the cards shown.
    EXPECT_EQ(services::GetService<IMonsterPersistence>()->MonsterDboDictionary().size(), 250u);
}

}  // namespace
}  // namespace gorvane
