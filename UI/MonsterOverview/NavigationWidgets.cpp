/*
 * Drives the top-bar navigation button and the rows of genesis and tier icons. A click runs the
 * listeners before the change, awaits the opening of the target screen, then runs the listeners
 * after it, all inside one try block. The icon rows keep no selection of their own: each call
 * walks the configured cells, compares the value a cell carries with the requested one, and
 * switches the cell's object on or off. Unset cells are skipped.
 */
#include "UI/MonsterOverview/NavigationWidgets.h"

#include <algorithm>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// The sprite slot of a single genesis; none for None or several genesis together.
int SpriteSlot(Genesis genesis) {
    // The numbers are indices into genIcons, so they must follow the sprite order set in the
    // editor.
    switch (genesis) {
        case Genesis::Fire:
            return 0;
        case Genesis::Water:
            return 1;
        case Genesis::Toxic:
            return 2;
        case Genesis::Earth:
            return 3;
        case Genesis::Ice:
            return 4;
        case Genesis::DarkMatter:
            return 5;
        default:
            return -1;
    }
}

// Picks the padding variant: -7 instead of -1 in FixPadding, and 6 instead of 11 in ShowFirstIcon.
bool IsNarrow(Genesis genesis) {
    return genesis == Genesis::Ice || genesis == Genesis::DarkMatter;
}

void SetLeftPadding(engine::GameObject* object, float left) {
    if (!object)
        return;
    if (auto layout = object->GetComponent<ui::HorizontalLayoutGroup>())
        layout->padding.left = left;
}

}  // namespace

void BackToHomeButton::Setup() {
    _button = GetComponent<ui::Button>();
    if (!_button)
        return;
    // The click can outlive this widget. The weak pointer covers a freed component, and the
    // IsDestroyed test covers one that is destroyed but still referenced.
    std::weak_ptr<BackToHomeButton> weak =
        std::static_pointer_cast<BackToHomeButton>(shared_from_this());
    AddButtonSounds::SetupButtonAudio(_button, UIAudioNames::CommonButtonClick, [weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->ChangeScene().Forget();
    });
}

tasks::Task<void> BackToHomeButton::ChangeScene() {
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    try {
        // Handlers added by CloseGroupOnChange raise CloseScreenEvent here, so the group is told
        // to close before its target starts to open.
        OnChangeScene.Invoke();
        const ScreenSpec screenSpec{_sceneToBack, true, false};
        tasks::Task<std::shared_ptr<IUIScreen>> opening =
            ui->OpenScreenAsync(screenSpec, true, LoadingType::Splash, false);
        co_await opening;
        OnAfterChangeScene.Invoke();
    } catch (const std::exception& e) {
        log::Error("BackToHomeButton: the change of screen failed: {}", e.what());
    }
}

void GenesisIcon::SetGenesisType(Genesis genesis) {
    _GenesisType = genesis;
    auto image = GetComponent<ui::Image>();
    if (!image)
        return;
    const int slot = SpriteSlot(genesis);
    // The sign is tested before the cast, because -1 as a size_t would index far outside the
    // array.
    image->SetSprite(slot < 0 ? nullptr : genIcons[static_cast<std::size_t>(slot)]);
}

void GenesisIcon::ShowImage() {
    gameObject()->SetActive(true);
}

void GenesisIcon::HideImage() {
    gameObject()->SetActive(false);
}

void GenesisIcon::FixPadding() {
    SetLeftPadding(gameObject()->parent(), IsNarrow(_GenesisType) ? -7.0f : -1.0f);
}

void GenesisIconShowUI::ShowIcons(const std::vector<Genesis>& genesisToShow) {
    if (!genesisToShow.empty()) {
        const Genesis first = genesisToShow.front();
        // Copied: moving a child reorders the list being walked.
        const auto children = gameObject()->children();
        // The child list and the cell list may differ in length. With eight children and six
        // cells, only the first six children are searched.
        const std::size_t walk = std::min(children.size(), _genesisIcons.size());
        for (std::size_t i = 0; i < walk; ++i) {
            auto icon = children[i]->GetComponent<GenesisIcon>();
            if (icon && icon->GenesisType() == first) {
                children[i]->SetAsFirstSibling();
                break;
            }
        }
    }
    for (const auto& icon : _genesisIcons) {
        if (!icon)
            continue;
        // For the list {Water, Fire}, the Water cell has been moved to the front above, and now
        // both cells are shown and the other genesis cells hidden.
        const bool shown = std::find(genesisToShow.begin(), genesisToShow.end(),
                                     icon->GenesisType()) != genesisToShow.end();
        if (shown)
            icon->ShowImage();
        else
            icon->HideImage();
    }
}

void GenesisIconShowUI::ShowFirstIcon(const std::vector<Genesis>& genesisToShow,
                                      bool fixGenesisOffsetHorizontal) {
    for (const auto& icon : _genesisIcons) {
        if (!icon)
            continue;
        icon->HideImage();
        // The empty test comes first because front() on an empty vector is undefined. Every cell
        // has already been hidden by then, so an empty list leaves the row blank.
        if (genesisToShow.empty() || icon->GenesisType() != genesisToShow.front())
            continue;
        if (fixGenesisOffsetHorizontal)
            SetLeftPadding(gameObject(), IsNarrow(icon->GenesisType()) ? 6.0f : 11.0f);
        icon->ShowImage();
        icon->FixPadding();
    }
}

void MonsterTierIcon::ShowImage() {
    gameObject()->SetActive(true);
}

void MonsterTierIcon::HideImage() {
    gameObject()->SetActive(false);
}

void MonsterTierIconShowUI::ShowIcons(Tier tierToShow) {
    for (const auto& icon : _monsterTierIcons) {
        if (!icon)
            continue;
        // There is no early exit, so each remaining cell is also hidden and a previously shown
        // tier does not linger.
        if (icon->MonsterTier == tierToShow)
            icon->ShowImage();
        else
            icon->HideImage();
    }
}

}  // namespace gorvane
