/*
 * Lays out the prize wheel and turns it to the slice the game server names. Setup waits for the
 * daily ticket request, then derives the angles from the slice count and spawns background
 * sectors, slices and dividers from them. Spin asks the server for a slice number, checks it
 * against the slices on the wheel, draws a stop angle within that slice and starts the turning
 * tween. One of two callbacks reports the result: the slice once the wheel has stopped, or a
 * message through Fail. The slice data must be in place before Setup, because angles and layout
 * are computed from it.
 */
#include "UI/PrizeWheel/Roulette.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Systems/Roulette/RouletteSystem.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

namespace {

// The world's sequence for the wheel.
struct WheelRandom {
    // Seeded once when the world first needs it; later draws continue the same sequence.
    std::mt19937 generator{std::random_device{}()};
};

float DefaultRandomRange(float low, float high) {
    // The generator belongs to the running world context, so wheels in one world share it.
    std::mt19937& generator =
        context::WorldContext::Running().GetOrEmplace<WheelRandom>().generator;
    // Both bounds included.
    return std::uniform_real_distribution<float>(
        low, std::nextafter(high, std::numeric_limits<float>::max()))(generator);
}

// The whole text as a decimal integer; none for anything else.
std::optional<int> ParseIndex(const json::Text& text) {
    // Gives none for null or empty text, for "7 " with a trailing space and for a number too large
    // for int. "-1" does parse, so the caller still has to check the range.
    if (text.IsNull())
        return std::nullopt;
    const std::string& value = text.Str();
    int index = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
    // Comparing the end pointer with the end of the text is what rejects "3abc", for which
    // from_chars alone would report success with 3.
    if (error != std::errc() || end != value.data() + value.size() || value.empty())
        return std::nullopt;
    return index;
}

}  // namespace

// ---- slices ----

void RoulettePiece::Setup(const RoulettePieceData& data) {
    if (imageIcon)
        imageIcon->SetSprite(data.icon);
    if (textDescription)
        textDescription->SetText(data.description);
    if (backgroundColor)
        backgroundColor->SetSprite(data.backgroundColor);
}

// Both divisions drop the fraction: 7 slices give 360 / 7 = 51, then 51 / 2 = 25.
int RouletteBackground::SectorTurn(int slices) {
    return slices > 0 ? (360 / slices) / 2 : 0;
}

// Can run again with another count, since the old sectors are destroyed first. With 0 slices the
// loop does not run, so there is no division by zero.
void RouletteBackground::Setup(int slices) {
    _slices = slices;
    for (const auto& sector : _sectors)
        engine::GameObject::Destroy(sector);
    _sectors.clear();
    engine::GameObject* self = gameObject();
    if (!self)
        return;
    for (int i = 0; i < slices; ++i) {
        auto sector = engine::GameObject::Create("Sector" + std::to_string(i), self);
        auto image = sector->AddComponent<ui::Image>();
        image->SetSprite(i % 2 == 0 ? light : dark);
        image->SetType(ui::ImageType::Filled);
        image->SetFillMethod(ui::FillMethod::Radial360);
        image->SetPreserveAspect(true);
        // Each image covers less of the circle than the one before and lies over it, leaving one
        // slice of the earlier image visible. With 8 slices the fills are 1, 0.875, 0.75 and so on
        // down to 0.125.
        image->SetFillAmount(1.0f - static_cast<float>(i) / static_cast<float>(slices));
        auto& transform = sector->transform();
        transform.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        transform.SetPivot({0.5f, 0.5f});
        transform.SetSizeDelta(self->transform().sizeDelta());
        // The half-sector turn puts the middle of a sector, rather than its edge, where the
        // slice's content is.
        transform.localEulerAngles.z = static_cast<float>(SectorTurn(slices));
        _sectors.push_back(std::move(sector));
    }
    if (auto own = GetComponent<ui::Image>())
        own->SetPreserveAspect(true);
}

// ---- angles ----

std::optional<Roulette::Angles> Roulette::AnglesFor(int slices) {
    // With 8 slices the results are 45, 22.5 and 16.875 degrees. The last one takes a quarter off
    // the half slice, which keeps the stop away from the dividers.
    if (slices <= 0)
        return std::nullopt;
    Angles angles;
    angles.pieceAngle = static_cast<float>(360 / slices);
    angles.halfPieceAngle = angles.pieceAngle * 0.5f;
    angles.halfPieceAngleWithPaddings = angles.halfPieceAngle - angles.halfPieceAngle * 0.25f;
    return angles;
}

// For 8 slices and index 3 the centre is 135, so the range is 118.125 to 151.875. For an index on
// the wheel the right bound stays below 360, so left does not pass right, as the random draw
// requires.
Roulette::StopRange Roulette::StopRangeFor(const Angles& angles, int index) {
    const float centre = angles.pieceAngle * static_cast<float>(index);
    return {std::fmod(centre - angles.halfPieceAngleWithPaddings, 360.0f),
            std::fmod(centre + angles.halfPieceAngleWithPaddings, 360.0f)};
}

// With 5 seconds and 2 turns per second this takes off 3600 degrees: a stop of 130 becomes -3470,
// the same position as 130 but reached after many turns.
float Roulette::TargetAngle(float stop, int spinDuration, int rotateSpeed) {
    return stop - static_cast<float>(spinDuration * rotateSpeed * 360);
}

// ---- building ----

tasks::Task<void> Roulette::Setup() {
    std::weak_ptr<Roulette> weak = std::static_pointer_cast<Roulette>(shared_from_this());
    auto authentication = services::GetService<IAuthenticationService>();
    if (!authentication)
        co_return;
    _authenticationService = authentication;
    // Stored before the wait, so Spin can reuse this connection object.
    auto service = std::make_shared<RouletteSystem>(authentication->FetchUserSocket());
    _rouletteSystem = service;
    tasks::Task<void> daily = service->DailyTicketRpc();
    co_await daily;
    auto self = weak.lock();
    const int slices = static_cast<int>(self->roulettePieceData.size());
    // The angles must be set before the spawning below, which places slices and dividers by them.
    self->_angles = AnglesFor(slices).value_or(Angles{});
    if (self->rouletteBackground)
        self->rouletteBackground->Setup(slices);
    self->SpawnPiecesAndLines();
    self->CalculateWeightsAndIndices();
    self->_built = true;
}

// Removes the objects of an earlier build first, so a repeated Setup does not stack a second set
// on the wheel.
void Roulette::SpawnPiecesAndLines() {
    for (const auto& object : _pieces)
        engine::GameObject::Destroy(object);
    for (const auto& object : _lines)
        engine::GameObject::Destroy(object);
    _pieces.clear();
    _lines.clear();
    for (std::size_t i = 0; i < roulettePieceData.size(); ++i) {
        const float turn = static_cast<float>(i) * _angles.pieceAngle;
        if (pieceParent && pieceTemplate.IsValid()) {
            auto piece = engine::Instantiate(pieceTemplate, pieceParent->transform().position(),
                                             pieceParent.get());
            piece->SetName("Piece" + std::to_string(i));
            // Clockwise as seen on screen.
            piece->transform().localEulerAngles.z = -turn;
            if (auto view = piece->GetComponent<RoulettePiece>())
                view->Setup(roulettePieceData[i]);
            _pieces.push_back(std::move(piece));
        }
        if (lineParent && lineTemplate.IsValid()) {
            auto line = engine::Instantiate(lineTemplate, lineParent->transform().position(),
                                            lineParent.get());
            line->SetName("Line" + std::to_string(i));
            // A divider lies half a slice past the centre of its slice: with 8 slices at -22.5,
            // -67.5 and so on.
            line->transform().localEulerAngles.z = -(_angles.halfPieceAngle + turn);
            _lines.push_back(std::move(line));
        }
    }
}

// Chances of 100, 0 and 50 give weights 100, 101 and 151, as a chance below 1 counts as 1. The
// index set here is the slice's position in the list, the same number the server's answer is
// compared with.
void Roulette::CalculateWeightsAndIndices() {
    accumulatedWeight = 0;
    for (std::size_t i = 0; i < roulettePieceData.size(); ++i) {
        auto& piece = roulettePieceData[i];
        piece.index = static_cast<int>(i);
        if (piece.chance <= 0)
            piece.chance = 1;
        accumulatedWeight += piece.chance;
        piece.weight = accumulatedWeight;
        log::Info("({}){}:{}", piece.index, piece.description, piece.weight);
    }
}

// ---- spinning ----

void Roulette::Spin(std::function<void(const RoulettePieceData&)> callback,
                    std::function<void(const std::string&)> failed) {
    if (isSpinning)
        return;
    action = std::move(callback);
    _failed = std::move(failed);
    auto service = _rouletteSystem;
    // Without a service kept from Setup, a new one is made for this spin alone.
    if (!service) {
        if (auto authentication = services::GetService<IAuthenticationService>())
            service = std::make_shared<RouletteSystem>(authentication->FetchUserSocket());
    }
    if (!service) {
        Fail("Roulette: there is no game server to spin with");
        return;
    }
    Spawn(StartSpinAnimation(std::static_pointer_cast<Roulette>(shared_from_this()), service));
}

// The callback is taken out of the field before it runs, so one failure reports once and the
// callback is free to start another spin.
void Roulette::Fail(const std::string& message) {
    log::Error("{}", message);
    isSpinning = false;
    if (auto failed = std::exchange(_failed, nullptr))
        failed(message);
}

tasks::Task<void> Roulette::StartSpinAnimation(std::weak_ptr<Roulette> weak,
                                               std::shared_ptr<IRouletteService> service) {
    tasks::Task<json::Text> request = service->WheelOfFortuneRpc();
    auto answer = co_await tasks::Try(request);
    auto self = weak.lock();
    if (!answer) {
        self->Fail("Roulette: the spin failed: " + answer.Message());
        co_return;
    }
    const auto index = ParseIndex(*answer);
    if (!index) {
        self->Fail("Roulette: the server's answer is not a slice: " +
                   (answer->IsNull() ? std::string("(none)") : answer->Str()));
        co_return;
    }
    const int slices = static_cast<int>(self->roulettePieceData.size());
    // A negative number or one past the last slice would index outside the slice list when the
    // spin ends.
    if (*index < 0 || *index >= slices) {
        self->Fail("Roulette: the server's slice " + std::to_string(*index) +
                   " is not on this wheel of " + std::to_string(slices) + " slices");
        co_return;
    }
    self->selectedIndex = *index;
    const Angles& angles = self->_angles;
    const StopRange range = StopRangeFor(angles, *index);
    // A function set in randomRange replaces the world's generator, which makes the stop angle
    // predictable.
    const auto draw = self->randomRange ? self->randomRange : DefaultRandomRange;
    const float stop = draw(range.left, range.right);
    self->targetAngle = TargetAngle(stop, self->spinDuration, self->rotateSpeed);
    log::Info("SelectedIndex:{}, Angle:{}", *index, angles.pieceAngle * static_cast<float>(*index));
    log::Info("left/right/random:{}/{}/{}", range.left, range.right, stop);
    log::Info("targetAngle:{}", self->targetAngle);
    self->isSpinning = true;

    // Holds the wheel weakly, so a running tween does not keep it alive, and a wheel destroyed in
    // mid-spin reports nothing.
    auto finish = [weak] {
        auto wheel = weak.lock();
        if (!wheel || wheel->IsDestroyed())
            return;
        // The state is cleared before the callback, so the callback may call Spin again. The
        // callback is copied out of the field because such a call would overwrite it while it
        // runs.
        wheel->isSpinning = false;
        wheel->_failed = nullptr;
        if (auto callback = wheel->action)
            callback(wheel->roulettePieceData[static_cast<std::size_t>(wheel->selectedIndex)]);
    };
    // With no object to turn there is no animation, and the result is reported at once.
    if (!self->spinningRoulette) {
        finish();
        co_return;
    }
    // The end angle lies many turns away, so the tween needs the mode that goes beyond 360 degrees
    // instead of the short way round.
    tween::Rotate(*self->spinningRoulette, {0, 0, self->targetAngle},
                  static_cast<float>(self->spinDuration), tween::RotateMode::FastBeyond360)
        ->SetEase(self->easeStyle)
        ->OnComplete(finish);
}

}  // namespace gorvane
