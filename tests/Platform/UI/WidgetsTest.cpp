/*
 * Checks the rules by which widgets change their values, run their listeners and accept input,
 * along with the text helpers they build on. Widget tests create their objects under the fixture's
 * canvas, change them through setters or simulated typing and presses, and compare the state with
 * what listeners recorded. Several tests run a table of cases against the same widget or canvas,
 * so a case can start from what the one before it left. The UTF-16 and rich text tests call plain
 * functions and need no world.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Services/EventBus.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "Platform/UI/Utf16.h"
#include "tests/Platform/UI/UiFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::ui {
namespace {

using engine::GameObject;
using testing::UiTest;

class WidgetsTest : public UiTest {};

// Every "without notify" setter changes the value and runs no listener; the
// notifying setter runs each listener once per change and not on a no-op.
TEST_F(WidgetsTest, WithoutNotifySettersNeverRunListeners) {
    // Shared by the listeners of all four widgets, so the loop sets it back to zero for each case.
    int calls = 0;
    auto toggle = Widget<Toggle>("Toggle");
    gorvane::testing::KeepForTest(toggle->onValueChanged.AddListener([&](bool) { ++calls; }));
    auto slider = Widget<Slider>("Slider");
    // Raised before the listener is attached, so the values 7 and 3 used below are in range and
    // reach the slider unclamped.
    slider->SetMaxValue(10);
    gorvane::testing::KeepForTest(slider->onValueChanged.AddListener([&](float) { ++calls; }));
    auto dropdown = Widget<Dropdown>("Dropdown");
    dropdown->AddOptions({"Low", "Medium", "High"});
    gorvane::testing::KeepForTest(dropdown->onValueChanged.AddListener([&](int) { ++calls; }));
    auto field = Widget<InputField>("Field");
    gorvane::testing::KeepForTest(
        field->onValueChanged.AddListener([&](const std::string&) { ++calls; }));
    // Counted as well: if SetText also ended the edit, the input case would see 2 calls instead of
    // 1.
    gorvane::testing::KeepForTest(
        field->onEndEdit.AddListener([&](const std::string&) { ++calls; }));

    // The value set by silent must differ from the one set by loud, or the first loud call would
    // be a no-op and the count would stay at 0. The dropdown, for instance, goes to 2 silently and
    // then to 1 with a call.
    struct Case {
        const char* name;
        std::function<void()> silent;
        std::function<bool()> changed;
        std::function<void()> loud;
    };
    const Case cases[] = {
        {"toggle", [&] { toggle->SetIsOnWithoutNotify(true); }, [&] { return toggle->isOn(); },
         [&] { toggle->SetIsOn(false); }},
        {"slider", [&] { slider->SetValueWithoutNotify(7); }, [&] { return slider->value() == 7; },
         [&] { slider->SetValue(3); }},
        {"dropdown", [&] { dropdown->SetValueWithoutNotify(2); },
         [&] { return dropdown->value() == 2; }, [&] { dropdown->SetValue(1); }},
        {"input", [&] { field->SetTextWithoutNotify("abc"); },
         [&] { return field->text() == "abc"; }, [&] { field->SetText("xyz"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        c.silent();
        EXPECT_TRUE(c.changed());
        EXPECT_EQ(calls, 0);
        c.loud();
        EXPECT_EQ(calls, 1);
        c.loud();  // same value again: no change, no call
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(WidgetsTest, ToggleGroupWithoutNotifySwitchesTheOthersOffSilently) {
    auto group = Make("Group")->AddComponent<ToggleGroup>();
    auto a = Widget<Toggle>("A");
    auto b = Widget<Toggle>("B");
    a->SetGroup(group);
    b->SetGroup(group);
    // Done before the listeners are attached, so this change is not counted.
    a->SetIsOn(true);
    int calls = 0;
    gorvane::testing::KeepForTest(a->onValueChanged.AddListener([&](bool) { ++calls; }));
    gorvane::testing::KeepForTest(b->onValueChanged.AddListener([&](bool) { ++calls; }));

    // The group turns A off as a result of this call and must pass the silence on, or A's listener
    // would run.
    b->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(calls, 0);
}

TEST_F(WidgetsTest, ToggleGroupKeepsExactlyOneOnUnlessSwitchOffIsAllowed) {
    auto group = Make("Group")->AddComponent<ToggleGroup>();
    std::shared_ptr<Toggle> t[3];
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        t[i] = Widget<Toggle>("T" + std::to_string(i));
        t[i]->SetGroup(group);
        // Records "2+" when toggle 2 goes on and "2-" when it goes off. The index is captured by
        // value because the loop variable changes and is gone when the listeners run.
        gorvane::testing::KeepForTest(t[i]->onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
    }
    Step();  // the group's start turns the first toggle on
    EXPECT_TRUE(t[0]->isOn());
    // Drops what the set-up recorded, so the next comparison holds only the switch from 0 to 2.
    changes.clear();

    t[2]->SetIsOn(true);
    // The old toggle reports off before the new one reports on.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles().size(), 1u);

    t[2]->SetIsOn(false);  // refused: the group needs one on
    EXPECT_TRUE(t[2]->isOn());

    // From here on the last active toggle may be turned off, which was refused just above.
    group->SetAllowSwitchOff(true);
    t[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());

    // A toggle that leaves the hierarchy leaves the group.
    t[1]->SetIsOn(true);
    // While inactive, toggle 1 is out of the group's reach, so turning toggle 0 on leaves it on as
    // well.
    t[1]->gameObject()->SetActive(false);
    t[0]->SetIsOn(true);
    EXPECT_TRUE(t[1]->isOn());
}

TEST(Utf16, CountsCodeUnitsAndCutsAtWholeCharacters) {
    // The length is that of the whole text in UTF-16 code units, and cut is the longest run of
    // whole characters from the start that fits into limit units.
    struct Case {
        const char* text;
        std::size_t length;
        std::size_t limit;
        const char* cut;
    };
    // A character of four UTF-8 bytes takes two UTF-16 units, so "ab", the emoji and "cd" make 2 +
    // 2 + 2 = 6. A limit of 4 keeps the emoji, while 3 drops it whole rather than leave half a
    // pair. Some literals are split after an escape because a hex escape takes in every hex digit
    // that follows, and letters such as c or b would become part of it.
    const Case cases[] = {
        {"abcdefg", 7, 5, "abcde"},
        {"h\xC3\xA9llo", 5, 2, "h\xC3\xA9"},  // é is one unit
        {"ab\xF0\x9F\x98\x80"
         "cd",
         6, 4, "ab\xF0\x9F\x98\x80"},                        // the emoji counts 2
        {"ab\xF0\x9F\x98\x80", 4, 3, "ab"},                  // it does not fit in 1
        {"\xE2\x82\xAC\xE2\x82\xAC", 2, 1, "\xE2\x82\xAC"},  // euro sign (3 bytes, 1 unit)
        {"a\xFF"
         "b",
         3, 2, "a\xFF"},  // a malformed byte counts 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16::Length(c.text), c.length);
        EXPECT_EQ(utf16::Truncate(c.text, c.limit), c.cut);
    }
}

TEST_F(WidgetsTest, InputFieldLimitCountsUtf16UnitsWhenSetAndWhenTyped) {
    auto field = Widget<InputField>("Field");
    field->SetCharacterLimit(4);
    // a and b take one unit each and the emoji two, which fills the limit of 4, so both z's are
    // cut.
    field->SetText("ab\xF0\x9F\x98\x80zz");
    EXPECT_EQ(field->text(), "ab\xF0\x9F\x98\x80");

    std::vector<std::string> values;
    gorvane::testing::KeepForTest(
        field->onValueChanged.AddListener([&](const std::string& v) { values.push_back(v); }));
    // Lowering the limit runs no listener by itself: the first recorded value is the empty text
    // from the typing below.
    field->SetCharacterLimit(3);
    // Typing per keystroke: the emoji does not fit in the last unit, the 'c' does.
    EXPECT_EQ(field->Type("ab\xF0\x9F\x98\x80"
                          "c"),
              3u);
    EXPECT_EQ(field->text(), "abc");
    // Type clears the old text first, which gives the empty entry, then reports once per accepted
    // character. The refused emoji leaves no entry and does not stop the typing.
    EXPECT_EQ(values, (std::vector<std::string>{"", "a", "ab", "abc"}));
}

TEST_F(WidgetsTest, InputFieldContentTypesFilterAndPasswordsAreMasked) {
    auto field = Widget<InputField>("Field");
    auto label = Widget<Label>("Text", field->gameObject());
    field->SetTextComponent(label);
    // Here text is what the field stores and shown is what it displays; they differ only for the
    // masked types.
    struct Case {
        ContentType type;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // Characters that do not fit the type are dropped one by one and typing goes on. In "-12-3x4"
    // the leading minus stays, while the second minus and the x go, leaving "-1234". A second
    // decimal point or @ is dropped in the same way, and the standard type drops the line break.
    // The mask has one star per character, not per byte: the password has six characters in seven
    // bytes and shows six stars.
    const Case cases[] = {
        {ContentType::Standard, "a b\nc", "a bc", "a bc"},
        {ContentType::IntegerNumber, "-12-3x4", "-1234", "-1234"},
        {ContentType::DecimalNumber, "1.2.3", "1.23", "1.23"},
        {ContentType::Alphanumeric, "ab_1!", "ab1", "ab1"},
        {ContentType::EmailAddress, "a@b@c.d", "a@bc.d", "a@bc.d"},
        {ContentType::Password,
         "s\xC3\xA9"
         "cret",
         "s\xC3\xA9"
         "cret",
         "******"},
        {ContentType::Pin, "12ab34", "1234", "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetContentType(c.type);
        // Typing replaces the text left by the previous case, so one field can serve the whole
        // table.
        field->Type(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->displayText(), c.shown);
        // The label gets the masked text, so a password never appears in it.
        EXPECT_EQ(label->text(), c.shown);
    }
}

TEST_F(WidgetsTest, InputFieldEndEditRunsOnceWithTheText) {
    auto field = Widget<InputField>("Field");
    std::vector<std::string> ended;
    gorvane::testing::KeepForTest(
        field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); }));
    // Typing also focuses the field, and without focus there would be no edit to end below.
    field->Type("hello");
    EXPECT_TRUE(field->isFocused());
    field->DeactivateInputField();
    // The field has already lost its focus, so this second call must not report the text again.
    field->DeactivateInputField();
    EXPECT_EQ(ended, std::vector<std::string>{"hello"});

    field->SetInteractable(false);
    // A field that is not interactable accepts no characters and is not cleared either, so "hello"
    // remains.
    EXPECT_EQ(field->Type("x"), 0u);
    EXPECT_EQ(field->text(), "hello");
}

TEST_F(WidgetsTest, SliderClampsAndRoundsAndDropdownClampsItsIndex) {
    auto slider = Widget<Slider>("Slider");
    slider->SetMinValue(1);
    slider->SetMaxValue(5);
    slider->SetWholeNumbers(true);
    struct Case {
        float set;
        float value;
    };
    // Values are rounded to the nearest whole number and kept within 1 to 5: 3.4 gives 3, 3.6
    // gives 4, -2 gives 1 and 99 gives 5.
    for (const Case& c : {Case{3.4f, 3}, Case{3.6f, 4}, Case{-2, 1}, Case{99, 5}}) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.value) << c.set;
    }
    // The loop ends with the slider at 5, so this is (5 - 1) / (5 - 1) = 1.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);

    auto dropdown = Widget<Dropdown>("Dropdown");
    auto caption = Widget<Label>("Caption", dropdown->gameObject());
    dropdown->SetCaptionText(caption);
    dropdown->SetValue(2);  // no options yet: ignored
    EXPECT_EQ(dropdown->value(), 0);
    dropdown->AddOptions({"Low", "High"});
    // Two options allow the indices 0 and 1, so 7 ends up as 1 and the caption shows the second
    // option.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text(), "High");
}

TEST_F(WidgetsTest, ButtonListenersRunInOrderAndCanBeRemoved) {
    auto button = Widget<Button>("Button");
    std::string trace;
    // Held on its own so that it can be ended alone, while the other two share a set that is
    // removed at once.
    services::Subscription a = button->onClick.AddListener([&] { trace += "a"; });
    services::ListenerSet rest;
    rest += button->onClick.AddListener([&] { trace += "b"; });
    rest += button->onClick.AddListener([&] { trace += "c"; });
    EXPECT_TRUE(button->Press());
    a.End();
    button->Press();
    // The first press adds "abc" and the second, with the first listener ended, only "bc".
    EXPECT_EQ(trace, "abcbc");
    rest.RemoveAll();
    button->Press();
    EXPECT_EQ(trace, "abcbc");
    // A listener held by its owner ends when the owner goes.
    {
        auto owner = std::make_shared<engine::Object>();
        // The owner now holds the subscription: the press inside this block adds "o", and the one
        // after it adds nothing.
        owner->Hold(button->onClick.AddListener([&] { trace += "o"; }));
        button->Press();
    }
    button->Press();
    EXPECT_EQ(trace, "abcbco");
    button->SetInteractable(false);
    // The result tells whether the press was accepted.
    EXPECT_FALSE(button->Press());
}

TEST_F(WidgetsTest, DisabledStateTintsTheTargetGraphic) {
    auto button = Widget<Button>("Button");
    auto image = button->gameObject()->AddComponent<Image>();
    button->SetTargetGraphic(image);
    button->SetInteractable(false);
    EXPECT_EQ(image->tint(), button->colors().disabledColor);
    button->SetInteractable(true);
    EXPECT_EQ(image->tint(), button->colors().normalColor);
    // A canvas group above that turns interaction off disables it too.
    auto group = canvasObject->AddComponent<CanvasGroup>();
    // The change on the canvas must reach the button's tint without any call on the button itself.
    group->SetInteractable(false);
    EXPECT_EQ(image->tint(), button->colors().disabledColor);
    // States are shown through the tint alone, so the image's own colour stays as it was set.
    EXPECT_EQ(image->color(), engine::Color::White());
}

// Input reaches a widget only when it is active and enabled, its own flag is
// on, every canvas group above is interactable and blocks the pointer, and
// its canvas's input receiver is on.
TEST_F(WidgetsTest, InputResolutionThroughCanvasGroupsAndTheInputReceiver) {
    // The arrange step changes a new panel and button before the check; reason is a part of the
    // expected message, not all of it.
    struct Case {
        const char* name;
        std::function<void(GameObject& panel, Button& button)> arrange;
        const char* reason;  // empty: takes input
    };
    const Case cases[] = {
        {"plain", [](GameObject&, Button&) {}, ""},
        {"inactive parent", [](GameObject& p, Button&) { p.SetActive(false); }, "not active"},
        {"disabled", [](GameObject&, Button& b) { b.SetEnabled(false); }, "disabled"},
        {"own flag", [](GameObject&, Button& b) { b.SetInteractable(false); }, "not interactable"},
        {"group not interactable",
         [](GameObject& p, Button&) { p.AddComponent<CanvasGroup>()->SetInteractable(false); },
         "canvas group on 'Canvas/Panel' is not interactable"},
        {"group lets pointer through",
         [](GameObject& p, Button&) { p.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         "lets the pointer through"},
        {"inner group ignores outer",
         [](GameObject& p, Button& b) {
             // The button's own group ignores the groups above it, so the panel's setting no
             // longer counts.
             p.AddComponent<CanvasGroup>()->SetInteractable(false);
             b.gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
         },
         ""},
        {"disabled group counts for nothing",
         [](GameObject& p, Button&) {
             // Enabled, this group would block the button as in the earlier case; once disabled it
             // is skipped.
             auto g = p.AddComponent<CanvasGroup>();
             g->SetInteractable(false);
             g->SetEnabled(false);
         },
         ""},
        {"input receiver off", [this](GameObject&, Button&) { receiver->SetEnabled(false); },
         "input receiver"},
        {"nested canvas uses the outer receiver",
         [](GameObject& p, Button&) { p.AddComponent<Canvas>(); }, ""},
        {"no receiver",
         [this](GameObject&, Button&) { GameObject::DestroyComponent(receiver.get()); },
         "has no input receiver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is shared by all cases, and some switch its receiver off or destroy it. It is
        // looked up again, added if gone and turned on, so that no case depends on the order of
        // the table.
        receiver = canvasObject->GetComponent<GraphicRaycaster>();
        if (!receiver)
            receiver = canvasObject->AddComponent<GraphicRaycaster>();
        receiver->SetEnabled(true);
        auto panel = Make("Panel");
        auto button = Widget<Button>("Button", panel.get());
        c.arrange(*panel, *button);
        // Empty when the button takes input, otherwise a text that says what stands in the way.
        const std::string blocker = button->InputBlocker();
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(blocker, "");
            EXPECT_TRUE(button->AcceptsInput());
        } else {
            EXPECT_NE(blocker.find(c.reason), std::string::npos) << blocker;
        }
        // Takes the button and any groups along, so the next case starts with a new panel.
        GameObject::Destroy(panel);
    }
}

TEST(RichText, ParsesColoursAndSpritesAndStripsTags) {
    struct Case {
        const char* text;
        const char* plain;
    };
    // Known tags are removed and a line break tag becomes a newline. Unknown tags, and a colour
    // that cannot be read, stay in the text as written. Inside noparse even a known tag is kept,
    // while the noparse tags themselves go.
    const Case cases[] = {
        {"<color=#FF0000>Red</color> text", "Red text"},
        {"<sprite=3> 100", " 100"},
        {"<b>Bold</b> and <i>it</i><br>next", "Bold and it\nnext"},
        {"a < b and c>d", "a < b and c>d"},
        {"<unknown>x</unknown>", "<unknown>x</unknown>"},
        {"<color=nope>x", "<color=nope>x"},
        {"<noparse><b></noparse>", "<b>"},
        {"<size=40>big</size><#00FF00>green", "biggreen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rich_text::Strip(c.text), c.plain) << c.text;

    // A new run starts where the colour changes, and a sprite is a run of its own, which gives
    // four: "Win ", "50", the sprite and "!".
    const auto runs = rich_text::Parse("Win <color=#00ff0080>50</color><sprite=2>!");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Win ");
    // Text outside a colour tag carries no colour at all, rather than a default one.
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(runs[1].text, "50");
    ASSERT_TRUE(runs[1].color);
    EXPECT_FLOAT_EQ(runs[1].color->g, 1);
    // The last two of the eight hex digits are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502, hence the tolerance.
    EXPECT_NEAR(runs[1].color->a, 0.5f, 0.01f);
    EXPECT_EQ(runs[2].sprite, 2);
    EXPECT_EQ(runs[3].text, "!");
}

}  // namespace
}  // namespace gorvane::ui
