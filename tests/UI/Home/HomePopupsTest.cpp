// The trainer-name popup and the change-log popup, opened over a screen as home and the inbox
// open them.
#include <gtest/gtest.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Home/ChangeDisplayNameScreen.h"
#include "UI/Home/ChangeLogsScreen.h"
#include "tests/UI/Home/HomeTestSupport.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;

// Opens the popups through the screen manager and works them by element path with the headless
// driver. Rename and change-log results come from the recording database and the event bus, so a
// test decides when an answer arrives and can look at the popup before and after it.
class HomePopupsTest : public testing::HomeTest {
protected:
    HomePopupsTest() {
        engine().scenes().Register(HomeScenes::ChangeDisplayName, BuildChangeDisplayNameScene);
        engine().scenes().Register(HomeScenes::ChangeLogs, BuildChangeLogsScene);
        // Notes whether the popup was still in the history when the refresh event came, which
        // turns the order of refreshing and closing into a string to compare.
        listeners.Add<RefreshUserAccount>([this](const RefreshUserAccount&) {
            events.push_back(HistoryHas(HomeScenes::ChangeDisplayName) ? "refresh while open"
                                                                       : "refresh after close");
        });
    }

    // Opens a scene and returns its screen as S. The cast gives null if another screen type was
    // opened, so tests check the result before using it. The extra step gives the popup a frame
    // before it is examined.
    template <class S>
    std::shared_ptr<S> OpenPopup(const char* scene, bool doubleScene) {
        const ScreenSpec screenSpec{MakeScreenData(scene), true, false};
        auto opening =
            manager->OpenScreenAsync(screenSpec, false, LoadingType::Default, doubleScene);
        auto popup = std::dynamic_pointer_cast<S>(Await(opening));
        Step();
        return popup;
    }
    bool HistoryHas(const std::string& scene) const {
        for (const auto& entry : manager->History())
            if (entry.Spec.Data->SceneName() == scene)
                return true;
        return false;
    }
    std::shared_ptr<ChangeDisplayNameScreen> NamePopup() {
        return OpenPopup<ChangeDisplayNameScreen>(HomeScenes::ChangeDisplayName, true);
    }
    // The driver has no clock of its own; this callback lets it advance the test's world by the
    // time it asks for.
    ui::HeadlessDriver driver{[this](float dt) { world().Frame(dt); }};
};

TEST_F(HomePopupsTest, TheNameFieldTakesSixteenUtf16UnitsAndShowsTheNameTags) {
    ItemStackDbo tags;
    tags.TargetId = "nameTag";
    tags.Quantity = 2;
    // Stored before the popup opens, because the count is read while it opens.
    userDatabase->stacks->insert_or_assign("nameTag", tags);
    auto popup = NamePopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->_nameTagsAvailableText->text(), "Name tags Available: 2");
    EXPECT_EQ(popup->_displayNameInputField->characterLimit(), 16);

    // Typed text is cut at 16 units: a character outside the basic plane counts two.
    const std::string clef = "\xF0\x9D\x84\x9E";
    // 15 letters plus 2 units make 17, one too many. The whole character is dropped, since keeping
    // 16 units would leave half of a surrogate pair.
    ASSERT_TRUE(driver.Type("ChangeDisplayNameScreen/NameInput", "abcdefghijklmno" + clef).ok);
    EXPECT_EQ(popup->_displayNameInputField->text(), "abcdefghijklmno");
    // 14 letters plus 2 units make exactly 16, so the character fits and is later sent unchanged.
    ASSERT_TRUE(driver.Type("ChangeDisplayNameScreen/NameInput", "abcdefghijklmn" + clef).ok);
    EXPECT_EQ(popup->_displayNameInputField->text(), "abcdefghijklmn" + clef);
    ASSERT_TRUE(driver.Click("ChangeDisplayNameScreen/ConfirmButton").ok);
    EXPECT_EQ(userDatabase->renames, std::vector<std::string>{"abcdefghijklmn" + clef});

    // A longer name handed to the confirm step directly is refused without a request.
    popup->ChangeUserDisplayName(std::string(15, 'a') + clef).Forget();
    // 15 + 2 = 17: the message counts UTF-16 units, not visible characters. No frame runs before
    // the check, so the refusal comes before any wait.
    EXPECT_EQ(popup->_responseText->text(),
              "This Trainer name has 17 Characters, The Limit is 16 Characters");
    EXPECT_EQ(userDatabase->renames.size(), 1u);
}

TEST_F(HomePopupsTest, NoStackOrAFailedReadOfTheNameTags) {
    auto popup = NamePopup();
    EXPECT_EQ(popup->_nameTagsAvailableText->text(), "Name tags Available: 0");
    // The first popup is closed and given two frames to leave, so the next call opens a fresh one
    // that reads the tags again.
    manager->CloseAllScreens();
    Step(2);
    // A failed read must look different from having no stack: it leaves the text alone instead of
    // claiming 0 tags.
    userDatabase->stacksFail = true;
    popup = NamePopup();
    EXPECT_EQ(popup->_nameTagsAvailableText->text(), "") << "the scene's text stays";
}

TEST_F(HomePopupsTest,
       ARefusalKeepsThePopupOpenWithTheServersReasonAndASuccessRefreshesThenCloses) {
    auto popup = NamePopup();
    ASSERT_TRUE(driver.Click("ChangeDisplayNameScreen/ConfirmButton").ok);
    // The request is recorded while its answer stays open in renameAnswers, so the test chooses
    // the reply.
    ASSERT_EQ(userDatabase->renames, std::vector<std::string>{""}) << "an empty name is sent too";
    UserResponse refused;
    refused.response = "This name <b>cannot</b> be used.";
    userDatabase->renameAnswers.back().TrySetResult(refused);
    Step();
    EXPECT_TRUE(HistoryHas(HomeScenes::ChangeDisplayName));
    // The tags survive in the plain text, so the server's sentence is shown literally and not read
    // as markup.
    EXPECT_EQ(popup->_responseText->PlainText(), "This name <b>cannot</b> be used.")
        << "shown as written";

    ASSERT_TRUE(driver.Type("ChangeDisplayNameScreen/NameInput", " Ash ").ok);
    ASSERT_TRUE(driver.Click("ChangeDisplayNameScreen/ConfirmButton").ok);
    // The blanks around the name are kept; the popup leaves any trimming to the server.
    EXPECT_EQ(userDatabase->renames.back(), " Ash ") << "sent as typed";
    UserResponse accepted;
    accepted.success = true;
    userDatabase->renameAnswers.back().TrySetResult(accepted);
    Step(2);
    // One entry for two requests: the refusal raised no refresh, and the success raised its own
    // before the popup closed.
    EXPECT_EQ(events, std::vector<std::string>{"refresh while open"});
    EXPECT_FALSE(HistoryHas(HomeScenes::ChangeDisplayName));
}

TEST_F(HomePopupsTest, EachChangeLogPopupShowsOnlyTheChangeLogsRaisedWhileItIsOpen) {
    auto first = OpenPopup<ChangeLogsScreen>(HomeScenes::ChangeLogs, false);
    ASSERT_TRUE(first);
    auto log = std::make_shared<ChangeLogDbo>();
    log->Version = "1.2";
    log->Content = "# Fixes\n- **Faster** loads\n<script>x</script>";
    bus().Invoke(ChangeLogEvent{log});
    EXPECT_EQ(first->_version->PlainText(), "version 1.2");
    // The heading and bold marks disappear and "- " turns into a bullet, which the escape bytes
    // spell in UTF-8. The line with the tag has no marker of its own, so it joins the list item
    // after a space.
    EXPECT_EQ(first->_markdownRenderer->PlainText(),
              "Fixes\n\xE2\x80\xA2 Faster loads <script>x</script>")
        << "the tag is text of the item it continues";

    ASSERT_TRUE(driver.Click("ChangeLogsScreen/CloseButton").ok);
    Step(2);
    EXPECT_FALSE(HistoryHas(HomeScenes::ChangeLogs));

    auto second = OpenPopup<ChangeLogsScreen>(HomeScenes::ChangeLogs, false);
    auto empty = std::make_shared<ChangeLogDbo>();
    // Content is left unset, so the version is shown above an empty body.
    empty->Version = "1.3";
    bus().Invoke(ChangeLogEvent{empty});
    EXPECT_EQ(second->_version->PlainText(), "version 1.3");
    EXPECT_EQ(second->_markdownRenderer->PlainText(), "");
    // `first` still holds the closed popup, so its label can be read. Had it kept listening, it
    // would now show 1.3.
    EXPECT_EQ(first->_version->PlainText(), "version 1.2") << "the closed popup heard nothing";
}

}  // namespace
}  // namespace gorvane
