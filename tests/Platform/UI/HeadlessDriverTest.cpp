/*
 * Builds a small form of real widgets and works it through text commands such as "click
 * Canvas/Form/Login", comparing the driver's output strings word for word with what is expected. A
 * line goes through the parser, then to the widget found at its path, and comes back as a result
 * with an ok flag and one output string; the state text comes from walking the shown widgets.
 * Test-fixture members count clicks and hold the widgets, so a test can check both the reported
 * text and the real effect. Direct calls such as Click and SetToggle give results of the same form
 * as the text commands. Several tests run their steps in order on one form, so a later step may
 * depend on what an earlier one left.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Platform/Tasks/CompletionSource.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/HeadlessDriver.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "tests/Platform/UI/UiFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::ui {
namespace {

using testing::UiTest;

// A small login form on the fixture's canvas (in the default scene):
// Canvas/Form/{Title, Email, Password, Remember, Quality, Volume, Login}.
class HeadlessDriverTest : public UiTest {
protected:
    // The widgets are made in the order in which the state text is expected to list them, so
    // moving one here changes that text. The title carries a color tag to show that the state text
    // prints labels without their markup.
    HeadlessDriverTest() {
        form = Make("Form");
        auto title = Widget<Label>("Title", form.get());
        title->SetText("<color=#FFCC00>Welcome</color> back");

        // The email field has two label children, one for the placeholder and one for the typed
        // text. Neither gets a line of its own in the state text; the placeholder appears as a
        // property of the field.
        email = Widget<InputField>("Email", form.get());
        auto placeholder = Widget<Label>("Placeholder", email->gameObject());
        placeholder->SetText("E-mail");
        email->SetPlaceholder(placeholder);
        email->SetTextComponent(Widget<Label>("Text", email->gameObject()));
        // The limit is shorter than the address typed later, so that test can see the text cut and
        // the cut reported.
        email->SetCharacterLimit(8);

        // The content type makes the state text show asterisks in place of the characters, while
        // text() still returns what was typed.
        password = Widget<InputField>("Password", form.get());
        password->SetContentType(ContentType::Password);

        remember = Widget<Toggle>("Remember", form.get());
        Widget<Label>("Label", remember->gameObject())->SetText("Remember me");

        // The options have the indices 0 to 2, and index 0 is selected until a test changes it.
        quality = Widget<Dropdown>("Quality", form.get());
        quality->AddOptions({"Low", "Medium", "High"});

        // The slider keeps its default range of 0 to 1, which is why setting 7 later ends at 1.
        volume = Widget<Slider>("Volume", form.get());

        login = Widget<Button>("Login", form.get());
        Widget<Label>("Caption", login->gameObject())->SetText("Log in");
        // This listener is the proof that a click reached the button, since a result of ok only
        // says what the driver believes.
        gorvane::testing::KeepForTest(login->onClick.AddListener([this] { ++clicks; }));
    }

    HeadlessDriver driver;
    std::shared_ptr<engine::GameObject> form;
    std::shared_ptr<InputField> email, password;
    std::shared_ptr<Toggle> remember;
    std::shared_ptr<Dropdown> quality;
    std::shared_ptr<Slider> volume;
    std::shared_ptr<Button> login;
    // Starts at 0 in each test, because the framework builds a new fixture object for every one.
    int clicks = 0;
};

// Compares the whole state text at once, so an extra line, a missing property or a changed order
// fails.
TEST_F(HeadlessDriverTest, DescribesVisibleWidgetsInAStableFormat) {
    // Six characters give six asterisks in the expected text, so the length of a password shows
    // but not its content.
    password->SetTextWithoutNotify("secret");
    // A caption inside a toggle or button is printed as that widget's text and not as a separate
    // label line. A dropdown prints both its index and the option at that index.
    const std::string expected =
        "== scene Untitled ==\n"
        "Canvas/Form/Title: label text=\"Welcome back\"\n"
        "Canvas/Form/Email: input text=\"\" placeholder=\"E-mail\" interactable=true\n"
        "Canvas/Form/Password: input password=true text=\"******\" interactable=true\n"
        "Canvas/Form/Remember: toggle on=false text=\"Remember me\" interactable=true\n"
        "Canvas/Form/Quality: dropdown value=0 option=\"Low\" interactable=true\n"
        "Canvas/Form/Volume: slider value=0 min=0 max=1 interactable=true\n"
        "Canvas/Form/Login: button text=\"Log in\" interactable=true\n";
    EXPECT_EQ(driver.Describe(), expected);

    // Hidden by a faded canvas group or inactive: gone; blocked: flagged.
    volume->gameObject()->SetActive(false);
    // An alpha of 0 on the widget's own group is enough to drop it from the text, although the
    // object stays active.
    remember->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
    // A widget that cannot be used stays listed, since a reader of the state needs to know that it
    // is there and refuses input.
    login->SetInteractable(false);
    const std::string state = driver.Describe();
    EXPECT_EQ(state.find("Volume"), std::string::npos);
    EXPECT_EQ(state.find("Remember"), std::string::npos);
    EXPECT_NE(state.find("Canvas/Form/Login: button text=\"Log in\" interactable=false"),
              std::string::npos);
}

TEST_F(HeadlessDriverTest, AppSectionsFollowTheWidgets) {
    // The callback supplies the lines below the header, and the returned id is the handle for
    // taking the section out again.
    const int id =
        driver.AddStateSection("screens", [] { return std::vector<std::string>{"active: Login"}; });
    EXPECT_NE(driver.Describe().find("== screens ==\nactive: Login\n"), std::string::npos);
    driver.RemoveStateSection(id);
    // Searching for the bare name covers the header as well, so an empty section left behind would
    // fail here.
    EXPECT_EQ(driver.Describe().find("screens"), std::string::npos);
}

// Runs one script from top to bottom on the same form, then checks the widgets themselves, so a
// command that reports success without acting is caught.
TEST_F(HeadlessDriverTest, CommandsDriveTheWidgets) {
    // Collects what the end-edit event delivers, to show that typing finishes the edit and passes
    // on the cut text.
    std::vector<std::string> ended;
    gorvane::testing::KeepForTest(
        email->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); }));
    struct Step {
        const char* line;
        const char* output;
    };
    // The order matters: the second "toggle on" expects the state the first one left, and Quality
    // goes to 2 by name before it goes to 1 by index. The comment line gives ok with empty output.
    // The address has 19 characters, of which the first 8 fit. The password reply gives a count
    // and not the text.
    const Step steps[] = {
        {"# log in", ""},
        {"type Canvas/Form/Email someone@example.org",
         "ok: type 'Canvas/Form/Email': 8 of 19 characters accepted (limit 8 UTF-16 units, content "
         "standard)"},
        {"type Canvas/Form/Password hunter2", "ok: type 'Canvas/Form/Password': 7 characters"},
        {"toggle Canvas/Form/Remember on", "ok: toggle 'Canvas/Form/Remember' on"},
        {"toggle Canvas/Form/Remember on", "ok: toggle 'Canvas/Form/Remember' is already on"},
        {"set Canvas/Form/Quality High", "ok: set 'Canvas/Form/Quality' to 2 \"High\""},
        {"set Canvas/Form/Quality 1", "ok: set 'Canvas/Form/Quality' to 1 \"Medium\""},
        {"set Canvas/Form/Volume 7", "ok: set 'Canvas/Form/Volume' to 1"},
        {"click Canvas/Form/Login", "ok: click 'Canvas/Form/Login'"},
        {"wait 3", "ok: wait 3 frames"},
        {"wait 0.5s", "ok: wait 0.5s (30 frames)"},
    };
    for (const auto& s : steps) {
        const auto result = driver.ExecuteLine(s.line);
        // A failed expectation does not stop the loop, so the streamed line tells which command
        // went wrong.
        EXPECT_TRUE(result.ok) << s.line;
        EXPECT_EQ(result.output, s.output);
    }
    EXPECT_EQ(email->text(), "someone@");
    // One entry means that a whole type command ends the edit once, not once per character.
    EXPECT_EQ(ended, std::vector<std::string>{"someone@"});
    EXPECT_EQ(password->text(), "hunter2");
    EXPECT_TRUE(remember->isOn());
    EXPECT_EQ(quality->value(), 1);
    // The 7 from the script was clamped to the slider's maximum, and the command still counts as a
    // success.
    EXPECT_EQ(volume->value(), 1);
    EXPECT_EQ(clicks, 1);
    // The two waits make 3 + 30 = 33 frames, with half a second being 30 frames. That leaves none
    // for typing, toggling, setting or clicking, which therefore take effect without advancing a
    // frame.
    EXPECT_EQ(engine().time().frameCount, 33);
}

// Records the pointer's enter and exit on its object.
struct HoverProbe : engine::Component, IPointerEnterHandler, IPointerExitHandler {
    // Must be set before the first pointer event, because both handlers dereference it without a
    // check.
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData&) override {
        log->push_back("enter " + gameObject()->name());
    }
    void OnPointerExit(PointerEventData&) override {
        log->push_back("exit " + gameObject()->name());
    }
};

// The driver remembers where the pointer is between commands, so the second hover also has to
// leave the first object.
TEST_F(HeadlessDriverTest, HoverMovesThePointerFromOneObjectToTheNext) {
    std::vector<std::string> log;
    // Both probes write to one log, which makes the order of events across the two objects
    // visible.
    for (auto* object : {login->gameObject(), remember->gameObject()})
        object->AddComponent<HoverProbe>()->log = &log;

    EXPECT_EQ(driver.ExecuteLine("hover Canvas/Form/Login").output,
              "ok: hover 'Canvas/Form/Login'");
    EXPECT_TRUE(driver.ExecuteLine("hover Canvas/Form/Remember").ok);
    // A path that finds nothing must leave the pointer where it is; the log below has no "exit
    // Remember".
    const auto missing = driver.ExecuteLine("hover Canvas/Form/Nothing");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(driver.ExecuteLine("hover").ok);

    // The exit of the old object comes before the enter of the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"enter Login", "exit Login", "enter Remember"}));
    EXPECT_EQ(clicks, 0);
}

// Each row breaks one condition and expects the exact message, which names the command, the path
// and the reason.
TEST_F(HeadlessDriverTest, BadPathsAndBlockedWidgetsGiveClearErrorLines) {
    // The group is added up front so that rows can switch it off and the loop can switch it back
    // on.
    form->AddComponent<CanvasGroup>();
    struct Case {
        const char* line;
        // Runs after the loop has reset the form, so a row sets up just its own obstacle.
        std::function<void()> arrange;
        const char* output;
    };
    // Rows without an obstacle still need a callable, because the loop calls arrange without a
    // check and an empty std::function would throw.
    auto nothing = [] {};
    // The messages tell apart the places where input can be stopped: the button itself, a canvas
    // group above it, or the canvas's input receiver. For a dropdown, a word is looked up among
    // the options and a number is checked against the index range, here 0..2.
    const Case cases[] = {
        {"click Canvas/Nope", nothing, "error: click 'Canvas/Nope': no object at 'Canvas/Nope'"},
        {"click Other:Canvas/Form/Login", nothing,
         "error: click 'Other:Canvas/Form/Login': no object at 'Other:Canvas/Form/Login'"},
        {"click Canvas/Form/Login", [&] { login->SetInteractable(false); },
         "error: click 'Canvas/Form/Login': not interactable: it is not interactable"},
        {"click Canvas/Form/Login",
         [&] { form->GetComponent<CanvasGroup>()->SetInteractable(false); },
         "error: click 'Canvas/Form/Login': not interactable: canvas group on 'Canvas/Form' is not "
         "interactable"},
        {"click Canvas/Form/Login", [&] { receiver->SetEnabled(false); },
         "error: click 'Canvas/Form/Login': not interactable: the input receiver of canvas "
         "'Canvas' is off"},
        {"click Canvas/Form/Title", nothing,
         "error: click 'Canvas/Form/Title': nothing there takes a click"},
        {"type Canvas/Form/Login hi", nothing,
         "error: type 'Canvas/Form/Login': it is no input field"},
        {"toggle Canvas/Form/Email on", nothing,
         "error: toggle 'Canvas/Form/Email': it is no toggle"},
        {"set Canvas/Form/Volume loud", nothing,
         "error: set 'Canvas/Form/Volume': 'loud' is not a number"},
        {"set Canvas/Form/Quality Ultra", nothing,
         "error: set 'Canvas/Form/Quality': no option 'Ultra' (options: Low|Medium|High)"},
        {"set Canvas/Form/Quality 5", nothing,
         "error: set 'Canvas/Form/Quality': index 5 is out of range 0..2"},
        {"set Canvas/Form/Title 1", nothing,
         "error: set 'Canvas/Form/Title': it has no slider, dropdown or toggle"},
        {"drag Canvas/Form/Login Canvas/Form/Title", nothing,
         "error: drag 'Canvas/Form/Login': nothing there can be dragged"},
        {"click Canvas/Form/Login",
         [&] {
             // The loop does not undo this listener, so a later row that clicks Login would get
             // "boom" as well. That is why this row stands last. The exception is turned into an
             // error result and does not leave ExecuteLine.
             gorvane::testing::KeepForTest(
                 login->onClick.AddListener([] { throw std::runtime_error("boom"); }));
         },
         "error: click 'Canvas/Form/Login': a handler failed: pointer click on Canvas/Form/Login: "
         "boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Undoes what an earlier row may have switched off; without these three resets the first
        // obstacle would hide the ones after it.
        login->SetInteractable(true);
        form->GetComponent<CanvasGroup>()->SetInteractable(true);
        receiver->SetEnabled(true);
        c.arrange();
        const auto result = driver.ExecuteLine(c.line);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.output, c.output);
    }
}

// Covers the case where the command is valid and the widget accepts input, yet the state does not
// change. The driver has to look at the toggle afterwards to notice this.
TEST_F(HeadlessDriverTest, AToggleItsGroupKeepsOnIsAnError) {
    auto group = form->AddComponent<ToggleGroup>();
    remember->SetGroup(group);
    // The toggle has to be on first, since asking for the state it already has would end in the
    // "is already on" or off kind of answer.
    remember->SetIsOn(true);
    const auto result = driver.SetToggle("Canvas/Form/Remember", false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.output,
              "error: toggle 'Canvas/Form/Remember': stays on (its group keeps one toggle on)");
}

// Parsing needs no scene or widgets, so this runs without the fixture and the paths in it are made
// up.
TEST(HeadlessCommandParser, ParsesTheGrammarAndRejectsMalformedLines) {
    struct Case {
        const char* line;
        const char* error;  // empty: parses
    };
    // Blank and comment lines parse without an error. Typing no text is allowed, whereas a missing
    // value for set is not. Command words may be in capitals. A plain wait takes whole frames, so
    // 1.5 is refused while 2.5s is accepted, and a count above 1000000 is refused.
    const Case cases[] = {
        {"", ""},
        {"   # a comment", ""},
        {"click Root/Button", ""},
        {"click \"Root/Login Panel/OK\"", ""},
        {"type Root/Field", ""},
        {"toggle Root/T off", ""},
        {"drag A B", ""},
        {"wait 10", ""},
        {"wait 2.5s", ""},
        {"STATE", ""},
        {"jump Root", "unknown command 'jump'"},
        {"click", "click: missing path"},
        {"click a b", "click: unexpected 'b'"},
        {"click \"Root/Open", "click: unclosed quote"},
        {"toggle Root/T maybe", "toggle: state must be on or off, not 'maybe'"},
        {"toggle Root/T", "toggle: missing state (on or off)"},
        {"set Root/S", "set: missing value"},
        {"drag A", "drag: missing drop path"},
        {"wait", "wait: missing amount (frames, or seconds with 's')"},
        {"wait -3", "wait: '-3' is not a number of frames"},
        {"wait 1.5", "wait: '1.5' is not a number of frames"},
        {"wait xs", "wait: 'xs' is not a number of seconds"},
        {"wait 99999999", "wait: at most 1000000 frames"},
        {"state now", "state: unexpected 'now'"},
    };
    for (const auto& c : cases) {
        const auto result = HeadlessCommandParser::Parse(c.line);
        EXPECT_EQ(result.error, c.error) << c.line;
    }
    // The command is read without a check here, which relies on the parse having succeeded. The
    // quotes keep the space in the path and are not part of it.
    auto quoted = HeadlessCommandParser::Parse("click \"Root/Login Panel/OK\"");
    EXPECT_EQ(quoted.command->path, "Root/Login Panel/OK");
    // The two inner spaces survive, while the one at the end is dropped.
    auto typed = HeadlessCommandParser::Parse("type Root/Field hello  world ");
    EXPECT_EQ(typed.command->text, "hello  world");  // outer spaces need quotes
    // Inside quotes the outer spaces are kept, and a backslash before a quote puts a quote
    // character into the text.
    auto spaced = HeadlessCommandParser::Parse("type Root/Field \"  padded \\\"x\\\" \"");
    EXPECT_EQ(spaced.command->text, "  padded \"x\" ");
    // The parser keeps the amount as seconds with its own kind; the conversion to frames is left
    // to whoever runs the command.
    auto seconds = HeadlessCommandParser::Parse("wait 2.5s");
    EXPECT_EQ(seconds.command->kind, HeadlessCommand::Kind::WaitSeconds);
    EXPECT_DOUBLE_EQ(seconds.command->seconds, 2.5);
}

// The optional second argument goes in front of the message in the same way whether parsing failed
// or the path found nothing.
TEST_F(HeadlessDriverTest, LineNumbersPrefixErrors) {
    EXPECT_EQ(driver.ExecuteLine("bogus", 7).output, "error: line 7: unknown command 'bogus'");
    EXPECT_EQ(driver.ExecuteLine("click Nope", 8).output,
              "error: line 8: click 'Nope': no object at 'Nope'");
}

// Siblings of one name print with their place from the second on, and each path finds its own.
TEST_F(HeadlessDriverTest, RepeatedNamesArePrintedAndFoundByIndex) {
    auto grid = Make("Grid");
    std::vector<std::shared_ptr<Button>> cells;
    std::vector<int> pressed;
    // The index is captured by value, so each listener keeps its own number after the loop
    // variable is gone.
    for (int i = 0; i < 3; ++i) {
        cells.push_back(Widget<Button>("Cell", grid.get()));
        gorvane::testing::KeepForTest(
            cells.back()->onClick.AddListener([&pressed, i] { pressed.push_back(i); }));
    }
    // Gives the second cell a text to tell it apart in the state, and a child whose path runs
    // through an indexed name.
    Widget<Label>("Name", cells[1]->gameObject())->SetText("second");
    const std::string state = driver.Describe();
    for (const char* line : {"Canvas/Grid/Cell: button interactable=true",
                             "Canvas/Grid/Cell[2]: button text=\"second\" interactable=true",
                             "Canvas/Grid/Cell[3]: button interactable=true"})
        EXPECT_NE(state.find(line), std::string::npos) << line << "\n" << state;

    struct Case {
        const char* path;
        bool ok;
        int pressed;
    };
    // Places in a path count from 1 and the recorded numbers from 0, so Cell[2] presses 1. A name
    // without a place means the first sibling. The last row clicks a label, and the click goes to
    // the button that holds it. The -1 is not read, because that row expects failure.
    for (const Case c :
         {Case{"Canvas/Grid/Cell[2]", true, 1}, Case{"Canvas/Grid/Cell[1]", true, 0},
          Case{"Canvas/Grid/Cell", true, 0}, Case{"Canvas/Grid/Cell[3]", true, 2},
          Case{"Canvas/Grid/Cell[4]", false, -1}, Case{"Canvas/Grid/Cell[2]/Name", true, 1}}) {
        SCOPED_TRACE(c.path);
        // Cleared for each row, so the comparison below also catches a second button being
        // pressed.
        pressed.clear();
        const HeadlessResult result = driver.Click(c.path);
        EXPECT_EQ(result.ok, c.ok) << result.output;
        EXPECT_EQ(pressed, c.ok ? std::vector<int>{c.pressed} : std::vector<int>{});
    }
    EXPECT_EQ(driver.Click("Canvas/Grid/Cell[4]").output,
              "error: click 'Canvas/Grid/Cell[4]': no object at 'Canvas/Grid/Cell[4]'");
}

// A shown shield takes the pointer from what is drawn under it (lower canvases, earlier
// objects), not from itself, what is on it, or what is drawn over it; a shield that is hidden
// or whose canvas takes no input stops nothing.
TEST_F(HeadlessDriverTest, AShieldTakesThePointerFromWhatIsUnderIt) {
    // The popup is a root object with a canvas of its own, so its paths start at "Popup".
    auto popupObject = engine::GameObject::Create("Popup");
    // The higher order draws this canvas over the fixture's, which puts the whole form under the
    // shield.
    popupObject->AddComponent<Canvas>()->SetSortingOrder(10);
    auto popupReceiver = popupObject->AddComponent<GraphicRaycaster>();
    auto group = popupObject->AddComponent<CanvasGroup>();
    popupObject->AddComponent<PointerShield>();
    auto ok = Widget<Button>("Ok", popupObject.get());
    auto later = Widget<Button>("Later", form.get());  // same canvas as Login, drawn after it

    // The message names the object that is in the way and not just the refusal.
    EXPECT_EQ(driver.Click("Canvas/Form/Login").output,
              "error: click 'Canvas/Form/Login': the pointer cannot reach it: 'Popup' is over it");
    // Typing and setting a value need the pointer to reach the widget too, so a script cannot get
    // round an open popup with them.
    EXPECT_FALSE(driver.Type("Canvas/Form/Email", "a@b").ok);
    EXPECT_FALSE(driver.SetValue("Canvas/Form/Volume", "0.5").ok);
    EXPECT_TRUE(driver.Click("Popup/Ok").ok);
    EXPECT_EQ(clicks, 0);

    // From here one condition changes at a time: first the shield is hidden, then it is shown
    // again with its canvas's receiver off.
    group->SetAlpha(0);
    EXPECT_TRUE(driver.Click("Canvas/Form/Login").ok);
    group->SetAlpha(1);
    popupReceiver->SetEnabled(false);
    EXPECT_TRUE(driver.Click("Canvas/Form/Login").ok);
    // Two clicks got through, one for each way of lifting the shield; the blocked attempt added
    // none.
    EXPECT_EQ(clicks, 2);

    // A busy overlay inside the canvas: what comes before it is covered, what comes after is not.
    popupObject->SetActive(false);
    // Added after Later and before After, since the order among siblings decides what the overlay
    // covers within one canvas.
    auto overlay = Widget<Image>("Overlay", form.get());
    overlay->gameObject()->AddComponent<PointerShield>();
    auto after = Widget<Button>("After", form.get());
    EXPECT_FALSE(driver.Click("Canvas/Form/Later").ok);
    EXPECT_TRUE(driver.Click("Canvas/Form/After").ok);
    EXPECT_NE(driver.Describe().find("Canvas/Form/Overlay: image shield=true"), std::string::npos);
    // Once the overlay is inactive, the button it covered takes clicks again and the overlay
    // leaves the state text.
    overlay->gameObject()->SetActive(false);
    EXPECT_TRUE(driver.Click("Canvas/Form/Later").ok);
    EXPECT_EQ(driver.Describe().find("Overlay"), std::string::npos);
}

// A button whose action still runs takes no click; it takes clicks again once the action ended,
// whether it failed or not.
TEST_F(HeadlessDriverTest, AButtonIsBusyWhileItsActionRuns) {
    auto send = Widget<Button>("Send", form.get());
    int started = 0;
    // Lets the test decide when and how the running action ends. It is replaced on each start,
    // because a completion source can be completed just once.
    std::shared_ptr<tasks::CompletionSource<void>> answer;
    gorvane::testing::KeepForTest(
        send->onClick.AddListener(OneActionAtATime(send, [&]() -> tasks::Task<void> {
            ++started;
            answer = std::make_shared<tasks::CompletionSource<void>>();
            return answer->GetTask();
        })));
    // The failing round comes second, and the press after the loop shows that the failure did not
    // leave the button stuck.
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "succeeding");
        const int before = started;
        EXPECT_TRUE(driver.Click("Canvas/Form/Send").ok);
        EXPECT_EQ(driver.Click("Canvas/Form/Send").output,
                  "error: click 'Canvas/Form/Send': not interactable: its last click is still "
                  "being handled");
        // The busy check is in the button itself, so a direct press is refused like the driver's
        // click.
        EXPECT_FALSE(send->Press());
        // Three attempts started one action.
        EXPECT_EQ(started, before + 1);
        if (failing)
            answer->TrySetException(std::make_exception_ptr(std::runtime_error("refused")));
        else
            answer->TrySetResult();
        // Gives the ended task a frame to release the button before the flag is read.
        driver.WaitFrames(1);
        EXPECT_FALSE(send->busy());
    }
    EXPECT_TRUE(send->Press());
    // One start from each of the two rounds and one from the press above.
    EXPECT_EQ(started, 3);
}

}  // namespace
}  // namespace gorvane::ui
