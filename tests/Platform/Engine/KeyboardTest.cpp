// Keyboard state: names, and what components see in the frame a key goes down or up.
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::engine {
namespace {

TEST(KeyboardNames, ReadAndWrittenBack) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
        const char* written;
    };
    for (const Case& c : {
             Case{"a", KeyCode::A, "a"},
             Case{"Z", KeyCode::Z, "z"},
             Case{"0", KeyCode::Alpha0, "0"},
             Case{"4", KeyCode::Alpha4, "4"},
             Case{"Space", KeyCode::Space, "space"},
             Case{"esc", KeyCode::Escape, "escape"},
             Case{"enter", KeyCode::Return, "return"},
             Case{"left", KeyCode::LeftArrow, "left"},
             Case{"", std::nullopt, ""},
             Case{"ab", std::nullopt, ""},
             Case{"!", std::nullopt, ""},
             Case{"f13", std::nullopt, ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodeFromName(c.name), c.key);
        if (c.key)
            EXPECT_EQ(KeyName(*c.key), c.written);
    }
    EXPECT_EQ(DigitKey(3), KeyCode::Alpha3);
}

// Notes, every frame, what it sees of the space key.
class KeyWatcher : public Component {
public:
    KeyWatcher() { EnableUpdate(); }
    std::vector<std::string> frames;

protected:
    void Update(float) override {
        const Keyboard& keys = CurrentEngine().keyboard();
        std::string seen;
        if (keys.GetKeyDown(KeyCode::Space))
            seen += "down ";
        if (keys.GetKey(KeyCode::Space))
            seen += "held ";
        if (keys.GetKeyUp(KeyCode::Space))
            seen += "up ";
        frames.push_back(seen.empty() ? "-" : seen.substr(0, seen.size() - 1));
    }
};

class KeyboardTest : public testing::WorldTest {};

TEST_F(KeyboardTest, DownAndUpLastOneFrameAndAPressBetweenFramesWaitsForTheNext) {
    auto watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    Step();
    Keyboard& keys = engine().keyboard();
    keys.Press(KeyCode::Space);
    EXPECT_FALSE(keys.GetKey(KeyCode::Space)) << "nothing changes before the next frame";
    Step(2);
    keys.Press(KeyCode::Space);  // already held: no second down
    Step();
    keys.Release(KeyCode::Space);
    Step(2);
    keys.Release(KeyCode::Space);  // not held: no second up
    // Pressed and released before one frame: that frame sees both, the key is not held after.
    keys.Press(KeyCode::Space);
    keys.Release(KeyCode::Space);
    Step(2);
    EXPECT_EQ(watcher->frames, (std::vector<std::string>{"-", "down held", "held", "held", "up",
                                                         "-", "down up", "-"}));
}

}  // namespace
}  // namespace gorvane::engine
