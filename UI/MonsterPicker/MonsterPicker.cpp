/*
 * Shows the roster page by page on a fixed set of cards and keeps order, filter and page in step
 * with the controls. PopUpAllMonsters::Initialize copies the roster, spawns the picture monster,
 * subscribes and sorts; SetupPages then builds the cards and starts RenderPage, which awaits
 * Picture for one card after another. The arrows and toggles never call the picker directly: they
 * raise events that its Handle methods turn into a new sort, filter or render. Because the
 * coroutines can resume after OnDestroy, they check _destroyed before going on.
 */
#include "UI/MonsterPicker/MonsterPicker.h"

#include <algorithm>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Core/WeakCall.h"

namespace gorvane {

// SetupPages calls this each time it runs; _wired keeps one click from turning several pages.
void PaginationController::Setup() {
    if (!services::EventBus::Current() || _wired)
        return;
    _wired = true;
    AddButtonSounds::SetupButtonAudio(_leftArrowButton, UIAudioNames::CommonButtonClick,
                                      [weak = weak_from_this()] {
                                          if (auto self = weak.lock())
                                              static_cast<PaginationController&>(*self).Click(-1);
                                      });
    AddButtonSounds::SetupButtonAudio(_rightArrowButton, UIAudioNames::CommonButtonClick,
                                      [weak = weak_from_this()] {
                                          if (auto self = weak.lock())
                                              static_cast<PaginationController&>(*self).Click(1);
                                      });
    _listeners.Add<FinishLoadingMonstersEvent>(
        [weak = weak_from_this()](const FinishLoadingMonstersEvent&) {
            if (auto self = weak.lock())
                static_cast<PaginationController&>(*self).SetArrows(true);
        });
}

void PaginationController::SetArrows(bool enabled) {
    for (const auto& arrow : {_leftArrowButton, _rightArrowButton})
        if (arrow)
            arrow->SetInteractable(enabled);
}

void PaginationController::Click(int direction) {
    // Locked before the raise, because at the first or last page the picker answers with
    // FinishLoadingMonstersEvent without rendering, and locking afterwards could undo that unlock.
    SetArrows(false);
    services::Raise(ChangePageEvent{direction});
}

void PaginationController::UpdatePage(int current, int last) {
    // Indexes count from 0 but are shown from 1: current 0 and last 2 give "1/3".
    if (_currentPageText)
        _currentPageText->SetText(std::to_string(current + 1) + "/" + std::to_string(last + 1));
}

void MyMonsterToggleFilter::Setup(std::vector<UIAudioNames> sounds) {
    if (!services::EventBus::Current() || _wired)
        return;
    _toggle = GetComponent<ui::Toggle>();
    // Returning before _wired is set lets a later Setup try again once the object has a toggle.
    if (!_toggle)
        return;
    _wired = true;
    // An audio player already on the object is reused, so a second one is not added beside it.
    auto player = gameObject()->GetComponent<ToggleAudioPlayer>();
    if (!player)
        player = gameObject()->AddComponent<ToggleAudioPlayer>();
    player->_toggle = _toggle;
    player->Setup(std::move(sounds));
    Hold(_toggle->onValueChanged.AddListener(
        WeakCall<MyMonsterToggleFilter, bool>(*this, &MyMonsterToggleFilter::HandleValueChanged)));
}

// The new state is ignored, so switching on and switching off raise the same event. The picker
// skips fields that are None and a level order that is already in force.
void MyMonsterToggleFilter::HandleValueChanged(bool) {
    services::Raise(ToggleSortByMyMonsterEvent{_sortByLevel, _sortByGenesis});
}

void MyMonsterToggleFilter::ChangeInteractableToggle(bool value) {
    if (_toggle)
        _toggle->SetInteractable(value);
}

void MonsterGenesisFilter::Setup() {
    if (!services::EventBus::Current())
        return;
    _listeners.Add<StartLoadingMonstersEvent>(
        [weak = weak_from_this()](const StartLoadingMonstersEvent&) {
            if (auto self = weak.lock())
                static_cast<MonsterGenesisFilter&>(*self).SetLocked(true);
        });
    _listeners.Add<FinishLoadingMonstersEvent>(
        [weak = weak_from_this()](const FinishLoadingMonstersEvent&) {
            if (auto self = weak.lock())
                static_cast<MonsterGenesisFilter&>(*self).SetLocked(false);
        });
    for (const auto& toggle : _specialsToggleFilters)
        if (toggle)
            toggle->Setup();
    for (const auto& toggle : _monsterToggleFilter)
        if (toggle)
            toggle->Setup({UIAudioNames::ToggleOnClick});
}

void MonsterGenesisFilter::SetLocked(bool locked) {
    for (const auto& toggle : _specialsToggleFilters) {
        if (!toggle)
            continue;
        // Runs only when locking, so the unlock pass just makes the toggles interactable again.
        if (locked)
            toggle->DesactiveSelectedObject();
        toggle->ChangeInteractableToggle(!locked);
    }
    for (const auto& toggle : _monsterToggleFilter)
        if (toggle)
            toggle->ChangeInteractableToggle(!locked);
}

tasks::Task<void> PopUpAllMonsters::Initialize(const IMonsterPersistence::MonsterMap& monsters) {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _monsterSpawnService = services::GetService<IMonsterSpawnService>();
    if (!services::EventBus::Current() || !_monsterPersistence || !_monsterSpawnService)
        co_return;
    // Copied before the first co_await, because `monsters` is a reference that the caller may
    // change or drop while the spawn is running.
    std::vector<MonsterDbo> values;
    values.reserve(monsters.size());
    for (const auto& [key, monster] : monsters)
        values.push_back(monster);
    // Keeps this component in memory across the await, so that _destroyed can still be read on
    // resuming.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    tasks::Task<std::shared_ptr<IMonster>> spawn = roster->SpawnMonsterToTakePicture();
    std::shared_ptr<IMonster> picture = co_await spawn;
    // OnDestroy ran while _monster was still null and could not remove the new monster, so it is
    // removed here.
    if (_destroyed) {
        if (picture)
            _monsterSpawnService->RemoveMonster(picture);
        co_return;
    }
    _monster = std::move(picture);
    // Subscribed only after the check above: OnDestroy has already emptied the listener set in
    // that case, and nothing would take these out again.
    _listeners.Listen<FilterAbilitysEvent>(*this, &PopUpAllMonsters::HandleFilter);
    _listeners.Listen<ToggleSortByMyMonsterEvent>(*this, &PopUpAllMonsters::HandleSort);
    _listeners.Listen<ChangePageEvent>(*this, &PopUpAllMonsters::HandleChangePage);
    _levelSorted = SortByLevel::MaxToMin;
    _filterGenesis = Genesis::None;
    _genesisSorted = SortByGenesis::IncludeAll;
    _monsterDbos = std::move(values);
    // On the first run there are no cards yet, so this only orders the list.
    SortAndFilter();
    SetupPages();
}

void PopUpAllMonsters::SetupPages() {
    // Cards and textures are made once; a later call reuses them and only refreshes the page count
    // and the render.
    if (_selectMonsterCards.empty()) {
        for (int k = 0; k < MaxMonstersForPage; ++k) {
            engine::Prefab named = _monsterCardTemplate;
            named.name = "Card" + std::to_string(k);
            auto object = engine::Instantiate(named, _cardsHolder.get());
            auto card = object ? object->GetComponent<SelectMonsterCard>() : nullptr;
            if (!card)
                continue;
            // The picker owns the card and the card owns this callback, so a strong pointer would
            // keep both alive for good.
            card->SingleCardSelectedEvent = [weak = weak_from_this()](const std::string& id) {
                if (auto self = weak.lock())
                    static_cast<PopUpAllMonsters&>(*self).MonsterSelected(id);
            };
            card->CardIndex = k;
            card->Initialize();
            object->SetActive(false);
            auto texture = std::make_shared<engine::Texture2D>(TextureWidth, TextureHeight);
            texture->SetName("MonsterPicture" + std::to_string(k));
            // RenderPage looks up texture and card with the same index, so the two vectors must
            // grow together; a card skipped above adds to neither.
            _monsterTexture.push_back(std::move(texture));
            _selectMonsterCards.push_back(card);
        }
    }
    if (_paginationController)
        _paginationController->Setup();
    _maxPaginationPages = LastPageIndex(_monsterDbos.size());
    if (_paginationController)
        _paginationController->UpdatePage(_paginationIndex, _maxPaginationPages);
    RenderPage(_monsterDbos, _paginationIndex).Forget();
}

// Dresses the shared picture monster, gives it a frame, photographs it and copies the photo into
// the card's own texture. Since there is one such monster, calls must not overlap, which is why
// RenderPage awaits each before the next. A null result means that the monster, the service, the
// texture or the photo was not there.
tasks::Task<std::shared_ptr<engine::Sprite>> PopUpAllMonsters::Picture(
    MonsterDbo monster, std::shared_ptr<engine::Texture2D> into) {
    // Local copies keep both objects usable if OnDestroy resets _monster during one of the awaits.
    std::shared_ptr<IMonster> picture = _monster;
    std::shared_ptr<IMonsterSpawnService> spawner = _monsterSpawnService;
    if (!picture || !spawner || !into)
        co_return nullptr;
    tasks::Task<void> dress = spawner->SetMonsterData(picture, std::move(monster), false);
    co_await dress;
    co_await tasks::NextFrame();
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> render =
        picture->SinglePhotoTextureAsync();
    std::shared_ptr<render2d::RenderTexture> target = co_await render;
    if (!target)
        co_return nullptr;
    const engine::Rect rect{0, 0, static_cast<float>(TextureWidth),
                            static_cast<float>(TextureHeight)};
    render2d::ReadPixels(*target, rect, *into, 0, 0);
    into->Apply();
    co_return render2d::CreateSprite(std::move(into), rect, {0, 0});
}

// `list` is a copy, so sorting _monsterDbos during the render cannot move entries under the loop.
tasks::Task<void> PopUpAllMonsters::RenderPage(std::vector<MonsterDbo> list, int page) {
    // Held for the whole render; a destroyed picker stops at its next step.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    _rendering = true;
    if (_loadingObject)
        _loadingObject->SetActive(true);
    services::Raise(StartLoadingMonstersEvent{});
    // All cards are hidden first, so those a short last page does not reach stay hidden.
    for (const auto& card : _selectMonsterCards)
        card->gameObject()->SetActive(false);
    // Read once, so the card marked is the monster that was current when the render began.
    const std::string selected =
        _monsterPersistence ? _monsterPersistence->GetCurrentIndexMonsterDbo().NftId.Str() : "";
    // With 45 monsters, page 2 starts at 40 and the loop stops after 44, filling cards 0 to 4.
    const std::size_t first = static_cast<std::size_t>(page) * kMonstersPerPage;
    for (std::size_t i = first; i < first + kMonstersPerPage && i < list.size(); ++i) {
        std::shared_ptr<engine::Sprite> sprite;
        try {
            tasks::Task<std::shared_ptr<engine::Sprite>> picture =
                Picture(list[i], _monsterTexture[i % kMonstersPerPage]);
            sprite = co_await picture;
        } catch (const std::exception& e) {
            // The card shows without a picture; the controls must still unlock.
            log::Error("PopUpAllMonsters: no picture for {}: {}", list[i].NftId.Str(), e.what());
        }
        // OnDestroy has cleared _monsterTexture by now, so another pass would index an empty
        // vector.
        if (_destroyed)
            co_return;
        const auto& card = _selectMonsterCards[i % kMonstersPerPage];
        const std::string id = list[i].NftId.Str();
        // The index passed is the monster's place in the persistence dictionary, not its place in
        // the sorted list.
        card->Setup(list[i], GetKeyIndex(_monsterPersistence->MonsterDboDictionary(), id), sprite);
        card->gameObject()->SetActive(true);
        if (card->_monsterInBattleTeamImage)
            card->_monsterInBattleTeamImage->gameObject()->SetActive(
                IsMonsterInBattleTeam(list[i]));
        if (id == selected)
            card->UpdateToggleIsOn(id);
    }
    if (_loadingObject)
        _loadingObject->SetActive(false);
    // Cleared before the raise, so a listener that asks Rendering() already gets false.
    _rendering = false;
    services::Raise(FinishLoadingMonstersEvent{});
}

// Orders the whole roster, but filters only the cards of the current page. Filtering takes nothing
// out of _monsterDbos, so page numbers and the page count stay the same.
void PopUpAllMonsters::SortAndFilter() {
    MergeSortByLevel(_monsterDbos, _levelSorted == SortByLevel::MinToMax);
    const std::size_t first = static_cast<std::size_t>(_paginationIndex) * kMonstersPerPage;
    for (std::size_t k = 0; k < _selectMonsterCards.size(); ++k) {
        // Cards past the end of the list keep the hidden state that RenderPage gave them.
        if (first + k >= _monsterDbos.size())
            continue;
        auto& object = *_selectMonsterCards[k]->gameObject();
        const std::vector<Genesis> genesis = _selectMonsterCards[k]->MonsterGeneris();
        object.SetActive(
            GenesisFilterShows(genesis, _filterGenesis, _genesisSorted, object.activeSelf()));
    }
}

void PopUpAllMonsters::HandleFilter(const FilterAbilitysEvent& e) {
    _filterGenesis = e.GenesisFilter;
    SortAndFilter();
}

// A genesis mode only changes which cards are visible. A new level order puts other monsters on
// the page, so it needs a render as well; asking for the order already in force is skipped to save
// one.
void PopUpAllMonsters::HandleSort(const ToggleSortByMyMonsterEvent& e) {
    if (e.SortByGenesis != SortByGenesis::None) {
        _genesisSorted = e.SortByGenesis;
        SortAndFilter();
    }
    if (e.SortByLevel != SortByLevel::None && e.SortByLevel != _levelSorted) {
        _levelSorted = e.SortByLevel;
        SortAndFilter();
        RenderPage(_monsterDbos, _paginationIndex).Forget();
    }
}

void PopUpAllMonsters::HandleChangePage(const ChangePageEvent& e) {
    // Zero counts as a step back. The result is clamped: with last page 2, a step forward from 2
    // stays at 2.
    const int page = e.PageChangeTo <= 0 ? std::max(_paginationIndex - 1, 0)
                                         : std::min(_paginationIndex + 1, _maxPaginationPages);
    if (page == _paginationIndex) {
        // No render follows here, so the event is raised by hand; otherwise the arrows that Click
        // locked would stay locked.
        services::Raise(FinishLoadingMonstersEvent{});
        return;
    }
    _paginationIndex = page;
    RenderPage(_monsterDbos, page).Forget();
    if (_paginationController)
        _paginationController->UpdatePage(page, _maxPaginationPages);
}

void PopUpAllMonsters::MonsterSelected(const std::string& nftId) {
    // The id goes to every card, so the one chosen before hears of the change too.
    for (const auto& card : _selectMonsterCards)
        card->UpdateToggleIsOn(nftId);
}

// Counts entries in the map's iteration order: the second entry's key gives 1, an unknown key
// gives -1.
int PopUpAllMonsters::GetKeyIndex(const IMonsterPersistence::MonsterMap& monsters,
                                  const std::string& key) {
    int index = 0;
    for (const auto& [id, monster] : monsters) {
        if (id == key)
            return index;
        ++index;
    }
    return -1;
}

bool PopUpAllMonsters::IsMonsterInBattleTeam(const MonsterDbo& monster) const {
    if (!_monsterPersistence)
        return false;
    // Empty ids are left out, or a team entry without an id would match any monster that has none.
    for (const auto& member : _monsterPersistence->MonsterBattleTeam())
        if (!member.NftId.Str().empty() && member.NftId.Str() == monster.NftId.Str())
            return true;
    return false;
}

void PopUpAllMonsters::OnDestroy() {
    // Set first, so that a suspended Initialize or RenderPage stops when it resumes.
    _destroyed = true;
    _listeners.RemoveAll();
    // _monster is still null while the spawn is running; Initialize then removes the monster
    // itself.
    if (_monster && _monsterSpawnService)
        _monsterSpawnService->RemoveMonster(_monster);
    _monster.reset();
    for (const auto& card : _selectMonsterCards)
        card->SingleCardSelectedEvent = nullptr;
    if (_paginationController)
        _paginationController->Dispose();
    for (const auto& texture : _monsterTexture)
        texture->Destroy();
    _monsterTexture.clear();
}

}  // namespace gorvane
