#pragma once
// The prize wheel: one slice per prize with its dividers over a background of alternating
// sectors, and the spin. The game server picks the winning slice; the wheel turns through
// several full turns and stops at a random angle inside the middle part of that slice, then
// hands the slice to its caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Ease.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"

namespace gorvane {

class IAuthenticationService;
class IRouletteService;

// One slice of the wheel.
struct RoulettePieceData {
    std::shared_ptr<engine::Sprite> icon;
    std::string description;
    std::shared_ptr<engine::Sprite> backgroundColor;
    // Relative weight, 1 to 100; the server decides the prize, so it only shows in the log.
    int chance = 100;
    // Set by the wheel: the slice's position and the running sum of chances up to it.
    int index = 0;
    int weight = 0;
};

// Shows one slice.
class RoulettePiece : public engine::Component {
public:
    std::shared_ptr<ui::Image> imageIcon, backgroundColor;
    std::shared_ptr<ui::Label> textDescription;

    void Setup(const RoulettePieceData& data);
};

// Stacked filled images that show `_slices` alternating light and dark sectors.
class RouletteBackground : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> light, dark;

    // How far the sector images are turned (counter-clockwise, degrees): half a sector in
    // whole degrees (8 slices: 22); 0 without slices.
    static int SectorTurn(int slices);

    void Setup(int slices);
    int Slices() const { return _slices; }

private:
    int _slices = 0;
    std::vector<std::shared_ptr<engine::GameObject>> _sectors;
};

class Roulette : public engine::Component {
public:
    // The wheel's angles for `slices` slices, in degrees: a slice is 360 divided by the count in
    // whole degrees (7 slices: 51); the stop range is the middle 75 percent of a slice. None
    // without slices.
    struct Angles {
        float pieceAngle = 0;
        float halfPieceAngle = 0;
        float halfPieceAngleWithPaddings = 0;
    };
    static std::optional<Angles> AnglesFor(int slices);
    // Where a spin may stop for slice `index` (left and right bound, degrees; floating remainders
    // of 360 that keep the sign, so slice 0's left bound is negative).
    struct StopRange {
        float left = 0;
        float right = 0;
    };
    static StopRange StopRangeFor(const Angles& angles, int index);
    // The end angle of a spin that stops at `stop`: that many full turns back.
    static float TargetAngle(float stop, int spinDuration, int rotateSpeed);

    // Editor data.
    engine::Prefab pieceTemplate, lineTemplate;
    std::shared_ptr<engine::GameObject> pieceParent, lineParent, spinningRoulette;
    std::vector<RoulettePieceData> roulettePieceData;
    std::shared_ptr<RouletteBackground> rouletteBackground;
    int spinDuration = 5;  // seconds
    int rotateSpeed = 2;   // whole turns per second
    tween::Ease easeStyle = tween::Ease::OutQuart;
    // Draws the stop angle between two bounds, both included (tests fix it).
    std::function<float(float, float)> randomRange;

    // Asks for the daily ticket, then builds the wheel. Not awaited by the screen.
    tasks::Task<void> Setup();
    // Spins to the server's slice, then calls `callback` with it. While the wheel turns it does
    // nothing. When the spin cannot happen (the request failed, the answer is not a slice of
    // this wheel) `failed` runs instead, with the message that was logged.
    void Spin(std::function<void(const RoulettePieceData&)> callback,
              std::function<void(const std::string&)> failed = nullptr);

    bool IsBuilt() const { return _built; }
    bool IsSpinning() const { return isSpinning; }
    int SelectedIndex() const { return selectedIndex; }
    float TargetAngleOfSpin() const { return targetAngle; }
    const Angles& CurrentAngles() const { return _angles; }
    const std::vector<std::shared_ptr<engine::GameObject>>& Pieces() const { return _pieces; }
    const std::vector<std::shared_ptr<engine::GameObject>>& Lines() const { return _lines; }

private:
    void SpawnPiecesAndLines();
    void CalculateWeightsAndIndices();
    static tasks::Task<void> StartSpinAnimation(std::weak_ptr<Roulette> weak,
                                                std::shared_ptr<IRouletteService> service);
    void Fail(const std::string& message);

    Angles _angles;
    int accumulatedWeight = 0;
    int selectedIndex = -1;
    bool isSpinning = false;
    bool _built = false;
    float targetAngle = 0;
    std::function<void(const RoulettePieceData&)> action;
    std::function<void(const std::string&)> _failed;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IRouletteService> _rouletteSystem;
    std::vector<std::shared_ptr<engine::GameObject>> _pieces, _lines;
};

}  // namespace gorvane
