#pragma once
// The all-monsters picker: 20 reusable cards paged over the sorted roster, the page arrows, the
// level-order toggles and the genesis filter. Pictures are taken one after another by one
// off-screen picture monster, only for the page shown. Controls lock from the start of a page
// render to its end (StartLoadingMonstersEvent / FinishLoadingMonstersEvent).
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/MonsterCards.h"
#include "UI/MonsterPicker/PickerRules.h"
#include "UI/MonsterSkills/AbilityCards.h"

namespace gorvane {

class IMonsterSpawnService;

struct ChangePageEvent {
    int PageChangeTo = 0;  // +1 next, -1 previous
};
struct ToggleSortByMyMonsterEvent {
    gorvane::SortByLevel SortByLevel = gorvane::SortByLevel::None;
    gorvane::SortByGenesis SortByGenesis = gorvane::SortByGenesis::None;
};
struct StartLoadingMonstersEvent {};
struct FinishLoadingMonstersEvent {};

class PaginationController : public engine::Component {
public:
    static constexpr const char* ShowPageTemplate = "{0}/{1}";
    // Editor data.
    std::shared_ptr<ui::Button> _leftArrowButton, _rightArrowButton;
    std::shared_ptr<ui::Label> _currentPageText;

    void Setup();
    // Both counted from 0.
    void UpdatePage(int current, int last);
    void Dispose() { _listeners.RemoveAll(); }

private:
    void Click(int direction);
    void SetArrows(bool enabled);
    services::ListenerSet _listeners;
    bool _wired = false;
};

class MyMonsterToggleFilter : public engine::Component {
public:
    // Editor data.
    gorvane::SortByLevel _sortByLevel = gorvane::SortByLevel::None;
    gorvane::SortByGenesis _sortByGenesis = gorvane::SortByGenesis::None;

    void Setup(std::vector<UIAudioNames> sounds);
    void ChangeInteractableToggle(bool value);

private:
    void HandleValueChanged(bool);
    std::shared_ptr<ui::Toggle> _toggle;
    bool _wired = false;
};

class MonsterGenesisFilter : public engine::Component {
public:
    // Editor data.
    std::vector<std::shared_ptr<SpecialAttacksToggleFilter>> _specialsToggleFilters;
    std::vector<std::shared_ptr<MyMonsterToggleFilter>> _monsterToggleFilter;

    void Setup();
    void Dispose() { _listeners.RemoveAll(); }

private:
    void SetLocked(bool locked);
    services::ListenerSet _listeners;
};

class PopUpAllMonsters : public engine::Component {
public:
    static constexpr int MaxMonstersForPage = kMonstersPerPage;
    static constexpr int TextureWidth = 1024, TextureHeight = 512;
    // Editor data.
    std::shared_ptr<engine::GameObject> _cardsHolder;
    engine::Prefab _monsterCardTemplate;
    std::shared_ptr<PaginationController> _paginationController;
    std::shared_ptr<engine::GameObject> _loadingObject;

    // Spawns the picture monster and starts the first page render.
    tasks::Task<void> Initialize(const IMonsterPersistence::MonsterMap& monsters);
    void MonsterSelected(const std::string& nftId);
    static int GetKeyIndex(const IMonsterPersistence::MonsterMap& monsters, const std::string& key);
    bool IsMonsterInBattleTeam(const MonsterDbo& monster) const;

    // Read by the front end and tests.
    int Page() const { return _paginationIndex; }
    int LastPage() const { return _maxPaginationPages; }
    const std::vector<MonsterDbo>& Sorted() const { return _monsterDbos; }
    const std::vector<std::shared_ptr<SelectMonsterCard>>& Cards() const {
        return _selectMonsterCards;
    }
    bool Rendering() const { return _rendering; }
    // Texture k holds the picture of card k; made once with the cards.
    const std::vector<std::shared_ptr<engine::Texture2D>>& Textures() const {
        return _monsterTexture;
    }

protected:
    void OnDestroy() override;

private:
    void SortAndFilter();
    void SetupPages();
    tasks::Task<void> RenderPage(std::vector<MonsterDbo> list, int page);
    tasks::Task<std::shared_ptr<engine::Sprite>> Picture(MonsterDbo monster,
                                                         std::shared_ptr<engine::Texture2D> into);
    void HandleFilter(const FilterAbilitysEvent& e);
    void HandleSort(const ToggleSortByMyMonsterEvent& e);
    void HandleChangePage(const ChangePageEvent& e);

    std::shared_ptr<IMonster> _monster;
    Genesis _filterGenesis = Genesis::None;
    SortByGenesis _genesisSorted = SortByGenesis::IncludeAll;
    SortByLevel _levelSorted = SortByLevel::MaxToMin;
    std::vector<MonsterDbo> _monsterDbos;
    int _paginationIndex = 0;
    int _maxPaginationPages = 1;
    std::vector<std::shared_ptr<SelectMonsterCard>> _selectMonsterCards;
    std::vector<std::shared_ptr<engine::Texture2D>> _monsterTexture;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMonsterSpawnService> _monsterSpawnService;
    services::ListenerSet _listeners;
    bool _rendering = false;
    bool _destroyed = false;
};

}  // namespace gorvane
