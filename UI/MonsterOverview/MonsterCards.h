#pragma once
// The card widgets that show one monster: the picker card (a toggle with the monster's name,
// level, first genesis and picture, raising MonsterCardSelectedEvent when switched on), the card
// family that shows a spawned monster's render texture and marks the roster's selected monster,
// and a second team card. MonsterCard and MonsterPhoto serve as the battle lobby's team cards.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

class IMonsterPersistence;

enum class DefaultMonsterSelected { Unselected = 0, Selected = 1 };

// A team card of the battle lobby: the lobby's team-card manager sets every card up with its
// slot index and hands the filled slots their monster.
class IMonsterCard {
public:
    virtual ~IMonsterCard() = default;
    virtual std::string MonsterNftId() const = 0;
    virtual void Setup(int index) = 0;
    virtual void ChangeSelectMonsterButton(const MonsterDbo& monster, int index) = 0;
};

// The picker's card. The picker creates it once (Initialize) and fills it on every page render.
class SelectMonsterCard : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Toggle> _selectedMonsterToggle;
    std::shared_ptr<GenesisIconShowUI> _monsterGenesis;
    std::shared_ptr<ui::Label> _monsterNameText, _monsterLevelText;
    std::shared_ptr<ui::Image> _monsterImage;
    std::shared_ptr<ui::Image> _monsterInBattleTeamImage;  // switched by the picker
    DefaultMonsterSelected _defaultMonsterCardSelected = DefaultMonsterSelected::Unselected;
    float _strengthMult = 0.2f;
    float _duration = 0.5f;
    int _vibrato = 3;

    // Called with the record's NFT id when the card is switched on (the picker then switches the
    // other cards off).
    std::function<void(const std::string&)> SingleCardSelectedEvent;
    int CardIndex = 0;

    std::string MonsterNftId() const { return _monster.NftId.Str(); }
    std::vector<Genesis> MonsterGeneris() const;

    // Gives the toggle its switch-on sound and hooks the selection handler.
    void Initialize();
    // Fills the card with a copy of `monster` at roster index `index`; a null sprite keeps the
    // picture. The toggle takes the editor default (a change runs the selection handler), and the
    // card's scale is punched. Without the event bus the card stays as it was.
    void Setup(const MonsterDbo& monster, int index, std::shared_ptr<engine::Sprite> monsterSprite);
    // Switches the card on exactly when `nftId` is its record's (a toggle already in that state
    // runs nothing).
    void UpdateToggleIsOn(const std::string& nftId);

private:
    void HandleToggle(bool isOn);

    std::shared_ptr<ToggleAudioPlayer> _toggleAudioPlayer;
    services::EventBus* _eventService = nullptr;
    MonsterDbo _monster{};
};

// A card that shows a spawned monster through its render texture.
class MonsterCardBase : public engine::Component {
public:
    services::ListenerSet EventHandles;
    // Editor data.
    std::shared_ptr<ui::RawImage> MonsterIconRawImage;
    int Index = 0;

    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

    // Stores the monster and shows it (an empty card for none).
    virtual void SetMonster(std::shared_ptr<IMonster> monster);
    // Shows the monster's render texture.
    virtual void SetRenderTexture(const std::shared_ptr<IMonster>& monster);
    virtual void SetEmptyCard();
    void RequestChangeMonster(std::shared_ptr<IMonster> monster) { SetMonster(std::move(monster)); }

protected:
    std::shared_ptr<IMonster> _monster;
};

class MonsterCard : public MonsterCardBase, public IMonsterCard {
public:
    // Editor data.
    std::shared_ptr<ui::Label> MonsterNameText;  // optional
    std::shared_ptr<ui::Button> CardButton;
    std::shared_ptr<ui::Image> SelectedObject;  // marks the card of the selected monster

    void SetMonster(std::shared_ptr<IMonster> monster) override;

    std::string MonsterNftId() const override;
    // Follows the roster's selected index; needs the event bus and the roster.
    void Setup(int index) override;
    void ChangeSelectMonsterButton(const MonsterDbo&, int) override {}
    // The marker shows exactly while the selected index is this card's.
    virtual void UpdateSelectedObject(int newIndex);

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::EventBus* _eventService = nullptr;
    services::Subscription _indexListener;
};

class MonsterCardMyMonster : public MonsterCard {};

class SelectedMonsterCardMyMonster : public MonsterCardBase {};

// A second team card; it shows no monster of its own.
class MonsterPhoto : public engine::Component, public IMonsterCard {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _cardButton;

    std::string MonsterNftId() const override { return {}; }
    void Setup(int index) override;
    void ChangeSelectMonsterButton(const MonsterDbo&, int) override {}
    int Index() const { return _index; }

private:
    int _index = 0;
};

}  // namespace gorvane
