/*
 * Shows a chosen item and lets the player act on it for the current monster. DisplayItemInfo
 * drives the panel: it resets the widgets through Show, starts the icon loads, writes the texts,
 * then has UpdateButtonInteractions pick the confirm button or the redirect button. Confirming
 * raises ConfirmItemUseEvent on the bus. The monster header works beside it from the same
 * persistence service and redraws when the index changes or MonstersChangedEvent arrives. The
 * stepper limits its own text field and is only reset and hidden by the panel.
 */
#include "UI/Inventory/ItemInfoPanel.h"

#include <charconv>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"

namespace gorvane {

namespace {

void SetText(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (label)
        label->SetText(text);
}

void ShowObject(const std::shared_ptr<engine::Component>& component, bool on) {
    if (component && component->gameObject())
        component->gameObject()->SetActive(on);
}

}  // namespace

// ---- stepper ------------------------------------------------------------------------------

int AmountController::Clamp(int value, int max) {
    if (value < 1)
        return 1;
    return value > max ? max : value;
}

// Each call puts the count back to 1, whether the stepper is shown or hidden. The text is written
// without notifying because the change listener would run Adjust against the old `maxQnty`, which
// is replaced only afterwards.
void AmountController::SetState(bool on, int maxQuantity) {
    if (amountField)
        amountField->SetTextWithoutNotify("1");
    maxQnty = maxQuantity;
    if (canvasGroup) {
        canvasGroup->SetAlpha(on ? 1.0f : 0.0f);
        canvasGroup->SetBlocksRaycasts(on);
        canvasGroup->SetInteractable(on);
    }
}

std::optional<int> AmountController::GetValue() const {
    if (!amountField)
        return std::nullopt;
    const std::string& text = amountField->text();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "12" gives 12, while "12a", "+5", an empty field and a
    // number too large for int all give none.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Shared by the two buttons (step 1 or -1) and by typing (step 0), which therefore only clamps:
// with `maxQnty` 5, typing 9 writes 5 and typing 0 writes 1.
void AmountController::Adjust(int step) {
    const std::optional<int> value = GetValue();
    if (!value) {
        log::Error("AmountController: '{}' is not a whole number",
                   amountField ? amountField->text() : std::string());
        return;
    }
    // The sum is taken in a wider type, as a typed 2147483647 plus 1 would overflow int before it
    // could be limited.
    const long long next = static_cast<long long>(*value) + step;
    const int clamped = next < 1 ? 1 : next > maxQnty ? maxQnty : static_cast<int>(next);
    // The second clamp matters when `maxQnty` is 0: a next value of 1 is first cut to 0, then
    // raised to 1. Writing without notifying keeps the change listener from calling Adjust again.
    amountField->SetTextWithoutNotify(std::to_string(Clamp(clamped, maxQnty)));
}

void AmountController::OnEnable() {
    if (_wired)
        return;
    _wired = true;
    std::weak_ptr<AmountController> weak =
        std::static_pointer_cast<AmountController>(shared_from_this());
    // The listeners hold the stepper weakly, so a button or field that outlives it neither keeps
    // it alive nor calls into it once destroyed.
    auto adjust = [weak](int step) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->Adjust(step);
    };
    if (amountField)
        Hold(amountField->onValueChanged.AddListener([adjust](const std::string&) { adjust(0); }));
    if (increase)
        Hold(increase->onClick.AddListener([adjust] { adjust(1); }));
    if (decrease)
        Hold(decrease->onClick.AddListener([adjust] { adjust(-1); }));
}

// ---- stat line ----------------------------------------------------------------------------

void ItemStatCard::Setup(std::shared_ptr<engine::Sprite> img, std::string infoString) {
    if (_statIcon)
        _statIcon->SetSprite(std::move(img));
    SetText(_statText, infoString);
}

// ---- detail panel -------------------------------------------------------------------------

void ItemInfoPanelManager::OnEnable() {
    // The flag is set only after the bus and the button have been found, so an enable that came
    // too early is tried again at the next one.
    if (_confirmWired || !services::EventBus::Current() || !_buttonConfirm)
        return;
    _confirmWired = true;
    std::weak_ptr<ItemInfoPanelManager> weak =
        std::static_pointer_cast<ItemInfoPanelManager>(shared_from_this());
    Hold(_buttonConfirm->onClick.AddListener([weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->ConfirmActionItemButton();
    }));
}

void ItemInfoPanelManager::DisplayItemInfo(const std::shared_ptr<ItemData>& item,
                                           std::uint32_t qnty, const ItemDbo& dbo,
                                           std::uint32_t qntyToUse, bool fromLobby) {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence)
        return;
    if (!item) {
        Hide(false);
        return;
    }
    // Show has to come first: it puts both buttons, the stepper and the stat section in their
    // default state, and the later steps change only what differs for this item.
    Show();
    itemSelected = dbo;
    if (_statSection)
        _statSection->SetAlpha(item->ItemStatType == ItemStatType::None ? 0.0f : 1.0f);
    // Each display takes a new number, and both icon loads below carry it. Opening item B while
    // A's icon is still loading raises it, say from 4 to 5, so A's icon is dropped when it
    // arrives.
    const std::uint64_t display = ++_display;
    auto self = std::static_pointer_cast<ItemInfoPanelManager>(shared_from_this());
    LoadIconAsync(self, item->NormalIconReference, _itemImageCenterPanel, display).Forget();
    if (item->_isFragment)
        LoadIconAsync(self, item->DeactivatedIconReference, _deactivatedIcon, display).Forget();
    if (_fragmentMask)
        _fragmentMask->SetActive(item->_isFragment);
    if (_itemTypeIcon)
        _itemTypeIcon->SetSprite(itemCategorySymbols.empty() ? nullptr : itemCategorySymbols[0]);
    SetText(_quantityItem, text::Format(QuantityString, qnty, qntyToUse));
    SetText(_itemName, item->Name);
    SetText(_itemDescription, item->ItemDescription);
    log::Info("ItemInfoPanelManager: DisplayItemInfo: {}", item->Name);
    UpdateButtonInteractions(*item, fromLobby);
}

void ItemInfoPanelManager::Show() {
    _shown = true;
    if (_itemImageCenterPanel)
        _itemImageCenterPanel->SetEnabled(true);
    if (_itemTypeIcon)
        _itemTypeIcon->SetEnabled(true);
    ShowObject(_buttonConfirm, true);
    if (_buttonConfirm)
        _buttonConfirm->SetInteractable(true);
    ShowObject(_buttonConfirmOverwrite, false);
    if (_statSection)
        _statSection->SetAlpha(1);
    if (_amountController) {
        _amountController->SetState(false, 1);
        ShowObject(_amountController, false);
    }
}

// Clears the texts and hides both buttons, but `itemSelected` keeps its value and the loaded icons
// stay held until OnDestroy.
void ItemInfoPanelManager::Hide(bool isFromLobby) {
    _shown = false;
    if (_itemImageCenterPanel)
        _itemImageCenterPanel->SetEnabled(false);
    if (_itemTypeIcon) {
        _itemTypeIcon->SetEnabled(false);
        _itemTypeIcon->SetSprite(nullptr);
    }
    SetText(_itemName, "");
    SetText(_itemDescription, "");
    SetText(_quantityItem, "");
    ShowObject(_buttonConfirm, false);
    ShowObject(_templateStatCard, false);
    if (_statSection)
        _statSection->SetAlpha(isFromLobby ? 1.0f : 0.0f);
    ShowObject(_buttonConfirmOverwrite, false);
}

// Swaps the confirm button for the one that leads to another screen. The confirm button is hidden
// even when no redirect button is set, so the item then offers no action.
void ItemInfoPanelManager::ShowRedirect(const std::string& text,
                                        const std::shared_ptr<ScreenData>& target) {
    UpdateButtonConfirmText(text, true);
    ShowObject(_buttonConfirm, false);
    if (!_buttonConfirmOverwrite)
        return;
    ShowObject(_buttonConfirmOverwrite, true);
    _buttonConfirmOverwrite->_sceneToBack = target;
}

// Cases that only change the text and sound, such as Ability, Fragment and Usable, depend on Show
// having made the confirm button visible and hidden the redirect button. Without that call the
// previous item's button could stay on screen.
void ItemInfoPanelManager::UpdateButtonInteractions(const ItemData& item, bool fromLobby) {
    auto commonSound = [this] {
        if (_buttonConfirm)
            AddButtonSounds::SetupButtonAudio(_buttonConfirm, UIAudioNames::CommonButtonClick);
    };
    auto resetStepper = [this] {
        if (_amountController) {
            _amountController->SetState(false, 1);
            ShowObject(_amountController, false);
        }
    };
    switch (item.ItemEffectType) {
        case ItemEffectType::BattleConsumable:
            if (fromLobby) {
                UpdateButtonConfirmText("Equip item", false);
                ShowObject(_buttonConfirm, true);
                if (_buttonConfirm)
                    _buttonConfirm->SetInteractable(true);
            } else {
                ShowRedirect("Equip in lobby", _lobby);
            }
            break;
        case ItemEffectType::Ability:
            UpdateButtonConfirmText("Teach", false);
            commonSound();
            break;
        case ItemEffectType::Openble:
            UpdateButtonConfirmText("Open", false);
            ShowObject(_buttonConfirm, true);
            resetStepper();
            break;
        case ItemEffectType::EditName:
            ShowRedirect("Edit in Overview", _overview);
            commonSound();
            break;
        case ItemEffectType::Fragment:
            UpdateButtonConfirmText("Craft", false);
            commonSound();
            break;
        case ItemEffectType::Usable:
            UpdateButtonConfirmText("Use", false);
            commonSound();
            break;
        case ItemEffectType::RedistributePoints:
            ShowRedirect("Use in Edit Dna", _editDnaScreenData);
            break;
        case ItemEffectType::RecoverEnergy:
            ShowRedirect("Use in Monster Overview", _monsterOverviewScreenData);
            break;
        default:
            UpdateButtonConfirmText("", false);
            ShowObject(_buttonConfirm, false);
            ShowObject(_buttonConfirmOverwrite, false);
            resetStepper();
            break;
    }
    SetupStat(item.ItemStatType, item.ItemStatValue);
}

void ItemInfoPanelManager::UpdateButtonConfirmText(const std::string& newText,
                                                   bool redirectButton) {
    SetText(redirectButton ? _textOverwriteBttn : _buttonText, newText);
}

void ItemInfoPanelManager::SetupStat(ItemStatType type, const std::string& value) {
    if (type == ItemStatType::None || value.empty() || !_templateStatCard)
        return;
    ShowObject(_templateStatCard, true);
    // The enum value doubles as the index into the symbol list, so the list has to follow the
    // enum's order. With 4 symbols, value 4 is past the end and shows its text with a null sprite.
    const auto index = static_cast<std::size_t>(type);
    _templateStatCard->Setup(
        index < itemStatTypeSymbols.size() ? itemStatTypeSymbols[index] : nullptr, value);
}

void ItemInfoPanelManager::ConfirmActionItemButton() {
    // The service is stored by DisplayItemInfo, so a click before the first display ends here.
    if (!_monsterPersistence) {
        log::Error("Error: ConfirmActionItemButton is missing GetCurrentIndexMonsterDbo");
        return;
    }
    // The monster is read at the click, not at the display, so switching monsters while the item
    // is open applies to the newly selected one.
    const MonsterDbo monster = _monsterPersistence->GetCurrentIndexMonsterDbo();
    if (!services::EventBus::Current())
        return;
    services::Raise(ConfirmItemUseEvent(itemSelected.Id, monster.NftId));
}

// The coroutine can outlast the caller's statement, so it owns copies of its arguments, and `self`
// keeps the panel's memory valid across the await.
tasks::Task<void> ItemInfoPanelManager::LoadIconAsync(std::shared_ptr<ItemInfoPanelManager> self,
                                                      std::string reference,
                                                      std::shared_ptr<ui::Image> image,
                                                      std::uint64_t display) {
    auto loader = services::GetService<IItemIconLoader>();
    if (!loader || !image || reference.empty())
        co_return;
    std::shared_ptr<engine::Sprite> sprite;
    try {
        tasks::Task<std::shared_ptr<engine::Sprite>> load = loader->LoadIconAsync(reference);
        sprite = co_await load;
    } catch (const std::exception& e) {
        log::Error("ItemInfoPanelManager: the icon {} could not be loaded: {}", reference,
                   e.what());
        co_return;
    }
    if (!sprite)
        co_return;
    // A sprite for an earlier display or a destroyed panel is given back at once. One that passes
    // is recorded in `_icons` so that OnDestroy can release it.
    if (self->IsDestroyed() || display != self->_display) {
        loader->ReleaseIcon(sprite);
        co_return;
    }
    self->_icons.push_back(sprite);
    image->SetSprite(sprite);
}

void ItemInfoPanelManager::OnDestroy() {
    if (auto loader = services::GetService<IItemIconLoader>())
        for (const auto& icon : _icons)
            loader->ReleaseIcon(icon);
    _icons.clear();
}

// ---- monster header -----------------------------------------------------------------------

std::string MonsterInfoManager::GetFourDigitIdFromNftId(const std::string& nftId) {
    // Starting at 0 is valid for an empty string too, so substr does not throw; "48213" gives
    // "4821", shown as "#4821".
    return nftId.substr(0, 4);
}

void MonsterInfoManager::Setup() {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence || !services::EventBus::Current())
        return;
    // Earlier listeners are ended first, so calling Setup again does not make one selection step
    // move two monsters.
    _listeners.RemoveAll();
    _listeners.Listen<MonsterSelectionChangeEvent>(
        *this, &MonsterInfoManager::HandleSelectNextMonsterEvent);
    _listeners.Listen<MonstersChangedEvent>(*this, &MonsterInfoManager::HandleMonsterDataChanged);
    std::weak_ptr<MonsterInfoManager> weak =
        std::static_pointer_cast<MonsterInfoManager>(shared_from_this());
    _indexListener.End();
    _indexListener = _monsterPersistence->OnIndexChanged().Add([weak](std::int32_t index) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->SetupMonsterInfo(index);
    });
    SetupMonsterInfo(0);
}

// The index argument is ignored: the persistence service is asked for its current monster, which
// is why callers can pass 0.
void MonsterInfoManager::SetupMonsterInfo(std::int32_t) {
    if (!_monsterPersistence)
        return;
    _monster = _monsterPersistence->GetCurrentIndexImonster();
    // Without a spawned monster the header reads the current record.
    const MonsterDbo record = _monsterPersistence->GetCurrentIndexMonsterDbo();
    const std::string nickname = _monster ? _monster->Nickname() : record.Nickname.Str();
    const std::string id = _monster ? _monster->Id() : record.NftId.Str();
    // An empty nickname leaves the previous name and id on screen.
    if (nickname.empty())
        return;
    SetText(_monsterName, nickname);
    SetText(_monsterId, "#" + GetFourDigitIdFromNftId(id));
    log::Info("MonsterInfoManager: SetupMonsterInfo NftId : {}", id);
}

void MonsterInfoManager::HandleMonsterDataChanged(const MonstersChangedEvent&) {
    SetupMonsterInfo(0);
}

void MonsterInfoManager::HandleSelectNextMonsterEvent(const MonsterSelectionChangeEvent& e) {
    if (!_monsterPersistence)
        return;
    // Any direction other than RightDrag counts as left. The header is not redrawn here but by the
    // index listener from Setup, once the service reports a new index.
    if (e.Direction == DragDirection::RightDrag)
        _monsterPersistence->HandleSelectRightButtonClick(_monster);
    else
        _monsterPersistence->HandleSelectLeftButtonClick(_monster);
}

void MonsterInfoManager::OnDestroy() {
    _listeners.RemoveAll();
    _indexListener.End();
}

}  // namespace gorvane
