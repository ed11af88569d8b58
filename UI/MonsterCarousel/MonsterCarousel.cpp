/*
 * Runs the collapsible monster list: it picks which monsters to list, draws their cells and turns
 * a press into a roster selection. A press goes from the cell through the shared context's
 * callback to the list, which selects the cell, and then to the screen, which sets the roster's
 * index and raises the event. Two numberings meet here: cells and the list count positions in the
 * list, while CarouselData::Index is the position in the roster.
 */
#include "UI/MonsterCarousel/MonsterCarousel.h"

#include <string>

#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterSideMenu/ScrollCellLook.h"

namespace gorvane {

std::vector<CarouselData> CarouselItems(const IMonsterPersistence& roster) {
    const std::vector<MonsterDbo> records = roster.MonsterDboList();
    std::vector<CarouselData> favourites, all;
    // Index keeps the roster position when the list is narrowed. With favourites at roster
    // positions 1 and 3, the list holds two items, at list positions 0 and 1, with Index 1 and 3.
    for (std::size_t i = 0; i < records.size(); ++i) {
        CarouselData item{records[i], static_cast<int>(i)};
        // The favourite is copied before the item is moved into the full list; the other way round
        // it would copy a moved-from record.
        if (roster.CheckMonsterIsFavorite(records[i].NftId.Str()))
            favourites.push_back(item);
        all.push_back(std::move(item));
    }
    return favourites.empty() ? all : favourites;
}

// ---- cell ----------------------------------------------------------------------------------

void CarouselCell::Awake() {
    if (!button)
        return;
    // The cell owns the button and the button holds this listener, so a strong pointer here would
    // form a cycle and keep both alive.
    std::weak_ptr<CarouselCell> weak = std::static_pointer_cast<CarouselCell>(shared_from_this());
    Hold(button->onClick.AddListener([weak] {
        auto self = weak.lock();
        // The index is read at the press and not when the listener is added, so a cell since given
        // another item reports its current position. A negative index means there is nothing to
        // select.
        if (!self || self->IsDestroyed() || self->Index() < 0)
            return;
        if (const auto& clicked = self->Context().OnCellClicked)
            clicked(self->Index());
    }));
}

void CarouselCell::UpdateContent(const CarouselData& data) {
    gameObject()->SetName("Monster_" + std::to_string(data.Index));
    if (genesisIcon) {
        const std::vector<Genesis> genesis(data.Monster.Genesis.begin(),
                                           data.Monster.Genesis.end());
        genesisIcon->ShowFirstIcon(genesis, false);
    }
    if (nameText)
        nameText->SetText(data.Monster.Nickname.Str());
    if (selectedFrame)
        selectedFrame->SetActive(Context().SelectedIndex == Index());
}

void CarouselCell::UpdatePosition(float position) {
    // Kept so that OnEnable can apply the same look again when the cell is turned back on.
    currentPosition = position;
    ApplyScrollCellLook(animator, position);
}

// ---- list ----------------------------------------------------------------------------------

void CarouselScrollView::Initialize() {
    SnappingListView::Initialize();
    std::weak_ptr<CarouselScrollView> weak =
        std::static_pointer_cast<CarouselScrollView>(shared_from_this());
    context->OnCellClicked = [weak](int index) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->SelectCell(index);
    };
}

// ---- screens -------------------------------------------------------------------------------

void CarouselScreenBase::Setup() {
    UIScreen::Setup();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!services::EventBus::Current() || !_monsterPersistence)
        return;
    // Comes before the toggle is wired, because MonsterCarouselSystem takes the container's
    // present height as its closed height, and a panel already moved would give the wrong one.
    RecordHeights();
    _listeners.Listen<CloseScreenEvent>(*this, &CarouselScreenBase::HandleCloseScreen);
    if (_openCloseCarrouselButton) {
        std::weak_ptr<CarouselScreenBase> weak =
            std::static_pointer_cast<CarouselScreenBase>(shared_from_this());
        Hold(_openCloseCarrouselButton->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->Toggle();
        }));
    }
    if (_openCloseCarrouselImage)
        _openCloseCarrouselImage->SetSprite(_openCarrousel);
    if (!_scrollView)
        return;
    _scrollView->UpdateData(CarouselItems(*_monsterPersistence));
    // A press on a cell selects its item in the list and that monster in the roster; the
    // monster screens show it on MonsterCardSelectedEvent.
    std::weak_ptr<CarouselScreenBase> weak =
        std::static_pointer_cast<CarouselScreenBase>(shared_from_this());
    // The list's own handler is kept and called first, since replacing it outright would stop the
    // cell from being selected. Initialize assigns this same callback, so it has to run before the
    // wrapper goes in or it would overwrite it.
    auto select = _scrollView->context->OnCellClicked;
    _scrollView->context->OnCellClicked = [weak, select](int index) {
        if (select)
            select(index);
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleCellClicked(index);
    };
}

// Translates a list position into a roster position: with favourites at roster positions 1 and 3,
// a press on list position 1 selects roster monster 3. Positions outside the list are ignored.
void CarouselScreenBase::HandleCellClicked(int index) {
    const auto& items = _scrollView->ItemsSource();
    if (index < 0 || index >= static_cast<int>(items.size()) || !_monsterPersistence)
        return;
    const CarouselData& item = items[static_cast<std::size_t>(index)];
    // The index is set first because the event carries the roster's current monster, which would
    // otherwise be the previous one.
    _monsterPersistence->SetMonsterIndex(item.Index);
    services::Raise(
        MonsterCardSelectedEvent(_monsterPersistence->GetCurrentIndexMonsterDbo(), item.Index));
}

void CarouselScreenBase::Toggle() {
    const bool wasOpen = _isOpen;
    _isOpen = !_isOpen;
    // The button shows what the next press will do, so a panel that has just closed gets the
    // opening sprite. The heights are asked for at each toggle, so reference objects that have
    // moved are followed.
    if (_openCloseCarrouselImage)
        _openCloseCarrouselImage->SetSprite(wasOpen ? _openCarrousel : _closeCarrousel);
    if (_container)
        tween::MoveY(*_container, wasOpen ? ClosedHeight() : OpenHeight(), ToggleDuration);
}

void CarouselScreenBase::HandleCloseScreen(const CloseScreenEvent&) {
    CloseSelf();
}

void CarouselScreenBase::Dispose() {
    UIScreen::Dispose();
    _listeners.RemoveAll();
}

// A missing reference object gives height 0, here and in the other height lookups.
float CarouselScreen::ClosedHeight() const {
    return _limitMin ? _limitMin->transform().position().y : 0;
}

float CarouselScreen::OpenHeight() const {
    return _limitsMax ? _limitsMax->transform().position().y : 0;
}

void MonsterCarouselSystem::RecordHeights() {
    if (_container)
        _initPos = _container->transform().position();
}

float MonsterCarouselSystem::OpenHeight() const {
    return _openRef ? _openRef->transform().position().y : 0;
}

}  // namespace gorvane
