#include "UI/Settings/RedeemCodeScreen.h"

#include <exception>

#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

void RedeemCodeScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    _userDatabaseService = services::GetService<IUserDatabaseService>();
    if (!_eventService || !_userDatabaseService)
        return;
    std::weak_ptr<RedeemCodeScreen> weak =
        std::static_pointer_cast<RedeemCodeScreen>(shared_from_this());
    auto alive = [weak]() -> std::shared_ptr<RedeemCodeScreen> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    if (_closeButton)
        _closeButton->onClick.AddListener([alive] {
            if (auto self = alive())
                self->HandleCloseButtonClick();
        });
    if (_confirmButton)
        _confirmButton->onClick.AddListener([alive] {
            if (auto self = alive())
                self->HandleConfirmButtonClick();
        });
    if (_codeInputField)
        _codeInputField->onValueChanged.AddListener([alive](const std::string& value) {
            if (auto self = alive())
                self->HandleOnValueChanged(value);
        });
}

void RedeemCodeScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void RedeemCodeScreen::HandleOnValueChanged(const std::string& value) {
    if (_confirmButton)
        _confirmButton->SetInteractable(!value.empty());
    _couponID = value;
}

void RedeemCodeScreen::HandleConfirmButtonClick() {
    RedeemAsync().Forget();
}

tasks::Task<void> RedeemCodeScreen::RedeemAsync() {
    if (!_userDatabaseService)
        co_return;
    if (_closeButton)
        _closeButton->SetInteractable(false);
    if (_confirmButton)
        _confirmButton->SetInteractable(false);
    CouponPayload payload;
    payload.CouponID = json::Text(_couponID);
    tasks::Task<RedeemCouponResponse> redeem =
        _userDatabaseService->RedeemCodeCouponAsync(std::move(payload));
    RedeemCouponResponse answer;
    try {
        answer = co_await redeem;
    } catch (const std::exception& e) {
        // An answer that does not read counts as a refusal: the popup must not
        // stay without a way out.
        log::Error("RedeemCodeScreen: the coupon answer failed: {}", e.what());
        answer.Success = false;
    }
    if (IsDestroyed())
        co_return;
    if (_closeButton)
        _closeButton->SetInteractable(true);
    if (_responseText)
        _responseText->SetText(answer.Success ? std::string(RedeemedText) : std::string());
    // Clearing the input empties the code and turns the confirm button off.
    if (_codeInputField)
        _codeInputField->SetText("");
}

void RedeemCodeScreen::Dispose() {}

}  // namespace gorvane
