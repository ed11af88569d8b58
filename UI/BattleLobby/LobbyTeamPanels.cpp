/*
 * Fills the battle team's slot cards, detail panel, ability images and profile slots, and keeps
 * them in step through bus events. A click on a filled card raises ConfirmSelectMonsterEvent,
 * which marks the card and fills the detail panel; an empty card raises SelectMonsterEvent
 * instead. Closing a profile raises RemoveMonsterEvent, on which that slot's card empties and the
 * detail panel hides. Separately, a team change reported by the monster persistence makes the card
 * manager send the filled slots' ids in a SetMonstersToBattleEvent, one request at a time. Each
 * Setup makes the subscriptions, and the profiles need the monsters already spawned.
 */
#include "UI/BattleLobby/LobbyTeamPanels.h"

#include <cmath>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Abilities/SkillAbilityGenesisIconData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Strings.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

namespace {

// A record without an id stands for an empty slot throughout these panels, so clearing a slot
// means storing a default MonsterDbo.
bool HasId(const MonsterDbo& monster) {
    return !monster.NftId.IsNullOrEmpty();
}

}  // namespace

// ---- MonsterCardLobby ----

std::string MonsterCardLobby::StaminaText(float percentage) {
    // The percentage is a fraction of one, rounded to the nearest whole number: 0.756 becomes 75.6
    // and is shown as 76. It is not clamped, so 1.2 would show 120.
    const long long shown = std::llround(static_cast<double>(percentage) * 100.0);
    return text::Format(EnergyFomat, shown);
}

// Switches the label's parent object, so that whatever else sits in the badge appears and
// disappears together with the text.
void MonsterCardLobby::SetStaminaBadgeActive(bool active) {
    if (!_staminaText)
        return;
    if (auto* parent = _staminaText->gameObject()->parent())
        parent->SetActive(active);
}

void MonsterCardLobby::Setup(int index) {
    _index = index;
    if (!services::EventBus::Current())
        return;
    // The button is wired once for the card's lifetime, while the bus subscriptions below are
    // dropped and made again, so a repeated Setup does not make one click or event act twice.
    if (_monsterButtonClick && !_wired) {
        _wired = true;
        AddButtonSounds::SetupButtonAudio(_monsterButtonClick, UIAudioNames::CommonButtonClick,
                                          WeakCall(*this, &MonsterCardLobby::HandleCardOnClick));
    }
    _eventHandles.RemoveAll();
    _eventHandles.Add<ConfirmSelectMonsterEvent>(
        WeakCall(*this, &MonsterCardLobby::HandleConfirmSelectMonsterEventEvent));
    _eventHandles.Add<RemoveMonsterEvent>(
        WeakCall(*this, &MonsterCardLobby::RemoveMonsterEventMethod));
    // The badge starts hidden, so ChangeSelectMonsterButton has to come after Setup for a filled
    // slot; the other order would hide the stamina again.
    SetStaminaBadgeActive(false);
}

// Puts a monster into this card if the index is its own. The card keeps a copy, so later changes
// to the roster record show up only after another call.
void MonsterCardLobby::ChangeSelectMonsterButton(const MonsterDbo& monster, int index) {
    if (index != _index)
        return;
    _monster = monster;
    if (_cameraRef)
        _cameraRef->Setup();
    if (_selectedMonsterImage)
        _selectedMonsterImage->SetActive(false);
    SetStaminaBadgeActive(true);
    if (_staminaText)
        _staminaText->SetText(StaminaText(monster.CurrentEnergyPoints.Percentage));
}

void MonsterCardLobby::HandleCardOnClick() {
    // An empty card hands itself over with the event, so the receiver knows which card asked. A
    // filled card sends its record, and the event also comes back to this card, which is how it
    // gets its selection mark.
    if (!HasId(_monster)) {
        services::Raise(SelectMonsterEvent(
            _index, std::static_pointer_cast<MonsterCardLobby>(shared_from_this())));
        return;
    }
    services::Raise(ConfirmSelectMonsterEvent(_monster, _index));
}

void MonsterCardLobby::HandleConfirmSelectMonsterEventEvent(const ConfirmSelectMonsterEvent& e) {
    // Each card compares the picked id with its own, so marking one unmarks the rest. Without the
    // HasId test, an empty card would match an event that carries an empty id.
    if (_selectedMonsterImage)
        _selectedMonsterImage->SetActive(HasId(_monster) &&
                                         e.SelectedMonster.NftId.Str() == _monster.NftId.Str());
}

void MonsterCardLobby::RemoveMonsterEventMethod(const RemoveMonsterEvent& event) {
    if (event.Index != _index)
        return;
    _monster = MonsterDbo{};
    if (_monsterButtonClick)
        _monsterButtonClick->SetInteractable(true);
    if (_selectedMonsterImage)
        _selectedMonsterImage->SetActive(false);
    SetStaminaBadgeActive(false);
}

// ---- MonsterCardLobbyManager ----

void MonsterCardLobbyManager::Setup() {
    if (!services::EventBus::Current())
        return;
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence)
        return;
    // The active descendant cards in reverse hierarchy order: the last one found is slot 0.
    _monsterCards.clear();
    // Inserting at the front reverses the order: cards found as A, B, C end up as C, B, A, so C
    // gets index 0 and shows team slot 0.
    for (const auto& card : gameObject()->GetComponentsInChildren<MonsterCardLobby>(false))
        _monsterCards.insert(_monsterCards.begin(), card);
    _eventHandles.Add<RemoveMonsterEvent>([](const RemoveMonsterEvent& e) {
        log::Info("MonsterCardLobbyManager: monster removed from slot {}", e.Index);
    });
    SetupMonstersInCards();
    // Sends the stored team once at the start, through the same path as a later change; the index
    // passed has no effect.
    HandleCardOnChangeValue(0);
}

void MonsterCardLobbyManager::SetupMonstersInCards() {
    const auto& team = _monsterPersistence->MonsterBattleTeam();
    const auto& roster = _monsterPersistence->MonsterDboDictionary();
    for (int i = static_cast<int>(_monsterCards.size()) - 1; i >= 0; --i) {
        const auto& card = _monsterCards[static_cast<std::size_t>(i)];
        log::Info("Lobby Monster Card: {}", i);
        card->Setup(i);
        // The card has been set up by now, so a slot that is empty or lies beyond the team's end
        // still reacts to clicks. With three cards and a team of two, card 2 stops here.
        if (static_cast<std::size_t>(i) >= team.size() || !HasId(team[static_cast<std::size_t>(i)]))
            continue;
        const std::string id = team[static_cast<std::size_t>(i)].NftId.Str();
        if (const MonsterDbo* record = roster.TryGet(id)) {
            card->ChangeSelectMonsterButton(*record, i);
            log::Info("Lobby Monster: {}", id);
        } else {
            // The stored team names a monster the roster does not hold: the card shows the
            // team's own copy of it.
            card->ChangeSelectMonsterButton(team[static_cast<std::size_t>(i)], i);
        }
    }
    // The handler holds a weak pointer, so the subscription does not keep the manager alive.
    // IsDestroyed is tested as well, because an object can be destroyed while something still
    // holds a shared pointer to it.
    std::weak_ptr<MonsterCardLobbyManager> weak =
        std::static_pointer_cast<MonsterCardLobbyManager>(shared_from_this());
    _teamChange = _monsterPersistence->OnTeamMembersChange().Add([weak](std::int32_t index) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleCardOnChangeValue(index);
    });
}

// Whichever slot changed, the whole team is sent again without its gaps: slots A, empty, C give
// the ids of A and C. The members are copied because the request may wait several frames, during
// which the team can change.
void MonsterCardLobbyManager::HandleCardOnChangeValue(int) {
    if (!_monsterPersistence)
        return;
    std::vector<MonsterDbo> members;
    for (const auto& member : _monsterPersistence->MonsterBattleTeam())
        if (HasId(member))
            members.push_back(member);
    Spawn(RequestChangeTeam(std::move(members)));
}

tasks::Task<void> MonsterCardLobbyManager::RequestChangeTeam(std::vector<MonsterDbo> monsters) {
    std::weak_ptr<MonsterCardLobbyManager> weak =
        std::static_pointer_cast<MonsterCardLobbyManager>(shared_from_this());
    // Requests do not overlap: a new one checks again each frame until the previous answer has
    // arrived. The receiver of the event must therefore call ResponseAction after a failure too,
    // since nothing else here clears the flag.
    while (_awaitingChangeTeamResponse)
        co_await tasks::NextFrame();
    // Must be set before the event is raised. Delivery is synchronous, so the answer may come back
    // inside Raise, and setting the flag afterwards would block the next request for good.
    _awaitingChangeTeamResponse = true;
    _monstersCount = static_cast<int>(monsters.size());
    std::vector<std::string> ids;
    for (const auto& monster : monsters)
        ids.push_back(monster.NftId.Str());
    services::Raise(
        SetMonstersToBattleEvent(std::move(ids), [weak](const SetBattleMonstersResponse& response) {
            if (auto manager = weak.lock())
                manager->HandleResponseChangeMonstersAction(response);
        }));
}

// The answer's content is not looked at; its arrival alone, whether success or failure, lets the
// next request go.
void MonsterCardLobbyManager::HandleResponseChangeMonstersAction(const SetBattleMonstersResponse&) {
    _awaitingChangeTeamResponse = false;
}

void MonsterCardLobbyManager::Dispose() {
    _eventHandles.RemoveAll();
    _teamChange.End();
}

// ---- MonsterAbilityImages ----

void MonsterAbilityImages::SetShown(bool shown) {
    if (_costValueImage)
        _costValueImage->gameObject()->SetActive(shown);
    if (_abilityImage)
        _abilityImage->gameObject()->SetActive(shown);
}

// Shows one ability, or stays hidden if its data cannot be had. Everything is hidden first and
// revealed at the end, so the previous ability is not seen while the new one loads. The slot is
// taken by value because the task outlives the caller's loop.
tasks::Task<void> MonsterAbilityImages::Setup(
    AbilitySlotDbo slot, std::shared_ptr<SkillAbilityGenesisIconData> genesisIconData) {
    SetShown(false);
    engine::GameObject* badge = _genesisImage ? _genesisImage->gameObject()->parent() : nullptr;
    if (badge)
        badge->SetActive(false);
    const std::string id = slot.AbilityId.Str();
    auto catalogue = services::GetService<IGlobalDatabaseService>();
    auto abilities = catalogue ? catalogue->FetchAbilities() : nullptr;
    // A blank id, a missing catalogue and an unknown ability all end the same way, with the slot
    // left hidden.
    const AbilityDbo* ability = abilities && !text::IsBlank(id) ? abilities->TryGet(id) : nullptr;
    if (!ability)
        co_return;
    // Each cost point fills a fifth of the image: a cost of 3 gives 0.6, and 5 fills it.
    if (_costValueImage)
        _costValueImage->SetFillAmount(static_cast<float>(ability->Cost) * 0.2f);
    std::shared_ptr<AbilityReferences> references;
    if (auto service = services::GetService<IAbilityService>()) {
        tasks::Task<std::shared_ptr<AbilityReferences>> loading = service->GetAbilityDataAsync(id);
        auto loaded = co_await tasks::Try(loading);
        // A failed load is logged, while a load that succeeds with no data ends quietly; in both
        // cases the slot stays hidden and its name is cleared.
        if (!loaded || !*loaded) {
            if (!loaded)
                log::Warning("MonsterAbilityImages: {}: {}", id, loaded.Message());
            _abilityName.clear();
            co_return;
        }
        references = *loaded;
        // The ability's first genesis picks the badge icon. With no icon set or no genesis there
        // is no reference, and the ability is still shown, just without its badge.
        const auto reference = genesisIconData && !ability->Genesis.empty()
                                   ? genesisIconData->GetIconReference(ability->Genesis[0])
                                   : std::nullopt;
        auto content = content::ContentSystem::Current();
        if (reference && content) {
            // The badge's icon stays loaded while this image lives.
            content::Handle<engine::Sprite> handle =
                content->LoadAssetAsync<engine::Sprite>(*reference);
            handle.ReleaseWith(*gameObject());
            tasks::Task<std::shared_ptr<engine::Sprite>> icon = handle.Task();
            auto energy = co_await tasks::Try(icon);
            if (!energy) {
                log::Error("MonsterAbilityImages: the energy icon of {} did not load: {}", id,
                           energy.Message());
                co_return;
            }
            if (_genesisImage)
                _genesisImage->SetSprite(*energy);
            if (badge)
                badge->SetActive(true);
        }
    }
    SetShown(true);
    _abilityName = id;
    if (_abilityImage && references)
        _abilityImage->SetSprite(references->NormalIconReference());
}

// ---- MonsterDataInfoManager ----

MonsterDataInfoManager::ExperienceView MonsterDataInfoManager::Experience(std::uint32_t level,
                                                                          std::uint32_t xp,
                                                                          std::uint32_t nextLvl) {
    ExperienceView view;
    // Widened before adding one, so the largest unsigned level cannot wrap to 0 and slip under the
    // cap. At the cap the bar is full and the xp values are ignored.
    if (static_cast<long long>(level) + 1 > MaxLevel) {
        view.fill = 1;
        view.text = MaxLevelText;
        return view;
    }
    // Doubles keep the subtraction below from wrapping when xp exceeds nextLvl. Below the cap,
    // level 4 with 30 of 120 xp gives a fill of 0.25, 90 xp to go and level 5 as the next. A
    // nextLvl of 0 gives a full bar instead of a division by zero.
    const double current = xp;
    const double next = nextLvl;
    view.fill = next > 0 ? static_cast<float>(current / next) : 1.0f;
    view.text = text::Format(ExpNextLevelText, text::ToText(next - current),
                             static_cast<long long>(level) + 1);
    return view;
}

void MonsterDataInfoManager::Setup() {
    if (!services::EventBus::Current())
        return;
    _eventHandles.RemoveAll();
    _eventHandles.Add<ConfirmSelectMonsterEvent>(
        WeakCall(*this, &MonsterDataInfoManager::HandleConfirmSelectMonsterEventEvent));
    _eventHandles.Add<RemoveMonsterEvent>(
        WeakCall(*this, &MonsterDataInfoManager::RemoveMonsterEventMethod));
    // Hidden until a monster is picked; the bus subscriptions work on an inactive object too, and
    // the pick handler activates it again.
    gameObject()->SetActive(false);
}

void MonsterDataInfoManager::HandleConfirmSelectMonsterEventEvent(
    const ConfirmSelectMonsterEvent& e) {
    const MonsterDbo& m = e.SelectedMonster;
    _currentIndexValue = e.Index;
    gameObject()->SetActive(true);
    if (_tierIconShowUI)
        _tierIconShowUI->ShowIcons(m.Tier);
    // Escaped so that markup characters in a player-chosen nickname are shown as text and not read
    // as rich text tags.
    if (_monsterNameText)
        _monsterNameText->SetText(ui::rich_text::Escape(m.Nickname.Str()));
    if (_levelText)
        _levelText->SetText(text::ToText(m.Level));
    const ExperienceView experience = Experience(m.Level, m.Xp, m.NextLvl);
    if (_expBarImage)
        _expBarImage->SetFillAmount(experience.fill);
    if (_currentExpText)
        _currentExpText->SetText(experience.text);
    if (_genesisIconShowUI)
        _genesisIconShowUI->ShowFirstIcon(std::vector<Genesis>(m.Genesis.begin(), m.Genesis.end()),
                                          false);
    // An attribute missing from a short list gives an empty label instead of a read past the end.
    const auto attribute = [&m](std::size_t i) {
        return i < m.Attributes.size() ? text::ToText(m.Attributes[i].BaseValue) : std::string();
    };
    // The numbers are positions in the record's attribute list, which runs speed, power,
    // dexterity, focus, strength, health. They must follow that order, not the order of the
    // labels.
    const std::pair<std::shared_ptr<ui::Label>, std::size_t> labels[] = {
        {_powerText, 1},    {_healthText, 5}, {_dexterityText, 2},
        {_strengthText, 4}, {_speedText, 0},  {_focusText, 3}};
    for (const auto& [label, entry] : labels)
        if (label)
            label->SetText(attribute(entry));
    log::Info("You select monster {}", m.NftId.Str());
    Spawn(SetupAbilities(m.Abilities));
}

tasks::Task<void> MonsterDataInfoManager::SetupAbilities(json::List<AbilitySlotDbo> abilities) {
    std::shared_ptr<SkillAbilityGenesisIconData> icons;
    if (auto content = content::ContentSystem::Current()) {
        // The energy icon set stays loaded while the panel lives.
        content::Handle<SkillAbilityGenesisIconData> handle =
            content->LoadAssetAsync<SkillAbilityGenesisIconData>(skillsGenesisIconDataID);
        handle.ReleaseWith(*gameObject());
        tasks::Task<std::shared_ptr<SkillAbilityGenesisIconData>> loading = handle.Task();
        auto loaded = co_await tasks::Try(loading);
        if (loaded)
            icons = *loaded;
        else
            log::Error("MonsterDataInfoManager: the energy icons did not load: {}",
                       loaded.Message());
    }
    // Slot 0 is the monster's fixed basic ability and is not shown.
    for (std::size_t j = 0; j < _abilities.size(); ++j) {
        // Image j takes entry j + 1: with three abilities, images 0 and 1 show entries 1 and 2,
        // and further images get an empty slot, which makes them hide.
        const AbilitySlotDbo slot = j + 1 < abilities.size() ? abilities[j + 1] : AbilitySlotDbo{};
        log::Info("file: MonsterDataInfoManager:101  abilities[i + 1]: {}", slot.AbilityId.Str());
        // Started on the image itself and not awaited, so a slow ability does not hold up the
        // others.
        if (_abilities[j])
            _abilities[j]->Spawn(_abilities[j]->Setup(slot, icons));
    }
}

// Hides the panel on a removal from whichever slot, even if it was showing a different monster.
void MonsterDataInfoManager::RemoveMonsterEventMethod(const RemoveMonsterEvent&) {
    gameObject()->SetActive(false);
}

// ---- MonsterProfile ----

std::string MonsterProfile::ShownNickname(const std::string& nickname) {
    // Counted in characters (UTF-8 lead bytes), cut on a character boundary.
    std::size_t characters = 0;
    // Stays at the full length unless the name has more than MaxCharsToNickname characters; then
    // it becomes the byte where the first surplus character starts. With a maximum of 3, "abéd"
    // would be cut at byte 4, since é takes bytes 2 and 3.
    std::size_t cut = nickname.size();
    for (std::size_t i = 0; i < nickname.size(); ++i) {
        if ((static_cast<unsigned char>(nickname[i]) & 0xC0) == 0x80)
            continue;
        if (characters == MaxCharsToNickname)
            cut = i;
        ++characters;
    }
    // Whether to shorten is decided by WholeNicknameLimit, separately from the length kept, so a
    // name within that limit is returned untouched.
    if (characters <= WholeNicknameLimit)
        return nickname;
    return nickname.substr(0, cut) + SuspensionPoints;
}

void MonsterProfile::Setup(const std::shared_ptr<IMonster>& monster, int index) {
    // An empty slot hides before the button is wired, which leaves the wiring to a later Setup
    // that does bring a monster.
    if (!monster || monster->Id().empty()) {
        SetActive(false);
        return;
    }
    if (_closeButton && !_wired) {
        _wired = true;
        AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick,
                                          WeakCall(*this, &MonsterProfile::HandleCloseButtonClick));
    }
    _index = index;
    // Has to precede the picture task, which reads the monster stored here.
    SetMonster(monster);
    Spawn(CreateRendererCamera());
}

void MonsterProfile::SetMonster(const std::shared_ptr<IMonster>& monster) {
    if (!monster || monster->Id().empty()) {
        SetActive(false);
        return;
    }
    _monster = monster;
    SetNickname(monster->Nickname());
    SetActive(true);
}

void MonsterProfile::SetNickname(const std::string& nickname) {
    // Shortened first and escaped second; the other way round, the escape characters would count
    // towards the length and could be cut in half.
    if (_monsterNameText)
        _monsterNameText->SetText(ui::rich_text::Escape(ShownNickname(nickname)));
}

void MonsterProfile::SetActive(bool value) {
    gameObject()->SetActive(value);
}

tasks::Task<void> MonsterProfile::CreateRendererCamera() {
    // This copy keeps the monster alive while its picture is made, even if the profile is given
    // another one in the meantime.
    std::shared_ptr<IMonster> monster = _monster;
    if (!monster)
        co_return;
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> photo =
        monster->SinglePhotoTextureAsync();
    auto texture = co_await tasks::Try(photo);
    // Without a picture the profile stays visible with its name, and the image keeps the texture
    // it had.
    if (!texture)
        co_return;
    if (_rawImage)
        _rawImage->SetTexture(*texture);
}

void MonsterProfile::HandleCloseButtonClick() {
    // Passes the slot index to the manager, which turns it into the RemoveMonsterEvent that the
    // cards and the detail panel listen for.
    OnRemoveValue.Invoke(_index);
    SetActive(false);
}

void MonsterProfile::Dispose() {
    if (_rawImage)
        _rawImage->SetTexture(nullptr);
}

// ---- MonsterProfileManager ----

void MonsterProfileManager::Setup() {
    if (!services::EventBus::Current())
        return;
    auto persistence = services::GetService<IMonsterPersistence>();
    if (!persistence)
        return;
    _eventHandles.Add<MonsterCardSelectedEvent>([](const MonsterCardSelectedEvent&) {
        log::Info("MonsterProfileManager: a monster card was selected");
    });
    const auto& team = persistence->MonsterBattleTeam();
    const auto& spawned = persistence->SpawnedMonsters();
    std::weak_ptr<MonsterProfileManager> weak =
        std::static_pointer_cast<MonsterProfileManager>(shared_from_this());
    for (std::size_t i = 0; i < _monsterProfiles.size(); ++i) {
        const auto& profile = _monsterProfiles[i];
        if (!profile)
            continue;
        std::shared_ptr<IMonster> monster;
        // The spawned monsters are matched to the team by position. A slot that is empty or not
        // yet spawned passes null, which hides its profile.
        if (i < team.size() && HasId(team[i]) && i < spawned.size())
            monster = spawned[i];
        profile->Setup(monster, static_cast<int>(i));
        // Clears handlers from an earlier Setup; otherwise one click on close would raise the
        // removal several times.
        profile->OnRemoveValue.RemoveAll();
        Hold(profile->OnRemoveValue.Add([weak](int index) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleRemoveMonsterEvent(index);
        }));
    }
}

void MonsterProfileManager::HandleRemoveMonsterEvent(int index) {
    services::Raise(RemoveMonsterEvent{index});
}

void MonsterProfileManager::Dispose() {
    for (const auto& profile : _monsterProfiles)
        if (profile)
            profile->Dispose();
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
