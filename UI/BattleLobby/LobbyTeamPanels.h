#pragma once
// The battle lobby's three views of the battle team: the slot cards on which the player adds
// and inspects monsters (MonsterCardLobby, driven by MonsterCardLobbyManager, which also sends
// every team change to the server through the lobby, one request at a time), the profile slots
// with each member's photo, nickname and a button that takes it out of the team
// (MonsterProfile, MonsterProfileManager), and the info panel of the monster last picked
// (MonsterDataInfoManager with one MonsterAbilityImages per shown ability).
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilitySlotDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/BattleLobby/LobbyEvents.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class CameraDeaphRendering;
class IMonster;
class IMonsterPersistence;
class SkillAbilityGenesisIconData;
class MonsterTierIconShowUI;
class GenesisIconShowUI;
struct RemoveMonsterEvent;

class MonsterCardLobby : public engine::Component, public IMonsterCard {
public:
    static constexpr const char* EnergyFomat = "{0}%";

    // Editor-set. `_cameraRef` renders the slot's camera into a texture shown on the card.
    std::shared_ptr<CameraDeaphRendering> _cameraRef;
    std::shared_ptr<ui::Button> _monsterButtonClick;
    std::shared_ptr<engine::GameObject> _selectedMonsterImage;
    std::shared_ptr<ui::Label> _staminaText;

    std::string MonsterNftId() const override { return _monster.NftId.Str(); }
    void Setup(int index) override;
    void ChangeSelectMonsterButton(const MonsterDbo& monster, int index) override;

    void HandleCardOnClick();
    void RemoveMonsterEventMethod(const RemoveMonsterEvent& event);
    void HandleConfirmSelectMonsterEventEvent(const ConfirmSelectMonsterEvent& event);

    int Index() const { return _index; }
    // "76%" for 0.756.
    static std::string StaminaText(float percentage);

protected:
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    void SetStaminaBadgeActive(bool active);

    MonsterDbo _monster{};
    int _index = 0;
    bool _wired = false;
    services::ListenerSet _eventHandles;
};

class MonsterCardLobbyManager : public Manager {
public:
    void Setup() override;
    void Dispose() override;

    void SetupMonstersInCards();
    void HandleCardOnChangeValue(int index);
    tasks::Task<void> RequestChangeTeam(std::vector<MonsterDbo> monsters);
    void HandleResponseChangeMonstersAction(const SetBattleMonstersResponse& response);

    // The cards, slot 0 first.
    const std::vector<std::shared_ptr<MonsterCardLobby>>& Cards() const { return _monsterCards; }
    bool AwaitingChangeTeamResponse() const { return _awaitingChangeTeamResponse; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    std::vector<std::shared_ptr<MonsterCardLobby>> _monsterCards;
    bool _awaitingChangeTeamResponse = false;
    int _monstersCount = 0;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _eventHandles;
    services::Subscription _teamChange;
};

// One ability icon of the info panel.
class MonsterAbilityImages : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Image> _costValueImage, _abilityImage, _genesisImage;

    // Shows the ability of `slot` (its cost fill and icon, and with `genesisIconData` the energy
    // badge of its first element); hidden when the catalogue has no such ability.
    tasks::Task<void> Setup(AbilitySlotDbo slot,
                            std::shared_ptr<SkillAbilityGenesisIconData> genesisIconData);
    const std::string& AbilityName() const { return _abilityName; }

private:
    void SetShown(bool shown);
    std::string _abilityName;
};

class MonsterDataInfoManager : public engine::Component {
public:
    static constexpr int MaxLevel = 90;
    static constexpr const char* MaxLevelText = "Max Level";
    static constexpr const char* ExpNextLevelText = "{0} XP to Level {1}";
    // The remote-content key of the elements' energy icons.
    static constexpr const char* skillsGenesisIconDataID = "SkillAbilityGenesisIconData";

    // Editor-set.
    std::shared_ptr<ui::Label> _monsterNameText, _levelText, _currentExpText, _powerText,
        _healthText, _dexterityText, _speedText, _strengthText, _focusText;
    std::shared_ptr<ui::Image> _expBarImage;
    std::shared_ptr<MonsterTierIconShowUI> _tierIconShowUI;
    std::shared_ptr<GenesisIconShowUI> _genesisIconShowUI;
    std::vector<std::shared_ptr<MonsterAbilityImages>> _abilities;

    void Setup();
    void HandleConfirmSelectMonsterEventEvent(const ConfirmSelectMonsterEvent& event);
    void RemoveMonsterEventMethod(const RemoveMonsterEvent& event);
    // Loads the energy icons, then sets up each ability image with slot j + 1.
    tasks::Task<void> SetupAbilities(json::List<AbilitySlotDbo> abilities);

    int CurrentIndexValue() const { return _currentIndexValue; }
    // The experience label and bar fill of a monster (floating point: no unsigned wrap).
    struct ExperienceView {
        std::string text;
        float fill = 0;
    };
    static ExperienceView Experience(std::uint32_t level, std::uint32_t xp, std::uint32_t nextLvl);

protected:
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    int _currentIndexValue = -1;
    services::ListenerSet _eventHandles;
};

class MonsterProfile : public engine::Component {
public:
    static constexpr std::size_t MaxCharsToNickname = 9;
    static constexpr const char* SuspensionPoints = "...";
    static constexpr std::size_t WholeNicknameLimit = 13;

    // Editor-set.
    std::shared_ptr<ui::Label> _monsterNameText;
    std::shared_ptr<ui::RawImage> _rawImage;
    std::shared_ptr<ui::Button> _closeButton;

    services::Action<int> OnRemoveValue;

    void Setup(const std::shared_ptr<IMonster>& monster, int index);
    void SetMonster(const std::shared_ptr<IMonster>& monster);
    void SetNickname(const std::string& nickname);
    void SetActive(bool value);
    void HandleCloseButtonClick();
    void Dispose();
    // A nickname as the slot shows it: whole up to 13 characters, else its first 9 and "...".
    static std::string ShownNickname(const std::string& nickname);

private:
    tasks::Task<void> CreateRendererCamera();

    int _index = 0;
    bool _wired = false;
    std::shared_ptr<IMonster> _monster;
};

class MonsterProfileManager : public Manager {
public:
    // Editor-set: slot i at index i.
    std::vector<std::shared_ptr<MonsterProfile>> _monsterProfiles;

    void Setup() override;
    void Dispose() override;
    void HandleRemoveMonsterEvent(int index);

private:
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
