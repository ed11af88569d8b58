#pragma once
// The engine of the headless front end: finds objects by path, clicks,
// types, toggles, sets values and drags through the simulated pointer, runs
// frames, and describes what is visible. Every operation answers one result
// (a line, or several for the state) and never throws: a bad path, a widget
// that takes no input or a failing handler is an "error: ..." line.
//
// State format, one widget per line, in scene, root and child order:
//   == scene <name> ==
//   <path>: <kind> key=value ...
// kinds: button, toggle, slider, dropdown, input, label, image (filled
// images, and images that shield what is under them), scroll, scroller;
// keys: text, placeholder, on, value, option, fill, shield, position,
// selected, count, interactable. A name repeated among its siblings is
// written with its place from the second on: "Grid/EmptyCell[2]". Texts are quoted
// with \" \\ \n escapes; a password field shows its masked text. A path
// that would find an object of an earlier scene is written "Scene:path".
// Sections the app adds follow as "== <title> ==" and their lines.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/HeadlessCommandParser.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane::ui {

struct HeadlessResult {
    bool ok = true;
    std::string output;  // "ok: ..." / "error: ..." / the state lines
};

class HeadlessDriver {
public:
    // `frame` runs one frame of `frameDelta` seconds (the current engine's
    // frame when unset).
    explicit HeadlessDriver(std::function<void(float)> frame = {}, float frameDelta = 1.0f / 60.0f);

    HeadlessResult Click(std::string_view path);
    HeadlessResult Type(std::string_view path, std::string_view text);
    HeadlessResult SetToggle(std::string_view path, bool on);
    HeadlessResult SetValue(std::string_view path, std::string_view value);
    HeadlessResult Drag(std::string_view from, std::string_view to);
    // Moves the pointer over `path`: the objects it leaves hear the exit,
    // the ones it enters the enter.
    HeadlessResult Hover(std::string_view path);
    HeadlessResult WaitFrames(int frames);
    HeadlessResult WaitSeconds(double seconds);
    HeadlessResult State() const { return {true, Describe()}; }

    HeadlessResult Execute(const HeadlessCommand& command);
    // Parses and runs one line; a blank or comment line gives an empty ok
    // result. `lineNumber` > 0 is named in errors.
    HeadlessResult ExecuteLine(std::string_view line, int lineNumber = 0);

    // What is visible now (format above), ending with a new line.
    std::string Describe() const;
    std::vector<std::string> DescribeLines() const;

    // Extra state sections (the app's active screen, history): `lines` is
    // asked at each Describe (a section without lines is left out). Returns an
    // id for RemoveStateSection.
    int AddStateSection(std::string title, std::function<std::vector<std::string>()> lines);
    void RemoveStateSection(int id);

    // The object at `path`, or null with `error` set.
    engine::GameObject* Find(std::string_view path, std::string& error) const;

    PointerInput& pointer() { return _pointer; }
    float frameDelta() const { return _frameDelta; }

private:
    HeadlessResult Guard(const char* verb, std::string_view path,
                         const std::function<HeadlessResult()>& body);
    void RunFrame();
    std::string HandlerErrors(const char* verb, std::string_view path);

    std::function<void(float)> _frame;
    float _frameDelta;
    PointerInput _pointer;
    struct Section {
        int id;
        std::string title;
        std::function<std::vector<std::string>()> lines;
    };
    std::vector<Section> _sections;
    int _nextSection = 1;
};

}  // namespace gorvane::ui
