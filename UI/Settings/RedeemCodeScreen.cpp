/*
 * Redeems a typed coupon code through the account service and shows the result. Each edit of the
 * input stores the code and sets whether confirm can be pressed, and confirming starts
 * RedeemAsync. That coroutine switches the buttons off, awaits the answer, then restores close and
 * clears the input, which leads back through HandleOnValueChanged to the starting state.
 */
#include "UI/Settings/RedeemCodeScreen.h"

#include <exception>

#include "Backend/Services/IAccountData.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/WeakCall.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

void RedeemCodeScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    _userDatabaseService = services::GetService<IAccountData>();
    // Without both services no listener is added, so not even the close button reacts.
    if (!_eventService || !_userDatabaseService)
        return;
    if (_closeButton)
        Hold(_closeButton->onClick.AddListener(
            WeakCall(*this, &RedeemCodeScreen::HandleCloseButtonClick)));
    if (_confirmButton)
        Hold(_confirmButton->onClick.AddListener(
            WeakCall(*this, &RedeemCodeScreen::HandleConfirmButtonClick)));
    if (_codeInputField)
        Hold(_codeInputField->onValueChanged.AddListener(
            WeakCall(*this, &RedeemCodeScreen::HandleOnValueChanged)));
}

void RedeemCodeScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void RedeemCodeScreen::HandleOnValueChanged(const std::string& value) {
    if (_confirmButton)
        _confirmButton->SetInteractable(!value.empty());
    // Kept on every edit because RedeemAsync reads the code from here, not from the input field.
    _couponID = value;
}

void RedeemCodeScreen::HandleConfirmButtonClick() {
    Spawn(RedeemAsync());
}

tasks::Task<void> RedeemCodeScreen::RedeemAsync() {
    if (!_userDatabaseService)
        co_return;
    if (_closeButton)
        _closeButton->SetInteractable(false);
    if (_confirmButton)
        _confirmButton->SetInteractable(false);
    CouponPayload payload;
    // The code is copied into the payload before the await, so later edits do not change the
    // request.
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
        // Lets a failed call take the same path as a refusal: close comes back on and RefusedText
        // is shown.
        answer.Success = false;
    }
    if (_closeButton)
        _closeButton->SetInteractable(true);
    if (_responseText)
        _responseText->SetText(std::string(answer.Success ? RedeemedText : RefusedText));
    // Clearing the input empties the code and turns the confirm button off.
    if (_codeInputField)
        _codeInputField->SetText("");
}

void RedeemCodeScreen::Dispose() {}

}  // namespace gorvane
