#pragma once
// Small scene components with which developers exercise one service or widget by a key press, a
// button or their own start-up. Each acts only where a developer places it in a scene.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class MissionInfoTemplate;

// Spawns the effect templates one after the other at `mon1` (CallMissile has no caller in the
// client: a control of the scene calls it).
class BattleMockManager : public engine::Component {
public:
    // Editor-set; `mon2` is read by no operation.
    engine::Transform* mon1 = nullptr;
    engine::Transform* mon2 = nullptr;
    std::vector<engine::Prefab> vfxs;
    int count = 0;

    // Spawns vfxs[count + 1] at mon1's world position and rotation (the first call spawns the
    // second template). A call after the last template throws std::out_of_range, with `count`
    // already grown.
    std::shared_ptr<engine::GameObject> CallMissile();
};

// The A key logs out once, then the component removes itself.
class DisconnectTest : public engine::Component {
public:
    DisconnectTest() { EnableUpdate(); }

protected:
    void Update(float deltaTime) override;
};

// The main row's digit keys 0 to 4 save battle teams built from the roster and the saved teams.
class SetBattleTeamTest : public engine::Component {
public:
    SetBattleTeamTest() { EnableUpdate(); }

    std::shared_ptr<IMonsterRosterData> _userDatabaseService;
    std::shared_ptr<IBattleTeamData> _battleTeams;

    // 0: the first saved team without monsters; 1 to 3: a new team of the first one to three
    // monsters; 4: every saved team with the first three monsters; other values send nothing.
    tasks::Task<void> SetBattleTeamAsync(int value);

protected:
    void Start() override;
    void Update(float deltaTime) override;
};

// Scales its holder up and down without end; releasing Escape eases it back to 1 and stops.
class ScaleTweenTestScript : public engine::Component {
public:
    ScaleTweenTestScript() { EnableUpdate(); }

    // Editor-set.
    std::shared_ptr<engine::GameObject> _buttonHolder;
    tween::TweenPtr _scaleTween;

    tasks::Task<void> TestStopAnimation2();

protected:
    void Start() override;
    void Update(float deltaTime) override;
};

// Loads an NFT picture by its IPFS address through an IPFS HTTP gateway and shows it.
class ImageWebRequestTest : public engine::Component {
public:
    // Settings: the sample picture's content id and the gateway's base URL (ending in "/ipfs/").
    std::string _contentId;
    std::string BaseUrl;
    // Editor-set; `_yourRawImage` is read by no operation.
    std::shared_ptr<ui::Image> _yourImage;
    std::shared_ptr<ui::RawImage> _yourRawImage;
    // The client the requests go through (made on first use when unset).
    std::shared_ptr<http::HttpClient> _httpClient;

    // "ipfs://" + content id + "/2004.png".
    std::string InitialUrl() const { return "ipfs://" + _contentId + "/2004.png"; }
    // The gateway address of an "ipfs://<id>/<file>" address: BaseUrl + id + "/" + file.
    std::string GatewayAddress(const std::string& ipfsUrl) const;
    tasks::Task<void> DownloadImage(std::string address);

    // The request of the start-up (none before it).
    const tasks::Task<void>& Download() const { return _download; }

protected:
    void Start() override;

private:
    tasks::Task<void> _download;
};

// Each click of its button adds a sample mission card that animates to complete.
class UI_Animation_Tester : public engine::Component {
public:
    static constexpr const char* ProgressFormat = "{0} of {1}";

    // Editor-set.
    engine::Prefab _missionTemplate;
    std::shared_ptr<ui::Button> _missionCardTestButton;
    std::shared_ptr<engine::GameObject> _missionContainer;

    std::shared_ptr<MissionInfoTemplate> HandleMissionCardButtonClick();

protected:
    void Start() override;
};

}  // namespace gorvane
