/*
 * Fills monster cards and reports or marks which one is selected. One kind of card copies a
 * monster's data and announces its selection through a callback and the event bus. The other shows
 * a live monster's render texture and follows the index published by the persistence service.
 * Listeners that touch a card hold it weakly and check that it is not destroyed before acting.
 */
#include "UI/MonsterOverview/MonsterCards.h"

#include <exception>

#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"

namespace gorvane {

std::vector<Genesis> SelectMonsterCard::MonsterGeneris() const {
    return std::vector<Genesis>(_monster.Genesis.begin(), _monster.Genesis.end());
}

void SelectMonsterCard::Initialize() {
    if (!_selectedMonsterToggle)
        return;
    engine::GameObject& toggleObject = *_selectedMonsterToggle->gameObject();
    // An audio player already on the toggle is reused, so a second one is not added beside it.
    _toggleAudioPlayer = toggleObject.GetComponent<ToggleAudioPlayer>();
    if (!_toggleAudioPlayer)
        _toggleAudioPlayer = toggleObject.AddComponent<ToggleAudioPlayer>();
    _toggleAudioPlayer->Setup({UIAudioNames::SelectButtonClick});
    // The toggle stores this listener, so a strong pointer here would let the toggle keep the card
    // alive.
    std::weak_ptr<SelectMonsterCard> weak =
        std::static_pointer_cast<SelectMonsterCard>(shared_from_this());
    Hold(_selectedMonsterToggle->onValueChanged.AddListener([weak](bool isOn) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleToggle(isOn);
    }));
}

void SelectMonsterCard::Setup(const MonsterDbo& monster, int index,
                              std::shared_ptr<engine::Sprite> monsterSprite) {
    _eventService = services::EventBus::Current();
    // Without a bus the card keeps its earlier monster and index, as nothing has been assigned
    // yet.
    if (!_eventService)
        return;
    _monster = monster;
    if (_monsterNameText)
        _monsterNameText->SetText(ui::rich_text::Escape(_monster.Nickname.Str()));
    if (_monsterLevelText)
        _monsterLevelText->SetText(std::to_string(_monster.Level));
    if (_monsterGenesis)
        _monsterGenesis->ShowFirstIcon(MonsterGeneris(), false);
    CardIndex = index;
    if (monsterSprite && _monsterImage)
        _monsterImage->SetSprite(std::move(monsterSprite));
    // The monster and index are stored before this point because HandleToggle reads both if the
    // change raises the toggle's event.
    if (_selectedMonsterToggle)
        _selectedMonsterToggle->SetIsOn(_defaultMonsterCardSelected ==
                                        DefaultMonsterSelected::Selected);
    // Ends a running tween first, so that setting up a reused card does not overlap two scale
    // animations.
    tween::Kill(*gameObject(), true);
    tween::PunchScale(*gameObject(), {_strengthMult, _strengthMult, _strengthMult}, _duration,
                      _vibrato, 1);
}

void SelectMonsterCard::UpdateToggleIsOn(const std::string& nftId) {
    if (_selectedMonsterToggle)
        _selectedMonsterToggle->SetIsOn(nftId == _monster.NftId.Str());
}

// Only switching on is reported, so moving the selection from one card to another announces just
// the new one. The direct callback runs before the bus event.
void SelectMonsterCard::HandleToggle(bool isOn) {
    if (!isOn)
        return;
    if (SingleCardSelectedEvent)
        SingleCardSelectedEvent(_monster.NftId.Str());
    if (_eventService)
        _eventService->Invoke(MonsterCardSelectedEvent(_monster, CardIndex));
}

void MonsterCardBase::SetMonster(std::shared_ptr<IMonster> monster) {
    _monster = std::move(monster);
    if (_monster)
        SetRenderTexture(_monster);
    else
        SetEmptyCard();
}

// Enabling the image undoes an earlier SetEmptyCard, which hides the image but leaves its texture
// set.
void MonsterCardBase::SetRenderTexture(const std::shared_ptr<IMonster>& monster) {
    if (!MonsterIconRawImage)
        return;
    MonsterIconRawImage->SetTexture(monster ? monster->FetchRenderTexture() : nullptr);
    MonsterIconRawImage->SetEnabled(true);
}

void MonsterCardBase::SetEmptyCard() {
    if (MonsterIconRawImage)
        MonsterIconRawImage->SetEnabled(false);
}

void MonsterCard::SetMonster(std::shared_ptr<IMonster> monster) {
    // The pointer is copied, not moved, because the name below still reads it.
    MonsterCardBase::SetMonster(monster);
    if (MonsterNameText && monster)
        MonsterNameText->SetText(ui::rich_text::Escape(monster->Nickname()));
}

std::string MonsterCard::MonsterNftId() const {
    return _monster ? _monster->nftId() : std::string();
}

void MonsterCard::Setup(int index) {
    Index = index;
    _eventService = services::EventBus::Current();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_eventService || !_monsterPersistence)
        return;
    // Ends the subscription of an earlier Setup, so a card set up again reacts once to each index
    // change.
    _indexListener.End();
    std::weak_ptr<MonsterCard> weak = std::static_pointer_cast<MonsterCard>(shared_from_this());
    _indexListener = _monsterPersistence->OnIndexChanged().Add([weak](std::int32_t newIndex) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->UpdateSelectedObject(newIndex);
    });
    if (CardButton)
        Hold(CardButton->onClick.AddListener(
            [] { log::Info("Ainda é utilizado? monstercard - HandleCardOnClick"); }));
}

// The marker is switched off before the comparison, so it passes through the off state even when
// the same card is chosen again. With Index 2, a new index of 2 leaves it on and 3 leaves it off.
void MonsterCard::UpdateSelectedObject(int newIndex) {
    if (!SelectedObject)
        return;
    SelectedObject->SetEnabled(false);
    SelectedObject->SetEnabled(newIndex == Index);
}

void MonsterCard::OnDestroy() {
    try {
        EventHandles.RemoveAll();
        // The index subscription has its own handle outside EventHandles, so it is ended
        // separately.
        _indexListener.End();
    } catch (const std::exception&) {
        // The clean-up of a card that goes never fails its scene's unload.
    }
}

// The index is stored even when there is no bus or button; only the click listener depends on
// them.
void MonsterPhoto::Setup(int index) {
    _index = index;
    if (!services::EventBus::Current() || !_cardButton)
        return;
    Hold(_cardButton->onClick.AddListener(
        [] { log::Info("ainda é utilizado? monsterPhoto - HandleCardOnClick"); }));
}

}  // namespace gorvane
