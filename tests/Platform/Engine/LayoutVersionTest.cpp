/*
 * Applies a table of scene edits to one small object tree and checks after each whether
 * LayoutVersion::Current() has moved. The rows share the fixture's objects and run from top to
 * bottom, so what a row expects depends on the state left by the rows above it. A row that repeats
 * the write just made expects no change. Moving, removing or adding a row can therefore turn the
 * answer of later ones.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/LayoutVersion.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::engine {
namespace {

// Does nothing itself, so a version change in its rows comes from adding, switching or destroying
// a component, not from what the component does.
class Probe : public Component {};

class LayoutVersionTest : public testing::WorldTest {
protected:
    LayoutVersionTest() {
        parent = GameObject::Create("Parent");
        child = GameObject::Create("Child", parent.get());
        other = GameObject::Create("Other", parent.get());
        probe = child->AddComponent<Probe>();
    }

public:
    // Public because the table's lambdas reach these through a LayoutVersionTest&. The test body
    // belongs to a class derived from it, which could use protected members only through its own
    // type.
    std::shared_ptr<GameObject> parent, child, other;
    std::shared_ptr<Probe> probe;
};

TEST_F(LayoutVersionTest, CountsTheChangesALayoutReadsAndNothingElse) {
    struct Case {
        const char* write;
        std::function<void(LayoutVersionTest&)> make;
        bool counts;
    };
    const Case cases[] = {
        {"size delta",
         [](LayoutVersionTest& t) {
             t.child->transform().SetSizeDelta({1, 2});
         },
         true},
        {"same size delta",
         [](LayoutVersionTest& t) {
             t.child->transform().SetSizeDelta({1, 2});
         },
         false},
        {"anchor min",
         [](LayoutVersionTest& t) {
             t.child->transform().SetAnchorMin({0, 0});
         },
         true},
        {"anchor max",
         [](LayoutVersionTest& t) {
             t.child->transform().SetAnchorMax({1, 1});
         },
         true},
        {"same anchors",
         [](LayoutVersionTest& t) {
             // Both corners already hold these values from the two rows above, so setting them
             // together changes nothing.
             t.child->transform().SetAnchors({0, 0}, {1, 1});
         },
         false},
        {"pivot",
         [](LayoutVersionTest& t) {
             t.child->transform().SetPivot({0, 1});
         },
         true},
        {"anchored position",
         [](LayoutVersionTest& t) {
             t.child->transform().anchoredPosition = {4, 4};
         },
         false},
        {"local position",
         [](LayoutVersionTest& t) {
             t.child->transform().localPosition = Vector3{1, 1, 1};
         },
         false},
        {"local scale",
         [](LayoutVersionTest& t) {
             t.child->transform().localScale = Vector3{2, 2, 2};
         },
         false},
        {"hidden", [](LayoutVersionTest& t) { t.child->SetActive(false); }, true},
        {"hidden again", [](LayoutVersionTest& t) { t.child->SetActive(false); }, false},
        {"shown", [](LayoutVersionTest& t) { t.child->SetActive(true); }, true},
        {"component disabled", [](LayoutVersionTest& t) { t.probe->SetEnabled(false); }, true},
        {"component disabled again", [](LayoutVersionTest& t) { t.probe->SetEnabled(false); },
         false},
        {"component enabled", [](LayoutVersionTest& t) { t.probe->SetEnabled(true); }, true},
        {"component added", [](LayoutVersionTest& t) { t.other->AddComponent<Probe>(); }, true},
        {"component destroyed",
         [](LayoutVersionTest& t) { GameObject::DestroyComponent(t.probe.get()); }, true},
        {"child added", [](LayoutVersionTest& t) { GameObject::Create("New", t.parent.get()); },
         true},
        {"reordered", [](LayoutVersionTest& t) { t.other->SetAsFirstSibling(); }, true},
        {"same place", [](LayoutVersionTest& t) { t.other->SetAsFirstSibling(); }, false},
        {"parent changed", [](LayoutVersionTest& t) { t.other->SetParent(t.child.get()); }, true},
        {"same parent", [](LayoutVersionTest& t) { t.other->SetParent(t.child.get()); }, false},
        {"destroyed", [](LayoutVersionTest& t) { GameObject::Destroy(t.other); }, true},
    };
    for (const auto& c : cases) {
        // Read again for each row, so neither the fixture's setup nor an earlier row is counted.
        // The check is for inequality, so an edit may move the version by more than one.
        const auto before = LayoutVersion::Current();
        c.make(*this);
        EXPECT_EQ(LayoutVersion::Current() != before, c.counts) << c.write;
    }
}

}  // namespace
}  // namespace gorvane::engine
