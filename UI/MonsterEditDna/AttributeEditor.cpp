/*
 * Lets the player move free attribute points onto a monster's attributes and saves the result.
 * Selecting a card passes its DNA record, pending points and attribute to the detail panel, whose
 * slider then feeds pending points back to that card. A confirmation travels over the event bus:
 * cards add their pending points to their base values and report a difference, and after them the
 * HUD sends one request. The HUD then asks the screen to show the monster again. Cards must
 * therefore be set up before the HUD starts listening for the confirmation.
 */
#include "UI/MonsterEditDna/AttributeEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"

namespace gorvane {

namespace {

// The whole number a value label shows (0 when it does not start with one).
int WholeNumberOf(const std::shared_ptr<ui::Label>& label) {
    if (!label)
        return 0;
    const std::string& text = label->PlainText();
    int value = 0;
    // from_chars stops at the first character that does not fit and leaves value untouched when it
    // fails. "12.7" gives 12, while "abc", an empty text or a number too large for int gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Lets callers pass labels that were not assigned; the text is then dropped.
void SetText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label)
        label->SetText(std::move(text));
}

std::string AddedText(int points) {
    return text::Format("+{0}", points);
}

}  // namespace

// RefreshInfos finds a monster's card by comparing this id with the attribute's own Id, so the
// spelling has to match exactly.
std::string AttributeId(AttributeType type) {
    switch (type) {
        case AttributeType::Dexterity:
            return "dexterity";
        case AttributeType::Energy:
            return "energy";
        case AttributeType::Focus:
            return "focus";
        case AttributeType::Power:
            return "power";
        case AttributeType::Health:
            return "health";
        case AttributeType::Strength:
            return "strength";
        case AttributeType::Speed:
            return "speed";
    }
    // Reached only by a number outside the enum, which yields an empty id.
    return {};
}

std::string FormatDnaValue(std::string_view format, float value) {
    try {
        return text::Format(format, value);
    } catch (const std::exception&) {
        // The format comes from data, so one that cannot be applied falls back to plain text
        // instead of ending the caller.
        return text::ToText(value);
    }
}

// ---- effect row ----------------------------------------------------------------------------

void DnaEffectView::Setup(const std::string& dnaEffect, float dnaEffectValue,
                          float dnaEffectAddedValue, std::string_view format,
                          std::shared_ptr<engine::Sprite> dnaEffectImage,
                          const std::string& valueType) {
    SetText(_dnaEffect, dnaEffect);
    UpdateDnaEffectValue(format, dnaEffectValue, valueType);
    UpdateDnaEffectAddedValue(format, dnaEffectAddedValue);
    if (_dnaEffectImage)
        _dnaEffectImage->SetSprite(std::move(dnaEffectImage));
}

void DnaEffectView::UpdateDnaEffectValue(std::string_view format, float effectValueFinal,
                                         const std::string& valueType) {
    // The unit goes after the formatted number: "12" with the value type "%" reads "12%".
    SetText(_dnaEffectValue, FormatDnaValue(format, effectValueFinal) + valueType);
}

void DnaEffectView::UpdateDnaEffectAddedValue(std::string_view format, float value) {
    SetText(_dnaEffectAddedValue, "+" + FormatDnaValue(format, value));
}

void DnaEffectView::Hide() {
    gameObject()->SetActive(false);
}

void DnaEffectView::Show() {
    gameObject()->SetActive(true);
}

// ---- card ----------------------------------------------------------------------------------

namespace {
// The world's "an attribute was selected" signal, heard by every card.
struct AttributeSelection {
    // Kept in the world context rather than in a card, so that cards share one signal without
    // knowing each other. GetOrEmplace creates it on first use.
    services::Action<> selected;
};
}  // namespace

services::Action<>& AttributeController::AttributeSelected() {
    return context::WorldContext::Running().GetOrEmplace<AttributeSelection>().selected;
}

void AttributeController::Setup() {
    // Setup may run again on the same card; the flag keeps a second click handler from being
    // added.
    if (_attributeButton && !_clickWired) {
        _clickWired = true;
        std::weak_ptr<AttributeController> weak =
            std::static_pointer_cast<AttributeController>(shared_from_this());
        AddButtonSounds::SetupButtonAudio(
            _attributeButton, UIAudioNames::CommonButtonClick, [weak] {
                // Locking alone is not enough, because a destroyed component can still be held by
                // a shared pointer somewhere.
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleSelectDnaClick();
            });
    }
    if (services::EventBus::Current())
        _listeners.Listen<ConfirmDNAClickEvent>(*this,
                                                &AttributeController::HandleConfirmButtonClick);
    auto catalogue = services::GetService<IGlobalDatabaseService>();
    if (!catalogue)
        return;
    // Cleared first, so a catalogue without a matching record leaves the card with no DNA rather
    // than that of an earlier Setup.
    _danData.reset();
    if (const auto dnaRecords = catalogue->FetchDna()) {
        for (const auto& entry : *dnaRecords) {
            if (entry.second.Index == static_cast<std::int32_t>(_dnaType)) {
                _danData = entry.second;
                break;
            }
        }
    }
    // The values stay 0 until Refresh brings the monster's, but the id must be set now because
    // RefreshInfos looks cards up by it.
    _attribute = AttributeDbo{0, 0, 0, json::Text(AttributeId(_attributeType))};
    SetText(_valueText, "0");
    SetText(_addPointsText, "+0");
    if (_dnaSliderValue) {
        _dnaSliderValue->SetMaxValue(GaugeMaximum);
        _dnaSliderValue->SetValueWithoutNotify(0);
    }
    HideMarker();
    SetText(_dnaTittle, (_danData ? _danData->Name.Str() : std::string()) + ":");
}

void AttributeController::Refresh(float attributeValue, float, bool) {
    // Both values are made equal so that HandleConfirmButtonClick can later detect a change by
    // comparing them.
    _attribute.BaseValue = _attribute.CurrentValue = std::fabs(attributeValue);
    _addPoints = 0;
    SetText(_addPointsText, "+0");
    SetText(_valueText, text::ToText(attributeValue));
    // Must follow the label update, because the starting points are read back from the shown text.
    // A value of 12.5 gives 12 starting points, and a negative one gives 0.
    ReadInitialPoints();
    if (_dnaSliderValue)
        _dnaSliderValue->SetValueWithoutNotify(static_cast<float>(_initialPoints));
}

void AttributeController::ReadInitialPoints() {
    _initialPoints = std::max(0, WholeNumberOf(_valueText));
}

void AttributeController::UpdateAddedPoints(int value) {
    if (_dnaSliderValue) {
        _dnaSliderValue->SetValueWithoutNotify(static_cast<float>(value + _initialPoints));
        // Pending points are taken back from the gauge, so a limit it applies also limits them.
        // With 130 starting points and a value of 10, a gauge that stops at 135 leaves 5 pending.
        _addPoints = static_cast<int>(_dnaSliderValue->value()) - _initialPoints;
    } else {
        _addPoints = value;
    }
    SetText(_addPointsText, AddedText(_addPoints));
}

void AttributeController::ChangedMonsterReference() {
    _addPoints = 0;
    SetText(_addPointsText, "+0");
}

// Also called by the HUD to select the first card, so it must work without a real click.
void AttributeController::HandleSelectDnaClick() {
    ReadInitialPoints();
    if (auto detail = _dnaDetail.lock(); detail && !detail->IsDestroyed()) {
        auto self = std::static_pointer_cast<AttributeController>(shared_from_this());
        detail->SetSelectedCard(self);
        // The panel owns the running task, and it receives copies of the DNA record and the
        // attribute as they are at this moment.
        detail->Spawn(detail->SetInfos(_danData, _addPoints, _attribute, self));
    }
    // The signal hides the marker of every listening card, this one included, so the own marker
    // can only be switched on afterwards.
    AttributeSelected().Invoke();
    if (_selectedDna)
        _selectedDna->SetActive(true);
}

void AttributeController::HandleConfirmButtonClick() {
    _attribute.BaseValue += static_cast<float>(_addPoints);
    _addPoints = 0;
    SetText(_addPointsText, "+0");
    // Compares with the value from the last Refresh, so a card without a change stays silent. The
    // event only sets a flag in the HUD; the request follows once the cards have committed.
    if (_attribute.BaseValue != _attribute.CurrentValue)
        services::Raise(ApplyAttributeEvent{});
}

void AttributeController::HideMarker() {
    if (_selectedDna)
        _selectedDna->SetActive(false);
}

void AttributeController::OnEnable() {
    // Keeps an already subscribed card from subscribing twice.
    if (_selectedListener)
        return;
    std::weak_ptr<AttributeController> weak =
        std::static_pointer_cast<AttributeController>(shared_from_this());
    _selectedListener = AttributeSelected().Add([weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HideMarker();
    });
}

void AttributeController::OnDisable() {
    _selectedListener.End();
}

void AttributeController::Dispose() {
    _listeners.RemoveAll();
}

// The card has two kinds of subscription: the selection signal, which OnDisable ends, and the
// event bus listeners, which Dispose removes.
void AttributeController::OnDestroy() {
    OnDisable();
    Dispose();
}

// ---- detail panel --------------------------------------------------------------------------

void DnaDetail::Setup() {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence)
        return;
    // Nothing can be confirmed until SliderUpdateValue sees at least one spent point.
    SetConfirmInteractable(false);
    if (_wired)
        return;
    _wired = true;
    std::weak_ptr<DnaDetail> weak = std::static_pointer_cast<DnaDetail>(shared_from_this());
    if (_confirmDNAAttributesButton)
        Hold(_confirmDNAAttributesButton->OnConfirm.Add([weak](bool confirmed) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleConfirmDNAButtonClick(confirmed);
        }));
    // Uses SetValue, not SetValueWithoutNotify, so that a button step reaches SliderUpdateValue
    // just as a drag does.
    auto step = [weak](float by) {
        if (auto self = weak.lock(); self && !self->IsDestroyed() && self->_dnaSlider)
            self->_dnaSlider->SetValue(self->_dnaSlider->value() + by);
    };
    AddButtonSounds::SetupButtonAudio(_plusButton, UIAudioNames::CommonButtonClick,
                                      [step] { step(1); });
    AddButtonSounds::SetupButtonAudio(_minusButton, UIAudioNames::CommonButtonClick,
                                      [step] { step(-1); });
}

std::string DnaDetail::ValueFormat() const {
    return _currentDna ? _currentDna->ValueFormat.Str() : std::string();
}

void DnaDetail::SetConfirmInteractable(bool value) {
    if (_confirmDNAAttributesButton)
        _confirmDNAAttributesButton->SetInteractable(value);
}

tasks::Task<void> DnaDetail::SetInfos(std::optional<DnaDbo> dnaData, int addedPoints,
                                      AttributeDbo attributeDbo,
                                      std::shared_ptr<AttributeController> attributeController) {
    // Each call takes a new number; after the wait for the icon, a number that no longer matches
    // shows that another selection has started.
    const std::uint64_t selection = ++_selection;
    _currentAttributeSelected = attributeController;
    _currentAttribute = attributeDbo;
    std::shared_ptr<MonsterAttributesHud> hud = _monsterAttributesHud.lock();
    // Until the slider moves, this holds the pending points of all cards together;
    // SliderUpdateValue then replaces it with those of the selected card.
    _spendPoints = hud ? hud->SumAndReturnAddedPoints() : 0;
    _currentDna = dnaData;
    // The old listener ends before anything is awaited, so slider movements while the icon loads
    // do not change a card.
    _sliderListener.End();
    const int free = hud ? hud->GetAvaliablePoints() : 0;
    // Drops the strong reference before the coroutine can suspend, so that a slow icon does not
    // keep the HUD alive.
    hud.reset();
    // The card's own pending points are part of the sum and are added back, since its slider may
    // redistribute them. With 10 free points, 3 pending here and 2 on another card, this is 3 + 10
    // - 5 = 8.
    _avaliablePoints = _initialAvaliableValue = addedPoints + free - _spendPoints;
    SetText(_dnaTittle, dnaData ? dnaData->Name.Str() : std::string());
    SetText(_dnaDescription, dnaData ? dnaData->Description.Str() : std::string());
    if (!dnaData)
        co_return;

    std::shared_ptr<engine::Sprite> sprite;
    std::optional<std::string> key =
        _dnaEffectsIconData
            ? _dnaEffectsIconData->GetIconReference(static_cast<DnaType>(dnaData->Index))
            : std::nullopt;
    auto content = content::ContentSystem::Current();
    if (!key || !content)
        co_return;
    try {
        content::Handle<engine::Sprite> handle = content->LoadAssetAsync<engine::Sprite>(*key);
        // Ties the loaded icon to the panel's object, because the rows go on showing it after this
        // coroutine has ended.
        handle.ReleaseWith(*gameObject());
        tasks::Task<std::shared_ptr<engine::Sprite>> loading = handle.Task();
        sprite = co_await loading;
    } catch (const std::exception& e) {
        log::Warning("DnaDetail: the icon '{}' did not load: {}", *key, e.what());
    }
    // A later selection (or the panel's end) takes over.
    if (selection != _selection || !sprite)
        co_return;

    const auto& effects = dnaData->Effects;
    const bool health = dnaData->Name.Str() == HealthRef;
    float level = 0;
    if (health && _monsterPersistence)
        if (auto monster = _monsterPersistence->GetCurrentIndexImonster())
            level = static_cast<float>(
                std::min<std::uint32_t>(monster->Level(), static_cast<std::uint32_t>(MaxLevelCap)));
    for (std::size_t i = 0; i < EffectViews.size(); ++i) {
        const auto& row = EffectViews[i];
        if (!row)
            continue;
        // Rows are hidden first and shown again only if an effect fills them, so two effects in
        // four rows leave the last two hidden.
        row->Hide();
        if (i >= effects.size())
            continue;
        const Effect& effect = effects[i];
        // For health the capped level counts like extra attribute points. With effect base 100,
        // attribute base 20, multiplier 2 and level 18, the value is 100 + 40 + 2 * 15 = 170.
        float value = effect.BaseValue + attributeDbo.BaseValue * effect.Multiplier;
        if (health)
            value += effect.Multiplier * level;
        row->Setup(effect.Type.Str(), value, effect.Multiplier * static_cast<float>(addedPoints),
                   dnaData->ValueFormat.Str(), sprite, effect.Value.Str());
        row->Show();
        if (_dnaFrameImage)
            _dnaFrameImage->SetSprite(sprite);
    }
    if (!_dnaSlider)
        co_return;
    // The range is set before the value, so the maximum of the previous card does not limit it.
    // The listener is added last, so filling the slider does not count as a change by the player.
    _dnaSlider->SetMaxValue(static_cast<float>(_avaliablePoints));
    _dnaSlider->SetValueWithoutNotify(static_cast<float>(addedPoints));
    std::weak_ptr<DnaDetail> weak = std::static_pointer_cast<DnaDetail>(shared_from_this());
    _sliderListener = _dnaSlider->onValueChanged.AddListener([weak](float value) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->SliderUpdateValue(value);
    });
}

void DnaDetail::SliderUpdateValue(float) {
    SetConfirmInteractable(true);
    // Reads the slider itself and ignores the parameter. With 8 points to start from, a slider at
    // 3 leaves 5 available and 3 spent.
    const int s = _dnaSlider ? static_cast<int>(_dnaSlider->value()) : 0;
    _avaliablePoints = std::max(0, _initialAvaliableValue - s);
    _spendPoints = _initialAvaliableValue - _avaliablePoints;
    // With nothing spent there is nothing to confirm, so the button enabled above is disabled
    // again.
    if (_spendPoints <= 0) {
        _spendPoints = 0;
        SetConfirmInteractable(false);
    }
    if (_currentDna) {
        const auto& effects = _currentDna->Effects;
        // Bounded by both lists, since the number of rows and the number of effects can differ.
        for (std::size_t i = 0; i < EffectViews.size() && i < effects.size(); ++i)
            if (EffectViews[i])
                EffectViews[i]->UpdateDnaEffectAddedValue(
                    _currentDna->ValueFormat.Str(),
                    effects[i].Multiplier * static_cast<float>(_spendPoints));
    }
    SetText(_avaliablePointsText, std::to_string(_avaliablePoints));
    if (auto card = _currentAttributeSelected.lock(); card && !card->IsDestroyed())
        card->UpdateAddedPoints(s);
}

void DnaDetail::UpdateAvaliablePoints(int value) {
    // Stored before the slider is touched, because SetValue(0) can call SliderUpdateValue, which
    // calculates from the starting amount.
    _avaliablePoints = _initialAvaliableValue = value;
    SetText(_avaliablePointsText, std::to_string(value));
    if (_dnaSlider) {
        _dnaSlider->SetValue(0);
        _dnaSlider->SetMaxValue(static_cast<float>(value));
    }
    if (!_currentDna)
        return;
    // Uses the attribute copied by the last SetInfos. When a new monster is shown, SetMonster
    // selects the first card afterwards, which starts a new SetInfos.
    const auto& effects = _currentDna->Effects;
    for (std::size_t i = 0; i < EffectViews.size() && i < effects.size(); ++i)
        if (EffectViews[i])
            EffectViews[i]->UpdateDnaEffectValue(
                _currentDna->ValueFormat.Str(),
                effects[i].BaseValue + effects[i].Multiplier * _currentAttribute.BaseValue,
                effects[i].Value.Str());
}

void DnaDetail::HandleConfirmDNAButtonClick(bool confirmed) {
    if (!confirmed)
        return;
    services::Raise(ConfirmDNAClickEvent{});
    // What is left becomes the new starting amount: of 8 points with 3 confirmed, 5 remain.
    _initialAvaliableValue = _avaliablePoints;
    SetConfirmInteractable(false);
}

// ---- HUD -----------------------------------------------------------------------------------

int MonsterAttributesHud::TotalPoints(std::uint32_t level, Tier tier) {
    // Level points stop growing at level 15. Level 10 gives 40 + 4 * 10 = 80 and level 20 gives 40
    // + 4 * 15 = 100, each plus the numeric value of the tier.
    const int levelPoints = level <= static_cast<std::uint32_t>(MaxAttributeLevel - 1)
                                ? LevelUpAttributePoints * static_cast<int>(level)
                                : LevelUpAttributePoints * MaxAttributeLevel;
    return BaseAttributePoints + levelPoints + static_cast<int>(tier);
}

int MonsterAttributesHud::UsedPoints(const IMonster& monster) {
    float used = 0;
    for (const AttributeDbo& attribute :
         {monster.DexterityAttribute(), monster.PowerAttribute(), monster.SpeedAttribute(),
          monster.StrengthAttribute(), monster.HealthAttribute(), monster.FocusAttribute()})
        used += attribute.BaseValue;
    // The fraction is dropped once, after summing: 10.5 and 10.5 use 21 points, not 20.
    return static_cast<int>(used);
}

int MonsterAttributesHud::FreePoints(const IMonster& monster) {
    // A monster that uses more than its total, such as 85 of 80, has 0 free points rather than a
    // negative number.
    return std::max(0, TotalPoints(monster.Level(), monster.Tier()) - UsedPoints(monster));
}

void MonsterAttributesHud::Setup() {
    _userDatabaseService = services::GetService<IMonsterGrowthData>();
    std::shared_ptr<IEditDnaScreen> screen = services::GetService<IEditDnaScreen>();
    _editDnaScreen = screen;
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // If one of these is absent, the HUD adds no listeners and leaves its cards without Setup.
    if (!services::EventBus::Current() || !_userDatabaseService || !screen || !_monsterPersistence)
        return;
    _listeners.Listen<ApplyAttributeEvent>(*this, &MonsterAttributesHud::HandleApplyAttribute);
    for (const auto& card : _attributeControllers)
        if (card)
            card->Setup();
    // Heard after every card has committed its points: one request per confirmation.
    _listeners.Listen<ConfirmDNAClickEvent>(*this, &MonsterAttributesHud::HandleConfirmed);
}

void MonsterAttributesHud::SetMonster(std::shared_ptr<IMonster> monster) {
    _monster = std::move(monster);
    // Refreshing comes before the selection below, because the click hands the card's attribute to
    // the panel.
    if (_monster && !_monster->Nickname().empty())
        RefreshInfos();
    // Runs even when the refresh was skipped or stopped early, so pending points of the previous
    // monster do not enter the new selection's sum.
    ResetAttributesReferences();
    if (_monster && !_attributeControllers.empty() && _attributeControllers.front())
        _attributeControllers.front()->HandleSelectDnaClick();
}

// Requires a monster; SetMonster checks for one before calling.
void MonsterAttributesHud::RefreshInfos() {
    // The panel goes first: resetting its slider can still write to the selected card, whose
    // values are then set by Refresh below.
    if (_dnaDetail)
        _dnaDetail->UpdateAvaliablePoints(GetAvaliablePoints());
    const IMonster& monster = *_monster;
    for (const AttributeDbo& attribute :
         {monster.PowerAttribute(), monster.HealthAttribute(), monster.FocusAttribute(),
          monster.DexterityAttribute(), monster.StrengthAttribute(), monster.SpeedAttribute()}) {
        auto card = std::find_if(_attributeControllers.begin(), _attributeControllers.end(),
                                 [&](const std::shared_ptr<AttributeController>& c) {
                                     return c && c->Attribute().Id == attribute.Id;
                                 });
        // One missing card ends the whole refresh, not just the step for that attribute.
        if (card == _attributeControllers.end()) {
            log::Error("MonsterAttributesHud: no card shows the attribute '{}'",
                       attribute.Id.Str());
            return;
        }
        (*card)->Refresh(attribute.BaseValue, attribute.CurrentValue, false);
    }
}

void MonsterAttributesHud::ResetAttributesReferences() {
    for (const auto& card : _attributeControllers)
        if (card)
            card->ChangedMonsterReference();
}

// Pending points are not subtracted here; SetInfos does that with SumAndReturnAddedPoints.
int MonsterAttributesHud::GetAvaliablePoints() const {
    return _monster ? FreePoints(*_monster) : 0;
}

int MonsterAttributesHud::SumAndReturnAddedPoints() const {
    int sum = 0;
    for (const auto& card : _attributeControllers)
        if (card)
            sum += card->AddPoints();
    return sum;
}

void MonsterAttributesHud::HandleApplyAttribute() {
    // Several cards may report a change during one confirmation; the flag merges them into a
    // single request.
    _applyRequested = true;
}

void MonsterAttributesHud::HandleConfirmed() {
    // A confirmation that changed no card sends nothing. The flag is cleared before the save
    // starts, so the next confirmation needs a new report.
    if (!_applyRequested)
        return;
    _applyRequested = false;
    Spawn(IncreaseAttributeAsync());
}

tasks::Task<void> MonsterAttributesHud::IncreaseAttributeAsync() {
    if (!_monster)
        co_return;
    // Copied before the first wait, since SetMonster may replace the monster while the request is
    // running.
    const std::string monsterId = _monster->nftId();
    IncreaseAttributePayload payload;
    payload.MonsterId = monsterId;
    payload.AttributeIncreaseValues = json::List<AttributeDbo>::Empty();
    for (const auto& card : _attributeControllers)
        if (card)
            payload.AttributeIncreaseValues.push_back(card->Attribute());
    // The local copy keeps the service alive until the answer arrives.
    std::shared_ptr<IMonsterGrowthData> service = _userDatabaseService;
    // Stays false on a refusal as well as on an exception, and the roster is then not read again.
    bool saved = false;
    try {
        tasks::Task<IncreaseAttributeResponse> increase =
            service->IncreaseAttributeAsync(std::move(payload));
        const IncreaseAttributeResponse answer = co_await increase;
        saved = answer.Success;
        if (!saved) {
            log::Warning("MonsterAttributesHud: the attributes were not changed: {}",
                         answer.ErrorMessage.Str());
            // The player hears why ("Not enough attribute points").
            if (!answer.ErrorMessage.IsNullOrEmpty())
                services::Raise(ResponseErrorEvent{answer.ErrorMessage, true, {}});
        }
    } catch (const std::exception& e) {
        log::Error("MonsterAttributesHud: the attributes could not be saved: {}", e.what());
    }
    if (saved) {
        std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
        // A failed reload is only logged, so the screen is still told to show the monster.
        try {
            tasks::Task<void> reload = roster->UpdateSingleMonster(monsterId);
            co_await reload;
        } catch (const std::exception& e) {
            log::Error("MonsterAttributesHud: the monster could not be read again: {}", e.what());
        }
    }
    // Saved or not, the cards show the monster as the roster now holds it, so nothing committed
    // locally outlives a refusal.
    ShowAgain(monsterId);
}

void MonsterAttributesHud::ShowAgain(const std::string& monsterId) {
    // If the screen is gone by the time the request ends, there is nothing to update.
    if (auto screen = _editDnaScreen.lock())
        screen->UpdateMonsterWhenChangeAttribute(monsterId);
}

void MonsterAttributesHud::Dispose() {
    _listeners.RemoveAll();
    // Cards hold their own event listeners, so clearing the HUD's set alone would leave them
    // reacting to confirmations.
    for (const auto& card : _attributeControllers)
        if (card)
            card->Dispose();
}

}  // namespace gorvane
