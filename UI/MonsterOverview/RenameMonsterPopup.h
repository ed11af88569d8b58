#pragma once
// The popup of the overview's information panel that renames the shown monster: it shows the
// player's rename tags (the "nameTag" stack), takes the new name and asks the server, which
// decides. Opening and closing only change its canvas group.
#include <memory>
#include <string>
#include <string_view>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class ButtonWithText;
class IMonsterRosterData;

class RenameMonsterPopup : public engine::Component {
public:
    static constexpr std::string_view NamePlaceholder = "Enter Name Here";
    static constexpr std::string_view stringTagQuantityFormat = "YOU HAVE: {0}";

    // Editor data.
    std::shared_ptr<ui::CanvasGroup> canvas;
    std::shared_ptr<ui::Button> _editBttn, _closeBttn;
    std::shared_ptr<ButtonWithText> _confirmBttn;
    std::shared_ptr<ui::InputField> _monsterNameField;
    std::shared_ptr<ui::Label> _placeholderName, _textQuantityTag, _monsterName;

    const MonsterDbo& MonsterToRename() const { return _monsterDbo; }
    bool IsOpen() const { return canvas && canvas->alpha() > 0; }

    void Setup(const MonsterDbo& monsterDbo);
    void UpdatePopUpTexts(const MonsterDbo& baseMonster, int tagQuantity);
    void Open() { SetState(true); }
    void Close() { SetState(false); }
    void SetState(bool on);
    // The confirm button's action.
    tasks::Task<void> ConfirmRename();

private:
    void CheckName(const std::string& name);

    MonsterDbo _monsterDbo{};
    std::shared_ptr<IMonsterRosterData> _userDatabaseService;
    bool _wired = false;
};

}  // namespace gorvane
