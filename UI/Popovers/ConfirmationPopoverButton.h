#pragma once
// A button that asks a fixed question before its action: a click opens a
// confirmation popover, and the answer goes to the OnConfirm receivers. The
// leave-match question ignores clicks for 1000 ms after one was taken, so a
// double click opens one popover.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

enum class ConfirmationType : std::int32_t {
    UseItem = 0,
    Buy = 1,
    ChangeAttributes = 2,
    LeaveMatch = 3,
    Reconnect = 4,
};

class ConfirmationPopoverButton : public engine::Component {
public:
    static constexpr std::string_view UseItemMessage = "Are you sure you want to use this item?";
    static constexpr std::string_view BuyLevelMessage = "Are you sure you want to buy a new level?";
    static constexpr std::string_view ChangeAttributesMessage =
        "Are you sure you want to set these attributes this way?";
    static constexpr std::string_view LeaveMatchMessage =
        "Are you sure you want to quit?\n You will lose all XP and mission progress from this "
        "battle.";
    static constexpr std::string_view ReconnectMatchMessage = "Do you want reconnect the match?";
    static constexpr std::string_view UseItemText = "USE ITEM";
    static constexpr std::string_view ButItemText = "BUY ITEM";
    static constexpr std::string_view ChangeDnaText = "CHANGE ATTRIBUTES";
    static constexpr std::string_view QuitBattleText = "QUIT BATTLE";
    static constexpr std::string_view RecconectToBattleText = "RECONNECT TO BATTLE";
    static constexpr std::string_view ConfirmText = "CONFIRM";
    static constexpr int LeaveMatchClickDelay = 1000;

    using HandleConfirmation = std::function<void(bool)>;

    // Editor data.
    std::shared_ptr<ui::Button> _button;
    ConfirmationType _type = ConfirmationType::UseItem;

    // The question and heading, chosen from _type when the button wakes.
    const std::string& Message() const { return _message; }
    const std::string& Tittle() const { return _tittle; }
    bool buttonDelay = false;

    // Receivers of the answer.
    services::Action<bool> OnConfirm;

    // Whether the button takes input.
    void SetInteractable(bool value);

protected:
    void Awake() override;

private:
    void OnClick();
    tasks::Task<void> ClearDelayAsync();

    std::string _message;
    std::string _tittle;
};

}  // namespace gorvane
