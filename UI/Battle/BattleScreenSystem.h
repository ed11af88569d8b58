#pragma once
// The screen on which a battle is played. It sets up the HUD's managers,
// hands its canvas to the battle camera, clears the monster figures of
// earlier screens, shows a popup while the opponent is disconnected and, at
// the end of the match, opens the result screen once and closes itself. A match
// that can only go on through a rejoin (the connection came back after the
// server dropped the player's place) takes the player to the lobby, which
// offers the rejoin.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"
#include "core/Core/SceneSystem.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IMonsterPersistence;
class MonsterSpawnSystemSettings;
class SpawnPoints;

// `name` made safe to place in rich text: no character of it opens a tag.
std::string EscapeRichText(const std::string& name);

class BattleScreenSystem : public UIScreen {
public:
    static constexpr int ShowResultDelay = 1600;
    static constexpr const char* BattleSortingLayerName = "BattleHud";
    // Shown when the build has no result screen yet.
    static constexpr const char* MatchEndedMessage = "The battle has ended.";
    // Shown when the build has no lobby to rejoin from.
    static constexpr const char* RejoinFromLobbyMessage =
        "The connection is back: rejoin the battle from the battle lobby.";

    // Editor data.
    std::vector<std::shared_ptr<Manager>> _managers;
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<engine::GameObject> _waitOtherPlayerContainer;
    std::shared_ptr<ui::Label> _waitOtherPlayerText;
    std::shared_ptr<ui::Label> _waitOtherPlayerTimerText;
    std::shared_ptr<ScreenData> _battleResultScreenData;
    // Where a match that needs a rejoin goes on: the lobby offers it.
    std::shared_ptr<ScreenData> _battleLobbyScreenData;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints;
    std::vector<std::shared_ptr<SpawnPoints>> _farSpawnPoints;

    void Setup() override;
    void Dispose() override;
    void SetWaitOtherPlayer(bool value);

    bool IsBattleResultScreenCalled() const { return _isBattleResultScreenCalled; }

private:
    void HandleEndMatch();
    tasks::Task<void> OpenBattleResultScreenAsync();
    tasks::Task<void> OpenBattleLobbyForRejoinAsync();
    void ShowWaitOtherPlayer(const std::string& username, bool show);

    services::ListenerSet _eventHandles;
    bool _isBattleResultScreenCalled = false;
    bool _leavingForRejoin = false;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    // The roster's layout reads the list while it runs.
    std::vector<MonsterDbo> _noMonsters;
};

}  // namespace gorvane
