/*
 * Connects the popup's buttons and name field once, then lets them act on whichever monster was
 * handed in last. Setup has to succeed first, because it fetches the roster service without which
 * ConfirmRename returns at once. UpdatePopUpTexts swaps the monster and clears the form, CheckName
 * keeps the confirm button in step with the field, and ConfirmRename sends the name, raises
 * UpdateMonsterEvent and hides the popup.
 */
#include "UI/MonsterOverview/RenameMonsterPopup.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

void RenameMonsterPopup::Setup(const MonsterDbo& monsterDbo) {
    _userDatabaseService = services::GetService<IMonsterRosterData>();
    if (!_userDatabaseService || !services::EventBus::Current())
        return;
    // Setup may run again for another monster; without this guard each run would add a further set
    // of listeners. The early return above leaves the flag unset, so a later call can still wire.
    if (!_wired) {
        _wired = true;
        AddButtonSounds::SetupButtonAudio(
            _closeBttn, UIAudioNames::CommonButtonClick,
            WeakCall<RenameMonsterPopup>(*this, &RenameMonsterPopup::Close));
        AddButtonSounds::SetupButtonAudio(
            _editBttn, UIAudioNames::CommonButtonClick,
            WeakCall<RenameMonsterPopup>(*this, &RenameMonsterPopup::Open));
        // The popup owns the button that keeps this callback, so a strong pointer here would form
        // a cycle.
        std::weak_ptr<RenameMonsterPopup> weak =
            std::static_pointer_cast<RenameMonsterPopup>(shared_from_this());
        if (_confirmBttn)
            _confirmBttn->Setup(
                [weak] {
                    if (auto self = weak.lock(); self && !self->IsDestroyed())
                        self->Spawn(self->ConfirmRename());
                },
                UIAudioNames::ConfirmButtonClick);
        if (_monsterNameField)
            Hold(_monsterNameField->onValueChanged.AddListener(
                WeakCall<RenameMonsterPopup, const std::string&>(*this,
                                                                 &RenameMonsterPopup::CheckName)));
    }
    _monsterDbo = monsterDbo;
    SetState(false);
}

void RenameMonsterPopup::CheckName(const std::string& name) {
    if (!_confirmBttn)
        return;
    if (name.empty())
        _confirmBttn->DisableButton();
    else
        _confirmBttn->EnableButton();
}

void RenameMonsterPopup::UpdatePopUpTexts(const MonsterDbo& baseMonster, int tagQuantity) {
    // A monster without an id leaves the previous monster and texts in place.
    if (baseMonster.NftId.IsNullOrEmpty())
        return;
    _monsterDbo = baseMonster;
    if (_monsterNameField)
        _monsterNameField->SetTextWithoutNotify("");
    // The silent reset above does not reach the onValueChanged listener, so the confirm button is
    // disabled by hand.
    CheckName("");
    if (_placeholderName)
        _placeholderName->SetText(std::string(NamePlaceholder));
    if (_textQuantityTag)
        _textQuantityTag->SetText(text::Format(stringTagQuantityFormat, tagQuantity));
}

void RenameMonsterPopup::SetState(bool on) {
    if (!canvas)
        return;
    canvas->SetAlpha(on ? 1.0f : 0.0f);
    canvas->SetBlocksRaycasts(on);
    canvas->SetInteractable(on);
}

tasks::Task<void> RenameMonsterPopup::ConfirmRename() {
    std::shared_ptr<IMonsterRosterData> service = _userDatabaseService;
    if (!service)
        co_return;
    // Copied before the await, since UpdatePopUpTexts can replace _monsterDbo while the request
    // runs.
    const MonsterDbo monster = _monsterDbo;
    const std::string name = _monsterNameField ? _monsterNameField->text() : std::string();
    bool renamed = false;
    try {
        RenameMonsterPayload payload;
        payload.MonsterId = monster.NftId;
        payload.NewNickname = name;
        tasks::Task<RenameMonsterResponse> rename = service->RenameMonster(std::move(payload));
        const RenameMonsterResponse answer = co_await rename;
        renamed = answer.Success;
    } catch (const std::exception& e) {
        log::Error("RenameMonsterPopup: the monster could not be renamed: {}", e.what());
    }
    // Escaped so that markup typed into the name shows as plain text.
    if (renamed && _monsterName)
        _monsterName->SetText(ui::rich_text::Escape(name));
    // Also reached after a refusal or a caught exception, so the popup closes either way.
    services::Raise(UpdateMonsterEvent(monster));
    SetState(false);
}

}  // namespace gorvane
