/*
 * Runs headless commands against the live object tree and reports how each went as text.
 * ExecuteLine parses a line and Execute hands it to one method per verb; those that act on an
 * object find it, check that the pointer could reach and use it, act on it mostly through the
 * shared _pointer, and then collect the handler errors recorded there. Guard wraps their bodies so
 * that an exception becomes an error result. DescribeLines walks the scenes and writes a line per
 * visible element, with a path in the form FindByPath reads, followed by the registered sections.
 */
#include "Platform/UI/HeadlessDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Carousel.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "Platform/UI/Utf16.h"

namespace gorvane::ui {

namespace {

// Unlike HeadlessCommandParser::Quote this also turns line breaks and tabs into \n, \r and \t, so
// a described text stays on one output line. Split would not turn those back, as it only knows \"
// and \\.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string Number(float v) {
    return fmt::format("{:g}", v);
}
const char* Bool(bool b) {
    return b ? "true" : "false";
}

HeadlessResult Ok(std::string text) {
    return {true, "ok: " + std::move(text)};
}
// ExecuteLine depends on the exact length of this prefix when it puts a line number in.
HeadlessResult Error(std::string text) {
    return {false, "error: " + std::move(text)};
}

std::string Named(std::string_view verb, std::string_view path) {
    return std::string(verb) + " '" + std::string(path) + "'";
}

// One name of a path: "Name", or "Name[N]" for the N-th (from 1) of the siblings so named.
struct PathStep {
    std::string_view name;
    int index = 0;  // 0: the first
};

// Splits the index off a name: "Cell[2]" gives "Cell" and 2. A part whose brackets hold no whole
// number from 1 up, such as "Cell[0]" or "Cell[a]", or that has no name before the bracket, is
// kept whole as a plain name with index 0. The returned name is a view into the given text, which
// must outlive it.
PathStep ParseStep(std::string_view part) {
    if (part.size() > 3 && part.back() == ']') {
        // The last bracket counts, so "A[1][2]" is the second object named "A[1]".
        const auto open = part.rfind('[');
        if (open != std::string_view::npos && open > 0 && open + 2 < part.size()) {
            int index = 0;
            bool digits = true;
            for (char c : part.substr(open + 1, part.size() - open - 2)) {
                digits = digits && c >= '0' && c <= '9' && index < 100000;
                index = index * 10 + (c - '0');
            }
            if (digits && index >= 1)
                return {part.substr(0, open), index};
        }
    }
    return {part, 0};
}

// The `index`-th (from 1; 0: the first) of `objects` named `name`.
engine::GameObject* Nth(const std::vector<std::shared_ptr<engine::GameObject>>& objects,
                        const PathStep& step) {
    int seen = 0;
    for (const auto& o : objects)
        if (o->name() == step.name && ++seen >= std::max(step.index, 1))
            return o.get();
    return nullptr;
}

// Finds "[Scene:]Root/Child/..." where any name may carry an index ("EmptyCell[2]"). A path
// without indexes is found as the engine finds it.
engine::GameObject* FindByPath(const engine::SceneManager& scenes, std::string_view path) {
    if (path.find('[') == std::string_view::npos)
        return scenes.FindObject(path);
    std::string_view sceneName;
    if (const auto colon = path.find(':'); colon != std::string_view::npos) {
        sceneName = path.substr(0, colon);
        path = path.substr(colon + 1);
    }
    std::vector<PathStep> steps;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are dropped, so doubled or outer slashes make no difference.
        if (!part.empty())
            steps.push_back(ParseStep(part));
    }
    if (steps.empty())
        return nullptr;
    // Follows the steps after the first, which the root has already matched. A null root, as Nth
    // gives for no match, comes back as null.
    auto walk = [&](engine::GameObject* root) -> engine::GameObject* {
        engine::GameObject* current = root;
        for (std::size_t i = 1; current && i < steps.size(); ++i)
            current = Nth(current->children(), steps[i]);
        return current;
    };
    std::vector<std::shared_ptr<engine::Scene>> all = scenes.loadedScenes();
    // The kept scene is added last, so an object of a loaded scene wins over one with the same
    // path there.
    if (const auto& kept = const_cast<engine::SceneManager&>(scenes).dontDestroyOnLoadScene())
        all.push_back(kept);
    for (const auto& scene : all) {
        if (!sceneName.empty() && scene->name() != sceneName)
            continue;
        const auto& roots = scene->GetRootGameObjects();
        // An indexed root names just one object per scene. Without an index every root of that
        // name is tried, since the rest of the path may exist only under the second.
        if (steps[0].index > 0) {
            if (engine::GameObject* found = walk(Nth(roots, steps[0])))
                return found;
            continue;
        }
        for (const auto& root : roots)
            if (root->name() == steps[0].name)
                if (engine::GameObject* found = walk(root.get()))
                    return found;
    }
    return nullptr;
}

// "Root/Child/Name[2]": the names from the scene root down, each past the first of its
// siblings so named with its place among them.
std::string IndexedPathOf(const engine::GameObject& object) {
    std::vector<const engine::GameObject*> chain;
    for (const engine::GameObject* o = &object; o; o = o->parent())
        chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const engine::GameObject& step = **it;
        // Roots have no parent, so their siblings are the scene's roots; with neither parent nor
        // scene, no index is given.
        const auto* siblings = step.parent()  ? &step.parent()->children()
                               : step.scene() ? &step.scene()->GetRootGameObjects()
                                              : nullptr;
        // Counts the same-named siblings before this one: the third "Cell" becomes "Cell[3]",
        // while the first stays "Cell", which Nth reads back as the first.
        int place = 1;
        if (siblings)
            for (const auto& sibling : *siblings) {
                if (sibling.get() == &step)
                    break;
                if (sibling->name() == step.name())
                    ++place;
            }
        if (!path.empty())
            path += '/';
        path += step.name();
        if (place > 1)
            path += fmt::format("[{}]", place);
    }
    return path;
}

// Why the pointer cannot reach `object`: its canvas takes no pointer, or a shield is over it.
std::string Unreachable(const engine::GameObject& object) {
    std::string why = RaycastBlocker(object);
    return why.empty() ? ShieldBlocker(object) : why;
}

// The first active label at or below `object`.
std::shared_ptr<Label> CaptionOf(const engine::GameObject& object) {
    return object.GetComponentInChildren<Label>();
}

}  // namespace

// A delta that is not above zero becomes 1/60 s, since WaitSeconds divides by it.
HeadlessDriver::HeadlessDriver(std::function<void(float)> frame, float frameDelta)
    : _frame(std::move(frame)), _frameDelta(frameDelta > 0 ? frameDelta : 1.0f / 60.0f) {}

void HeadlessDriver::RunFrame() {
    // A given frame function takes the place of the engine's own frame, so it has to run that
    // itself if the engine should advance.
    if (_frame)
        _frame(_frameDelta);
    else
        engine::CurrentEngine().Frame(_frameDelta);
}

// Gives null with the reason in `error`. A destroyed object that the lookup still returns counts
// as missing. The result is a plain pointer that keeps nothing alive, so each command looks its
// object up anew.
engine::GameObject* HeadlessDriver::Find(std::string_view path, std::string& error) const {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        error = "no engine is running";
        return nullptr;
    }
    engine::GameObject* object = FindByPath(engine->scenes(), path);
    if (!object || object->IsDestroyed()) {
        error = "no object at '" + std::string(path) + "'";
        return nullptr;
    }
    return object;
}

// Called after the pointer events, because handler failures are read from _pointer here instead of
// arriving as exceptions. Only the first is spelled out: three errors give the first and "(and 2
// more)". An empty result means none was recorded.
std::string HeadlessDriver::HandlerErrors(const char* verb, std::string_view path) {
    auto errors = _pointer.TakeErrors();
    if (errors.empty())
        return {};
    std::string text = Named(verb, path) + ": a handler failed: " + errors.front();
    if (errors.size() > 1)
        text += fmt::format(" (and {} more)", errors.size() - 1);
    return text;
}

// Runs a command body and turns whatever it throws into an error result naming the verb and the
// path, so the caller gets a result from a failing command too.
HeadlessResult HeadlessDriver::Guard(const char* verb, std::string_view path,
                                     const std::function<HeadlessResult()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        // Errors recorded before the throw are taken and dropped, or the next command would report
        // them as its own.
        _pointer.TakeErrors();
        return Error(Named(verb, path) + ": " + e.what());
    } catch (...) {
        _pointer.TakeErrors();
        return Error(Named(verb, path) + ": unknown failure");
    }
}

HeadlessResult HeadlessDriver::Click(std::string_view path) {
    return Guard("click", path, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* object = Find(path, error);
        if (!object)
            return Error(Named("click", path) + ": " + error);
        // A selectable is asked for its own InputBlocker, any other object for its RaycastBlocker.
        // The shield is checked for both below.
        if (auto selectable = object->GetComponent<Selectable>()) {
            if (auto blocker = selectable->InputBlocker(); !blocker.empty())
                return Error(Named("click", path) + ": not interactable: " + blocker);
        } else if (auto blocker = RaycastBlocker(*object); !blocker.empty()) {
            return Error(Named("click", path) + ": the pointer cannot reach it: " + blocker);
        }
        if (auto shield = ShieldBlocker(*object); !shield.empty())
            return Error(Named("click", path) + ": the pointer cannot reach it: " + shield);
        // A click that no handler takes would do nothing, so it is reported as an error and not as
        // ok.
        if (!GetEventHandler<IPointerClickHandler>(object) &&
            !GetEventHandler<IPointerDownHandler>(object))
            return Error(Named("click", path) + ": nothing there takes a click");
        _pointer.Click(object);
        if (auto failed = HandlerErrors("click", path); !failed.empty())
            return Error(failed);
        return Ok(Named("click", path));
    });
}

HeadlessResult HeadlessDriver::Hover(std::string_view path) {
    return Guard("hover", path, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* object = Find(path, error);
        if (!object)
            return Error(Named("hover", path) + ": " + error);
        if (auto blocker = Unreachable(*object); !blocker.empty())
            return Error(Named("hover", path) + ": the pointer cannot reach it: " + blocker);
        _pointer.Move(object, ScreenPoint(*object));
        if (auto failed = HandlerErrors("hover", path); !failed.empty())
            return Error(failed);
        return Ok(Named("hover", path));
    });
}

HeadlessResult HeadlessDriver::Type(std::string_view path, std::string_view text) {
    return Guard("type", path, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* object = Find(path, error);
        if (!object)
            return Error(Named("type", path) + ": " + error);
        auto field = object->GetComponent<InputField>();
        if (!field)
            return Error(Named("type", path) + ": it is no input field");
        if (auto blocker = field->InputBlocker(); !blocker.empty())
            return Error(Named("type", path) + ": not interactable: " + blocker);
        if (auto shield = ShieldBlocker(*object); !shield.empty())
            return Error(Named("type", path) + ": the pointer cannot reach it: " + shield);
        if (field->readOnly())
            return Error(Named("type", path) + ": it is read-only");
        _pointer.Click(object);
        if (auto failed = HandlerErrors("type", path); !failed.empty())
            return Error(failed);
        // The text goes straight to the field, not through the pointer. A handler error from the
        // click has already returned above, so nothing is typed after a failed click.
        field->ActivateInputField();
        const std::size_t accepted = field->Type(text, true);
        field->DeactivateInputField();
        const std::size_t typed = utf16::Decode(text).size();
        // The typed text itself is never echoed (it may be a password).
        if (accepted < typed) {
            // Partly accepted text is still ok: with a limit of 4, six typed characters give "4 of
            // 6 characters accepted" and the likely reasons.
            std::string why =
                field->characterLimit() > 0
                    ? fmt::format(" (limit {} UTF-16 units, content {})", field->characterLimit(),
                                  ContentTypeName(field->contentType()))
                    : fmt::format(" (content {})", ContentTypeName(field->contentType()));
            return Ok(Named("type", path) +
                      fmt::format(": {} of {} characters accepted", accepted, typed) + why);
        }
        return Ok(Named("type", path) + fmt::format(": {} characters", accepted));
    });
}

HeadlessResult HeadlessDriver::SetToggle(std::string_view path, bool on) {
    return Guard("toggle", path, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* object = Find(path, error);
        if (!object)
            return Error(Named("toggle", path) + ": " + error);
        auto toggle = object->GetComponent<Toggle>();
        if (!toggle)
            return Error(Named("toggle", path) + ": it is no toggle");
        // The checks come before the state test, so a blocked toggle is an error even when it
        // already has the wanted state.
        if (auto blocker = toggle->InputBlocker(); !blocker.empty())
            return Error(Named("toggle", path) + ": not interactable: " + blocker);
        if (auto shield = ShieldBlocker(*object); !shield.empty())
            return Error(Named("toggle", path) + ": the pointer cannot reach it: " + shield);
        const char* state = on ? "on" : "off";
        // Clicking a toggle that already has the wanted state would switch it away from it.
        if (toggle->isOn() == on)
            return Ok(Named("toggle", path) + " is already " + state);
        _pointer.Click(object);
        if (auto failed = HandlerErrors("toggle", path); !failed.empty())
            return Error(failed);
        // The state is read again because a click need not change it, for example in a group that
        // keeps one toggle on.
        if (toggle->isOn() != on)
            return Error(Named("toggle", path) + ": stays " + (toggle->isOn() ? "on" : "off") +
                         (toggle->group() ? " (its group keeps one toggle on)" : ""));
        return Ok(Named("toggle", path) + " " + state);
    });
}

// Sets the first of slider, dropdown or toggle found on the object. Sliders and dropdowns get the
// value directly, without pointer events; a toggle goes through SetToggle, which checks shields
// itself and whose messages say "toggle" and not "set".
HeadlessResult HeadlessDriver::SetValue(std::string_view path, std::string_view value) {
    return Guard("set", path, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* object = Find(path, error);
        if (!object)
            return Error(Named("set", path) + ": " + error);
        const std::string text(value);
        if (auto shield = ShieldBlocker(*object);
            !shield.empty() && (object->GetComponent<Slider>() || object->GetComponent<Dropdown>()))
            return Error(Named("set", path) + ": the pointer cannot reach it: " + shield);
        if (auto slider = object->GetComponent<Slider>()) {
            if (auto blocker = slider->InputBlocker(); !blocker.empty())
                return Error(Named("set", path) + ": not interactable: " + blocker);
            char* end = nullptr;
            const float number = std::strtof(text.c_str(), &end);
            // strtof stops at the first character it cannot use, so `end` must be at the end of
            // the text: "5px" is refused, and so are "inf" and "nan".
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number))
                return Error(Named("set", path) + ": '" + text + "' is not a number");
            slider->SetValue(number);
            // The value is read back, so the output shows what the slider holds and not what was
            // asked for.
            return Ok(Named("set", path) + " to " + Number(slider->value()));
        }
        if (auto dropdown = object->GetComponent<Dropdown>()) {
            if (auto blocker = dropdown->InputBlocker(); !blocker.empty())
                return Error(Named("set", path) + ": not interactable: " + blocker);
            const int count = static_cast<int>(dropdown->options().size());
            // Option text is tried before an index: with the options "2", "5" and "7", the text
            // "2" picks index 0.
            int index = dropdown->IndexOf(text);
            if (index < 0) {
                char* end = nullptr;
                const long number = std::strtol(text.c_str(), &end, 10);
                if (text.empty() || end != text.c_str() + text.size()) {
                    std::string options;
                    for (const auto& o : dropdown->options())
                        options += (options.empty() ? "" : "|") + o.text;
                    return Error(Named("set", path) + ": no option '" + text +
                                 "' (options: " + options + ")");
                }
                // Compared as a long before the cast, so a huge number is refused here instead of
                // being cut down to an int or clamped by SetValue.
                if (number < 0 || number >= count)
                    return Error(
                        Named("set", path) +
                        fmt::format(": index {} is out of range 0..{}", number, count - 1));
                index = static_cast<int>(number);
            }
            dropdown->SetValue(index);
            return Ok(Named("set", path) + fmt::format(" to {} ", dropdown->value()) +
                      Quote(dropdown->CurrentText()));
        }
        if (object->GetComponent<Toggle>()) {
            if (text == "on" || text == "true" || text == "1")
                return SetToggle(path, true);
            if (text == "off" || text == "false" || text == "0")
                return SetToggle(path, false);
            return Error(Named("set", path) + ": a toggle takes on or off, not '" + text + "'");
        }
        return Error(Named("set", path) + ": it has no slider, dropdown or toggle");
    });
}

// Looks up both ends before any pointer event, so a bad drop path leaves nothing half dragged. The
// events are a press, a move on the start, a move over the end and a release there.
HeadlessResult HeadlessDriver::Drag(std::string_view from, std::string_view to) {
    return Guard("drag", from, [&]() -> HeadlessResult {
        std::string error;
        engine::GameObject* start = Find(from, error);
        if (!start)
            return Error(Named("drag", from) + ": " + error);
        engine::GameObject* end = Find(to, error);
        if (!end)
            return Error(Named("drag", from) + " to '" + std::string(to) + "': " + error);
        if (auto blocker = Unreachable(*start); !blocker.empty())
            return Error(Named("drag", from) + ": the pointer cannot reach it: " + blocker);
        if (!GetEventHandler<IDragHandler>(start) && !GetEventHandler<IBeginDragHandler>(start))
            return Error(Named("drag", from) + ": nothing there can be dragged");

        const engine::Vector2 p0 = ScreenPoint(*start);
        const engine::Vector2 p1 = ScreenPoint(*end);
        // Kept at 1 or more, so both moves leave the press point even with a threshold of 0.
        const float threshold = std::max(1.0f, _pointer.dragThreshold);
        const engine::Vector2 d = p1 - p0;
        const float length = d.Length();
        // With both objects at the same point there is no direction to scale, so the drag goes
        // along +x, which avoids dividing by zero.
        const engine::Vector2 dir = length > 0 ? d * (1 / length) : engine::Vector2{1, 0};
        // Past the threshold while still over the start, then over the target.
        const engine::Vector2 m1 = p0 + dir * threshold;
        // With a threshold of 10, an end 30 away is reached exactly, while for an end 4 away the
        // pointer goes to 20, so the second move still goes further than the first. The end object
        // is passed to Move and Release in both cases.
        const engine::Vector2 m2 = length > threshold ? p1 : p0 + dir * (2 * threshold);
        _pointer.Press(start, p0);
        _pointer.Move(start, m1);
        _pointer.Move(end, m2);
        _pointer.Release(end, m2);
        if (auto failed = HandlerErrors("drag", from); !failed.empty())
            return Error(failed);
        return Ok(Named("drag", from) + " to '" + std::string(to) + "'");
    });
}

// An exception from a frame reaches Guard and ends the wait with the remaining frames not run.
// Zero frames is ok.
HeadlessResult HeadlessDriver::WaitFrames(int frames) {
    return Guard("wait", "", [&]() -> HeadlessResult {
        for (int i = 0; i < frames; ++i)
            RunFrame();
        return Ok(fmt::format("wait {} frames", frames));
    });
}

HeadlessResult HeadlessDriver::WaitSeconds(double seconds) {
    // Rounded up to whole frames: 0.02 s at 1/60 s is 1.2 frames and runs 2. The 1e-6 keeps a
    // quotient a hair above a whole number, such as 90.0000005, at 90 frames instead of 91.
    const int frames = static_cast<int>(std::ceil(seconds / _frameDelta - 1e-6));
    return Guard("wait", "", [&]() -> HeadlessResult {
        for (int i = 0; i < frames; ++i)
            RunFrame();
        return Ok(fmt::format("wait {:g}s ({} frames)", seconds, frames));
    });
}

HeadlessResult HeadlessDriver::Execute(const HeadlessCommand& command) {
    switch (command.kind) {
        case HeadlessCommand::Kind::Click:
            return Click(command.path);
        case HeadlessCommand::Kind::Hover:
            return Hover(command.path);
        case HeadlessCommand::Kind::Type:
            return Type(command.path, command.text);
        case HeadlessCommand::Kind::Toggle:
            return SetToggle(command.path, command.on);
        case HeadlessCommand::Kind::Set:
            return SetValue(command.path, command.text);
        case HeadlessCommand::Kind::Drag:
            return Drag(command.path, command.target);
        case HeadlessCommand::Kind::WaitFrames:
            return WaitFrames(command.frames);
        case HeadlessCommand::Kind::WaitSeconds:
            return WaitSeconds(command.seconds);
        // State is not wrapped in Guard here, so exceptions are caught on the spot.
        case HeadlessCommand::Kind::State: {
            try {
                return State();
            } catch (const std::exception& e) {
                return Error(std::string("state: ") + e.what());
            }
        }
    }
    return Error("unknown command");
}

HeadlessResult HeadlessDriver::ExecuteLine(std::string_view line, int lineNumber) {
    const std::string where = lineNumber > 0 ? fmt::format("line {}: ", lineNumber) : std::string{};
    auto parsed = HeadlessCommandParser::Parse(line);
    if (!parsed.ok())
        return Error(where + parsed.error);
    if (!parsed.command)
        return {true, {}};
    HeadlessResult result = Execute(*parsed.command);
    // Moves the line number behind the prefix: the 7 characters of "error: " are cut and written
    // again before it. A failed result must therefore start with that prefix, or substr drops
    // other text.
    if (!result.ok && !where.empty())
        result.output = "error: " + where + result.output.substr(7);
    return result;
}

// `lines` is kept and called on each DescribeLines, so what it refers to must live until
// RemoveStateSection gets the returned id. Ids count up, and sections print in the order they were
// added.
int HeadlessDriver::AddStateSection(std::string title,
                                    std::function<std::vector<std::string>()> lines) {
    const int id = _nextSection++;
    _sections.push_back({id, std::move(title), std::move(lines)});
    return id;
}

void HeadlessDriver::RemoveStateSection(int id) {
    std::erase_if(_sections, [id](const Section& s) { return s.id == id; });
}

namespace {

// Writes the scene lines of one DescribeLines call. It holds references to the scene manager and
// the output list, so both must outlive it.
struct Describer {
    engine::SceneManager& scenes;
    std::vector<std::string>& lines;
    // Labels already printed as part of a control. Walk takes a parent before its children, so a
    // control has claimed its caption before the label below it has its own turn and would be
    // printed twice.
    std::set<const Label*> owned;

    void Own(const std::shared_ptr<Label>& label) {
        if (label)
            owned.insert(label.get());
    }
    void Own(const std::shared_ptr<Graphic>& graphic) {
        if (auto label = std::dynamic_pointer_cast<Label>(graphic))
            owned.insert(label.get());
    }

    std::string PathFor(const engine::GameObject& object, const engine::Scene& scene) const {
        const std::string path = IndexedPathOf(object);
        // FindByPath takes the first match over all scenes. If that is not this object, for
        // example because an earlier scene has the same path, the scene name goes in front, as in
        // "Menu:Root/Play".
        if (FindByPath(scenes, path) == &object)
            return path;
        return scene.name() + ":" + path;
    }

    static std::string Interactable(const Selectable& s) {
        return std::string(" interactable=") + Bool(s.AcceptsInput());
    }

    // Gives the text of the first kind that fits, in the order tested, or "" when there is nothing
    // to tell. The controls come before label and image, so an object with a button and an image
    // is told as a button. Scroll parts, labels and images count only while enabled.
    std::string Line(const engine::GameObject& object) {
        if (auto field = object.GetComponent<InputField>()) {
            Own(field->textComponent());
            Own(field->placeholder());
            std::string line = field->isPassword() ? "input password=true" : "input";
            line += " text=" + Quote(field->displayText());
            if (field->text().empty() && field->placeholder())
                line += " placeholder=" + Quote(field->PlaceholderText());
            return line + Interactable(*field);
        }
        if (auto dropdown = object.GetComponent<Dropdown>()) {
            Own(dropdown->captionText());
            return fmt::format("dropdown value={} option={}", dropdown->value(),
                               Quote(dropdown->CurrentText())) +
                   Interactable(*dropdown);
        }
        if (auto toggle = object.GetComponent<Toggle>()) {
            std::string line = std::string("toggle on=") + Bool(toggle->isOn());
            // Only the first label is claimed; further labels below the toggle get their own
            // lines.
            if (auto caption = CaptionOf(object)) {
                Own(caption);
                line += " text=" + Quote(caption->PlainText());
            }
            return line + Interactable(*toggle);
        }
        if (auto slider = object.GetComponent<Slider>()) {
            return "slider value=" + Number(slider->value()) +
                   " min=" + Number(slider->minValue()) + " max=" + Number(slider->maxValue()) +
                   Interactable(*slider);
        }
        if (auto button = object.GetComponent<Button>()) {
            std::string line = "button";
            if (auto caption = CaptionOf(object)) {
                Own(caption);
                line += " text=" + Quote(caption->PlainText());
            }
            return line + Interactable(*button);
        }
        if (auto scroller = object.GetComponent<Scroller>(); scroller && scroller->enabled()) {
            return "scroller position=" + Number(scroller->position()) +
                   fmt::format(" selected={} count={}", scroller->selectedIndex(),
                               scroller->totalCount());
        }
        if (auto scroll = object.GetComponent<ScrollRect>(); scroll && scroll->enabled()) {
            const auto p = scroll->normalizedPosition();
            return "scroll position=(" + Number(p.x) + "," + Number(p.y) + ")";
        }
        if (auto label = object.GetComponent<Label>();
            label && label->enabled() && !owned.count(label.get())) {
            return "label text=" + Quote(label->PlainText());
        }
        if (auto image = object.GetComponent<Image>();
            image && image->enabled() && image->type() == ImageType::Filled) {
            return "image fill=" + Number(image->fillAmount());
        }
        if (auto image = object.GetComponent<Image>(); image && image->enabled() &&
                                                       image->raycastTarget() &&
                                                       object.GetComponent<PointerShield>())
            return "image shield=true";
        return {};
    }

    // An inactive or destroyed object ends the walk for its whole subtree. An object that is
    // merely invisible or outside a canvas loses only its own line, and its children are still
    // visited.
    void Walk(const engine::GameObject& object, const engine::Scene& scene) {
        if (object.IsDestroyed() || !object.activeInHierarchy())
            return;
        if (IsVisible(object) && FindCanvas(object)) {
            std::string line = Line(object);
            if (!line.empty())
                lines.push_back(PathFor(object, scene) + ": " + line);
        }
        for (const auto& child : object.children())
            Walk(*child, scene);
    }
};

}  // namespace

std::vector<std::string> HeadlessDriver::DescribeLines() const {
    std::vector<std::string> lines;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        lines.push_back("(no engine is running)");
        return lines;
    }
    auto& scenes = engine->scenes();
    Describer describer{scenes, lines, {}};
    std::vector<std::shared_ptr<engine::Scene>> all = scenes.loadedScenes();
    all.push_back(scenes.dontDestroyOnLoadScene());
    for (const auto& scene : all) {
        if (scene->GetRootGameObjects().empty())
            continue;
        // Remembers where the heading goes, so it can be taken back if the walk adds nothing below
        // it.
        const std::size_t header = lines.size();
        lines.push_back("== scene " + scene->name() + " ==");
        for (const auto& root : scene->GetRootGameObjects())
            describer.Walk(*root, *scene);
        if (lines.size() == header + 1)
            lines.pop_back();
    }
    // A section with nothing to say is left out.
    for (const auto& section : _sections) {
        try {
            // Called before the heading is pushed, so a throw leaves no heading behind and the
            // catch below writes the only one. The sections after it still run.
            std::vector<std::string> body = section.lines();
            if (body.empty())
                continue;
            lines.push_back("== " + section.title + " ==");
            for (auto& line : body)
                lines.push_back(std::move(line));
        } catch (const std::exception& e) {
            lines.push_back("== " + section.title + " ==");
            lines.push_back(std::string("error: ") + e.what());
        }
    }
    return lines;
}

std::string HeadlessDriver::Describe() const {
    std::string out;
    for (const auto& line : DescribeLines()) {
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace gorvane::ui
