/*
 * Manual test components that exercise services, tweens, downloads and cards in a running scene.
 * Some act in Start, others poll the keyboard in Update or wait for a button. Calls that take time
 * run as tasks which the frame does not wait for, so their code holds on to what it needs or
 * checks after a wait whether the component still exists. The components do not depend on each
 * other.
 */
#include "Developers/TestScripts/ServiceTestScripts.h"

#include <stdexcept>

#include "Backend/Services/IAuthenticationService.h"
#include "Developers/Common/TextureRequest.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Missions/MissionInfoTemplate.h"

namespace gorvane {

// ---- BattleMockManager -------------------------------------------------------------------

std::shared_ptr<engine::GameObject> BattleMockManager::CallMissile() {
    // The counter moves before the lookup, so it names the entry last asked for. Past the end of
    // vfxs, at throws std::out_of_range.
    ++count;
    const engine::Prefab& templ = vfxs.at(static_cast<std::size_t>(count));
    // Without mon1 the effect appears at the zero position and keeps the rotation it was created
    // with.
    const engine::Vector3 position = mon1 ? mon1->position() : engine::Vector3{};
    auto spawned = engine::Instantiate(templ, position);
    if (mon1)
        spawned->transform().localEulerAngles = mon1->localEulerAngles;
    return spawned;
}

// ---- DisconnectTest ----------------------------------------------------------------------

void DisconnectTest::Update(float) {
    if (!engine::CurrentEngine().keyboard().GetKeyDown(engine::KeyCode::A))
        return;
    auto authentication = services::GetService<IAuthenticationService>();
    if (!authentication) {
        log::Error("DisconnectTest: there is no authentication service");
        return;  // stays in place
    }
    authentication->Logout().Forget();
    // Removing only this component after the request means that a second press of A cannot log out
    // again through it.
    engine::GameObject::DestroyComponent(this);
}

// ---- SetBattleTeamTest -------------------------------------------------------------------

void SetBattleTeamTest::Start() {
    // The services are fetched once; if either was not registered at this point, later key presses
    // end in the logic_error of SetBattleTeamAsync.
    _userDatabaseService = services::GetService<IMonsterRosterData>();
    _battleTeams = services::GetService<IBattleTeamData>();
}

void SetBattleTeamTest::Update(float) {
    const engine::Keyboard& keys = engine::CurrentEngine().keyboard();
    // The keys are checked separately, so two digits pressed in the same frame start two
    // independent saves.
    for (int digit = 0; digit <= 4; ++digit)
        if (keys.GetKeyDown(engine::DigitKey(digit)))
            SetBattleTeamAsync(digit).Forget();
}

tasks::Task<void> SetBattleTeamTest::SetBattleTeamAsync(int value) {
    // These local copies share ownership of the services, so they stay alive across the awaits
    // below even if the component goes away.
    std::shared_ptr<IMonsterRosterData> service = _userDatabaseService;
    std::shared_ptr<IBattleTeamData> teamData = _battleTeams;
    if (!service || !teamData)
        throw std::logic_error("SetBattleTeamTest: there is no player data service");
    std::vector<MonsterDbo> monsters;
    // A null roster counts as an empty one, which makes keys 1 to 3 throw in firstMonsters.
    if (auto roster = service->GetMonsters(false))
        for (const auto& entry : *roster)
            monsters.push_back(entry.second);
    std::vector<BattleTeamDbo> teams;
    if (auto saved = teamData->FetchBattleTeams())
        teams = *saved;
    // The NFT ids of the first `n` monsters; a shorter roster throws std::out_of_range.
    auto firstMonsters = [&monsters](std::size_t n) {
        auto ids = json::List<json::Text>::Empty();
        for (std::size_t i = 0; i < n; ++i)
            ids.push_back(monsters.at(i).NftId);
        return ids;
    };
    std::vector<SetBattleTeamPayload> payloads;
    // The digit chooses what is sent: 0 names the first saved team and sets no monsters, 1 to 3
    // send that many monsters without setting a team id, and 4 gives every saved team the same
    // first three monsters. With a roster of A, B and C, key 2 sends one payload holding the ids
    // of A and B. Without saved teams, 0 and 4 send nothing.
    switch (value) {
        case 0:
            if (!teams.empty()) {
                SetBattleTeamPayload payload;
                payload.TeamId = teams.front().Id;
                payloads.push_back(std::move(payload));
            }
            break;
        case 1:
        case 2:
        case 3: {
            SetBattleTeamPayload payload;
            payload.MonsterIds = firstMonsters(static_cast<std::size_t>(value));
            payloads.push_back(std::move(payload));
            break;
        }
        case 4:
            for (const BattleTeamDbo& team : teams) {
                SetBattleTeamPayload payload;
                payload.TeamId = team.Id;
                // The payloads are complete before the first save, so a roster of two monsters
                // throws here with nothing sent.
                payload.MonsterIds = firstMonsters(3);
                payloads.push_back(std::move(payload));
            }
            break;
        default:
            break;
    }
    // Saves go out one at a time, and one that throws keeps the remaining teams from being sent.
    for (SetBattleTeamPayload& payload : payloads) {
        payload.BattleMode = BattleMode::None;
        tasks::Task<SetBattleTeamResponse> saving = teamData->SetBattleTeamAsync(payload);
        co_await saving;
    }
}

// ---- ScaleTweenTestScript ----------------------------------------------------------------

void ScaleTweenTestScript::Start() {
    if (!_buttonHolder)
        return;
    // The holder grows to 1.3 times in one second and shrinks back, and -1 repeats this without
    // end. The tween is kept so that TestStopAnimation2 can stop it.
    _scaleTween = tween::Scale(*_buttonHolder, engine::Vector3{1.3f, 1.3f, 1.3f}, 1.0f)
                      ->SetLoops(-1, tween::LoopType::Yoyo)
                      ->SetEase(tween::Ease::InOutSine);
}

void ScaleTweenTestScript::Update(float) {
    if (engine::CurrentEngine().keyboard().GetKeyUp(engine::KeyCode::Escape))
        TestStopAnimation2().Forget();
}

tasks::Task<void> ScaleTweenTestScript::TestStopAnimation2() {
    if (!_buttonHolder)
        co_return;
    // A second tween brings the holder to scale 1 in half a second, and the looping one is stopped
    // only after that.
    tasks::Task<void> easing =
        tween::Scale(*_buttonHolder, engine::Vector3{1, 1, 1}, 0.5f)->Completion();
    co_await easing;
    // The component may have been destroyed during that half second, and _scaleTween is null if
    // Start found no holder.
    if (IsDestroyed() || !_scaleTween)
        co_return;
    _scaleTween->Complete();
    _scaleTween->Pause();
}

// ---- ImageWebRequestTest -----------------------------------------------------------------

std::string ImageWebRequestTest::GatewayAddress(const std::string& ipfsUrl) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = ipfsUrl.find('/', start);
        // On the last piece slash is npos, so the count is huge and substr cuts it to the rest of
        // the string.
        parts.push_back(ipfsUrl.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return BaseUrl + parts.at(2) + "/" + parts.at(3);
}

void ImageWebRequestTest::Start() {
    const std::string initial = InitialUrl();
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = initial.find('/', start);
        // The pieces are logged before the address is built, so they are visible even when
        // GatewayAddress throws.
        log::Info("Substring: {}", initial.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // GatewayAddress runs before the task exists, so its exception leaves Start directly and no
    // download begins.
    _download = DownloadImage(GatewayAddress(initial));
    _download.Forget();
}

tasks::Task<void> ImageWebRequestTest::DownloadImage(std::string address) {
    // A client set beforehand is used as it is; otherwise one is made and kept for later requests.
    if (!_httpClient)
        _httpClient = std::make_shared<http::HttpClient>();
    tasks::Task<TextureRequestResult> request = RequestTextureAsync(_httpClient, address);
    TextureRequestResult result = co_await request;
    // The component may be gone by the time the answer arrives, so its members are not touched
    // before this check.
    if (IsDestroyed())
        co_return;
    if (result.connectionError) {
        log::Error("{}", result.error);
        co_return;
    }
    if (!result.texture) {
        // An error status or an answer that is no picture: logged, the picture stays.
        log::Error("ImageWebRequestTest: {}", result.error);
        co_return;
    }
    // The sprite covers the full size of the downloaded picture, whatever that is.
    const engine::Rect whole{0, 0, static_cast<float>(result.texture->width()),
                             static_cast<float>(result.texture->height())};
    if (_yourImage)
        _yourImage->SetSprite(render2d::CreateSprite(result.texture, whole, {0, 0}));
}

// ---- UI_Animation_Tester -----------------------------------------------------------------

void UI_Animation_Tester::Start() {
    if (!_missionCardTestButton)
        return;
    std::weak_ptr<engine::Object> weak = weak_from_this();
    // Hold ties the subscription to this component, and the weak reference covers a click that
    // arrives after its destruction.
    Hold(_missionCardTestButton->onClick.AddListener([weak, this] {
        auto alive = weak.lock();
        if (alive && !alive->IsDestroyed())
            HandleMissionCardButtonClick();
    }));
}

std::shared_ptr<MissionInfoTemplate> UI_Animation_Tester::HandleMissionCardButtonClick() {
    MissionDbo mission;
    mission.Name = "Test Mission";
    mission.Id = "TestID";
    mission.Description = "Test";
    mission.DificultLevel = DificultLevel::easy;
    mission.MissionProgression.MissionType = MissionType::DoDamageTotal;
    mission.MissionProgression.Total = 5;
    mission.MissionProgression.Progression = 1;
    mission.MissionProgression.Genesis = Genesis::None;
    mission.Reward = 2;
    mission.Completed = false;
    mission.StartTime = 0;
    mission.FinishTime = 0;
    auto card = engine::Instantiate(_missionTemplate, _missionContainer.get());
    auto info = card ? card->GetComponent<MissionInfoTemplate>() : nullptr;
    // A failed instantiation and a template without the component both end here, so Setup has a
    // card to work on.
    if (!info)
        throw std::logic_error("UI_Animation_Tester: the template has no mission card");
    info->Setup(mission);
    // The mission was set up with a progression of 1 out of 5; this call passes 5, the same number
    // as Total.
    info->UpdateProgression(5, std::string(ProgressFormat));
    return info;
}

}  // namespace gorvane
