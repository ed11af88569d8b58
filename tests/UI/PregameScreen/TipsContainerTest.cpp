// The tip panel: the enabled tips of the catalogue, a random first one, and the next-tip button.
#include <gtest/gtest.h>

#include "Platform/Services/ServiceLocator.h"
#include "UI/PregameScreen/TipsContainer.h"
#include "tests/UI/PregameScreen/PregameTestSupport.h"

namespace gorvane {
namespace {

class TipsContainerTest : public testing::WorldTest {
protected:
    // The panel is assembled by hand from a title, a description and a button, without a scene.
    // Setup() is left to the tests, because they fill or remove the catalogue first.
    TipsContainerTest() {
        auto object = engine::GameObject::Create("TipsContainer");
        tips = object->AddComponent<TipsContainer>();
        tips->_tipTitle =
            engine::GameObject::Create("Title", object.get())->AddComponent<ui::Label>();
        // A marker text: finding it later proves that the panel has not written a title.
        tips->_tipTitle->SetText("editor title");
        tips->_tipDescription =
            engine::GameObject::Create("Description", object.get())->AddComponent<ui::Label>();
        tips->_nextTipButton =
            engine::GameObject::Create("Next", object.get())->AddComponent<ui::Button>();
        locator().Register<IGlobalDatabaseService>(catalogue);
    }

    std::shared_ptr<TipsContainer> tips;
    std::shared_ptr<testing::PregameCatalogue> catalogue =
        std::make_shared<testing::PregameCatalogue>();
};

TEST_F(TipsContainerTest, WithoutEnabledTipsThePanelKeepsItsTexts) {
    struct Case {
        bool service;
        std::vector<bool> enabled;  // one tip per entry
        bool logged;
    };
    // The cases are no service, a service whose tip table is null, and a table with two disabled
    // tips. The first two log the error; the third does not, because tips were found and just none
    // is enabled.
    for (const Case& c :
         {Case{false, {}, true}, Case{true, {}, true}, Case{true, {false, false}, false}}) {
        // An entry from the previous case would otherwise satisfy the check for the log message.
        logs.Clear();
        if (!c.service)
            locator().Clear<IGlobalDatabaseService>();
        for (std::size_t i = 0; i < c.enabled.size(); ++i)
            catalogue->AddTip("t" + std::to_string(i), "Tip", c.enabled[i]);
        tips->Setup();
        EXPECT_EQ(tips->_tipTitle->text(), "editor title");
        EXPECT_EQ(
            logs.Contains(log::Level::Error, "TipsContainer Setup Tips not found in the database"),
            c.logged);
        // With no tip to show, a press must neither fail nor change the title.
        tips->_nextTipButton->Press();
        EXPECT_EQ(tips->_tipTitle->text(), "editor title") << "the button does nothing";
        // Restores the service for the next case and drops the table, so that the next AddTip()
        // starts a new one.
        locator().Register<IGlobalDatabaseService>(catalogue);
        catalogue->tips.reset();
    }
}

TEST_F(TipsContainerTest, TheNextTipButtonStepsThroughTheEnabledTipsAndWrapsAround) {
    catalogue->AddTip("a", "First", true);
    // A disabled tip between enabled ones: it must be left out of the list, so the indices run
    // over First, Second and Third as 0, 1 and 2.
    catalogue->AddTip("b", "Hidden", false);
    catalogue->AddTip("c", "Second", true);
    catalogue->AddTip("d", "Third", true);
    tips->Setup();
    ASSERT_EQ(tips->Tips().size(), 3u);
    const std::vector<std::string> order{"First", "Second", "Third"};
    // The first tip is random, so the test accepts any valid index and derives the expected texts
    // from it.
    const int start = tips->CurrentTipIndex();
    ASSERT_GE(start, 0);
    ASSERT_LT(start, 3);
    EXPECT_EQ(tips->_tipTitle->text(), order[start]);
    EXPECT_EQ(tips->_tipDescription->text(), order[start] + " described");

    // Walks to the last tip from any start: two presses from 0, one from 1, none from 2. The wrap
    // from index 2 to 0 is then tested the same way on each run.
    while (tips->CurrentTipIndex() != 2)
        tips->_nextTipButton->Press();
    EXPECT_EQ(tips->_tipTitle->text(), "Third");
    tips->_nextTipButton->Press();
    EXPECT_EQ(tips->_tipTitle->text(), "First") << "the third is followed by the first";

    // The shared pointer keeps the component readable after Destroy(), so the test can check that
    // the panel took its listener off the button.
    engine::GameObject::Destroy(tips->gameObject());
    EXPECT_EQ(tips->_nextTipButton->onClick.ListenerCount(), 0u);
}

}  // namespace
}  // namespace gorvane
