/*
 * Checks the small value types that describe screens: when two specs or two activations count as
 * equal, when each counts as valid, and what text the analytics enums turn into. The validity
 * tests keep their shared pointers while destroying what those point to, so a plain null check
 * would not pass them.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "core/UI/ScreenSpec.h"
#include "core/UI/ScreensRecorded.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class ScreenDescriptorsTest : public testing::WorldTest {};

TEST_F(ScreenDescriptorsTest, SpecEqualityNeedsTheSameAssetAndBothFlags) {
    auto home = std::make_shared<ScreenData>();
    auto store = std::make_shared<ScreenData>();
    const ScreenSpec base{home, true, false};
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(base, (ScreenSpec{home, true, false}));
    // Each check from here changes one field of {home, true, false}, so a failure points to the
    // field that Equals ignored.
    EXPECT_FALSE(base.Equals({store, true, false}));
    EXPECT_FALSE(base.Equals({home, false, false}));
    EXPECT_FALSE(base.Equals({home, true, true}));
}

TEST_F(ScreenDescriptorsTest, SpecIsValidOnlyWithALiveDataAsset) {
    auto data = std::make_shared<ScreenData>();
    EXPECT_TRUE((ScreenSpec{data}).IsValid());
    EXPECT_FALSE(ScreenSpec{}.IsValid());
    // The local pointer stays non-null after this call, so IsValid has to notice the destroyed
    // state itself.
    data->Destroy();
    EXPECT_FALSE((ScreenSpec{data}).IsValid());
}

// Minimal screen that can be attached to a GameObject; its operations do nothing, and all four
// event accessors return the same _event, so a handler added through one is shared by the others.
class Screenless : public engine::Component, public IUIScreen {
public:
    ScreenEvent& OnOpen() override { return _event; }
    ScreenEvent& OnReturn() override { return _event; }
    ScreenEvent& OnClose() override { return _event; }
    ScreenEvent& OnCloseSelf() override { return _event; }
    std::shared_ptr<engine::Scene> Scene() const override { return nullptr; }
    bool UseBackKeyToReturn() const override { return false; }
    void SetUseBackKeyToReturn(bool) override {}
    void Setup() override {}
    void Tick(float) override {}
    void Dispose() override {}
    void SetVisibility(VisibilityState) override {}
    void Open() override {}
    void Return() override {}
    void Close() override {}
    void CloseSelf() override {}
    void FinishLoading() override {}

private:
    ScreenEvent _event;
};

TEST_F(ScreenDescriptorsTest, ActivationsCompareScreenAndSpecAndTurnInvalidWithTheirObject) {
    auto object = engine::GameObject::Create("Screen");
    std::shared_ptr<IUIScreen> screen = object->AddComponent<Screenless>();
    auto data = std::make_shared<ScreenData>();
    const ScreenActivation entry{screen, {data, false, false}};
    EXPECT_EQ(entry, (ScreenActivation{screen, {data, false, false}}));
    EXPECT_FALSE(entry.Equals({screen, {data, false, true}})) << "same screen, unequal specs";
    EXPECT_FALSE(entry.Equals({nullptr, {data, false, false}}));
    EXPECT_TRUE(entry.IsValid());
    EXPECT_FALSE(ScreenActivation{}.IsValid());
    // The screen pointer still holds the component here, so validity must follow the owning
    // object's lifetime.
    engine::GameObject::Destroy(object);
    EXPECT_FALSE(entry.IsValid()) << "a screen whose object is gone counts as absent";
}

TEST_F(ScreenDescriptorsTest, AnalyticsNamesAreTheMemberNames) {
    EXPECT_EQ(ToString(ScreensRecorded::battle_lobby), "battle_lobby");
    EXPECT_EQ(ToString(ScreensRecorded::store), "store");
    EXPECT_EQ(ToString(ReasonsToEnded::click_button), "click_button");
    // A value without a matching name falls back to its decimal digits, so 42 gives "42".
    EXPECT_EQ(ToString(static_cast<ScreensRecorded>(42)), "42");
}

}  // namespace
}  // namespace gorvane
