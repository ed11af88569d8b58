#pragma once
// The coupon popup: the player types a code and redeems it on the server. While
// the answer is awaited both buttons are off; then close works again, the
// answer is shown ("Coupon Redeemed!" or nothing) and the input is cleared.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class IAccountData;

class RedeemCodeScreen : public UIScreen {
public:
    static constexpr std::string_view RedeemedText = "Coupon Redeemed!";
    // A code the server refused (unknown, used, or the call failed).
    static constexpr std::string_view RefusedText = "This code could not be redeemed.";

    // Editor-set.
    std::shared_ptr<ui::Label> _responseText;
    std::shared_ptr<ui::InputField> _codeInputField;
    std::shared_ptr<ui::Button> _confirmButton, _closeButton;

    void Setup() override;
    void Open() override;
    void Dispose() override;

    void HandleOnValueChanged(const std::string& value);
    void HandleConfirmButtonClick();
    void HandleCloseButtonClick() { CloseSelf(); }

private:
    tasks::Task<void> RedeemAsync();

    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAccountData> _userDatabaseService;
    std::string _couponID;
};

}  // namespace gorvane
