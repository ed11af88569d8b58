/*
 * Turns server records into what is seen of one monster: its look, its animations and the change
 * callbacks. Setup caches the components, SetData stores a record and dresses the monster from it,
 * and the battle reactions compare each incoming record with the held _dbo. Order matters there:
 * the reactions that store the record raise their callbacks first and overwrite _dbo last, because
 * the old values come from it; ResetMonster, which starts from zero health, stores first. Where a
 * component or game object is missing, steps are skipped or answered with a default, except for
 * the single photo, which throws.
 */
#include "Gameplay/Monsters/Monster.h"

#include <stdexcept>

#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterCanvasRenderer.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"
#include "Platform/Log/Log.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

float Monster::MaxHealth() const {
    return monsterhealth::MaxHealth(HealthAttribute().BaseValue, _dbo.Level);
}

// An index past the end of the record's list gives a default AttributeDbo, so a record with few or
// no attributes is still readable.
AttributeDbo Monster::AttributeAt(std::size_t index) const {
    if (index < _dbo.Attributes.size())
        return _dbo.Attributes[index];
    return AttributeDbo{};
}

// Copies the range into a new vector, so the caller's list stays valid when a later reaction
// replaces _dbo. Items and TypeGenesis do the same.
std::vector<AbilitySlotDbo> Monster::Abilities() const {
    return {_dbo.Abilities.begin(), _dbo.Abilities.end()};
}

std::vector<ItemSlotDbo> Monster::Items() const {
    return {_dbo.Items.begin(), _dbo.Items.end()};
}

std::vector<Genesis> Monster::TypeGenesis() const {
    return {_dbo.Genesis.begin(), _dbo.Genesis.end()};
}

std::vector<std::string> Monster::Likes() const {
    std::vector<std::string> out;
    for (const auto& text : _dbo.Likes)
        out.push_back(text.Str());
    return out;
}

std::vector<std::string> Monster::Dislikes() const {
    std::vector<std::string> out;
    for (const auto& text : _dbo.Dislikes)
        out.push_back(text.Str());
    return out;
}

// Gives a default vector until both the mesh filter and its mesh exist.
engine::Vector3 Monster::MeshSize() const {
    if (!_meshFilter || !_meshFilter->mesh)
        return {};
    return _meshFilter->mesh->bounds.size();
}

engine::Vector3 Monster::Position() const {
    return gameObject() ? transform().position() : engine::Vector3{};
}

engine::Vector3 Monster::Scale() const {
    return gameObject() ? transform().localScale : engine::Vector3{};
}

// Fills the cache that Request, ResetMonster, GetMonsterCurrentSkin and OnDestroy read. Without a
// game object it returns early and leaves the cache as it was, and those methods skip their
// component work while it is empty.
void Monster::Setup(engine::Vector3 scale, bool flipHorizontal) {
    if (!gameObject())
        return;
    _transform = &transform();
    _transform->localScale = scale;
    _monsterComponents = GetComponent<gorvane::MonsterComponents>();
    if (flipHorizontal)
        _transform->Flip180();
}

// Stores the record before the wait, so the getters already answer from it while the monster is
// still being dressed. The unnamed flag is ignored.
tasks::Task<void> Monster::SetData(MonsterDbo dbo, bool, int sortingOrder, bool isInBattle) {
    _dbo = dbo;
    // Falls back to a lookup so that dressing also works when Setup has not filled the cache.
    std::shared_ptr<gorvane::MonsterComponents> components =
        _monsterComponents ? _monsterComponents : GetComponent<gorvane::MonsterComponents>();
    // Without a serializer there is nothing to dress: the record is kept, but OnDataChanged is not
    // raised.
    if (!components || !components->LayerSerializerComponent())
        co_return;
    std::shared_ptr<MonsterLayerSerializerComponent> look = components->LayerSerializerComponent();
    tasks::Task<void> dressing =
        look->SerializeMonster(dbo.MonsterBodyPart, isInBattle, dbo.NftId.Str(), sortingOrder);
    co_await dressing;
    // The object may have been destroyed during the wait; listeners are then not told.
    if (IsDestroyed())
        co_return;
    _onDataChanged.Invoke();
}

// Does nothing when the state machine is missing, so the reactions can call it unchecked and still
// raise their callbacks.
void Monster::Request(AnimActionType type) {
    if (_monsterComponents && _monsterComponents->AnimationStateMachine())
        _monsterComponents->AnimationStateMachine()->RequestChangeAnimation(type, true);
}

void Monster::Attack(const MonsterDbo& dbo, Genesis, AnimActionType attackType) {
    log::Info("ANIM Attack {}", json::EnumName(attackType));
    Request(attackType);
    // The magnitude is new minus old: going from 50 to 30 points reports -20. _dbo is not replaced
    // here.
    _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints,
                                   dbo.CurrentAbilityPoints - _dbo.CurrentAbilityPoints);
}

void Monster::TakeDamage(const MonsterDbo& dbo, float magnitude, bool isCritical,
                         const FeedbackList& feedback, bool doAnimation) {
    _onMonsterTarget.Invoke();
    // Must run before _dbo is overwritten, or the old and new health would be the same number.
    _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude,
                            isCritical, feedback);
    _dbo = dbo;
    const float health = _dbo.CurrentHealthPoints;
    if (doAnimation) {
        // Health left decides first, then the sign. With 40 health left, a magnitude of -10 plays
        // ReceiveDamage and +10 is only logged; with 0 left, MonsterDie plays whatever the sign.
        if (health > 0 && magnitude < 0) {
            log::Info("ANIM TakeDamage ReceiveDamage");
            Request(AnimActionType::ReceiveDamage);
        } else if (health > 0) {
            log::Info("ANIM TakeDamage ReceiveBuff");
        } else {
            log::Info("ANIM TakeDamage MonsterDie");
            Request(AnimActionType::MonsterDie);
        }
    } else if (health <= 0) {
        // Death is animated even when the caller asked for no animation.
        Request(AnimActionType::MonsterDie);
    }
}

void Monster::DefenseAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                             const FeedbackList& feedback) {
    log::Info("ANIM DefenseAbility ReceiveBuff");
    // The ids have to be compared before the assignment below, after which they would always
    // match.
    if (dbo.NftId.Str() == _dbo.NftId.Str()) {
        log::Info("Defense ability magnitude changed{} / {}", magnitude, dbo.NftId.Str());
        _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude,
                                isCritical, feedback);
        _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints,
                                       dbo.CurrentAbilityPoints - _dbo.CurrentAbilityPoints);
    }
    _dbo = dbo;
}

void Monster::ControlAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                             const FeedbackList& feedback) {
    // The sign of the magnitude only picks the log text; no animation is requested here.
    if (dbo.CurrentHealthPoints > 0) {
        if (magnitude < 0)
            log::Info("ANIM ControlAbility ReceiveDebuff");
        else
            log::Info("ANIM ControlAbility ReceiveBuff");
    }
    _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude,
                            isCritical, feedback);
    if (dbo.NftId.Str() != _dbo.NftId.Str())
        _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints,
                                       dbo.CurrentAbilityPoints - _dbo.CurrentAbilityPoints);
    _dbo = dbo;
}

// Raises both callbacks without comparing ids. The health magnitude is the caller's, while the
// ability point magnitude is worked out from the two records.
void Monster::SupportAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                             const FeedbackList& feedback) {
    log::Info("ANIM SupportAbility ReceiveBuff");
    _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude,
                            isCritical, feedback);
    _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints,
                                   dbo.CurrentAbilityPoints - _dbo.CurrentAbilityPoints);
    _dbo = dbo;
}

void Monster::UseItem(const MonsterDbo& dbo, float magnitude, const FeedbackList& feedback) {
    Request(AnimActionType::UseAnItem);
    _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude, false,
                            feedback);
    _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints,
                                   dbo.CurrentAbilityPoints - _dbo.CurrentAbilityPoints);
    _dbo = dbo;
}

void Monster::RegenHealth(const MonsterDbo& dbo, float magnitude, const FeedbackList& feedback) {
    _onHealthChanged.Invoke(_dbo.CurrentHealthPoints, dbo.CurrentHealthPoints, magnitude, false,
                            feedback);
    _dbo = dbo;
}

// Passes on the caller's magnitude instead of the difference between the records, so the two can
// differ.
void Monster::RegenAbilityPoints(const MonsterDbo& dbo, float magnitude) {
    _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, dbo.CurrentAbilityPoints, magnitude);
    _dbo = dbo;
}

void Monster::ResetMonster(const MonsterDbo& dbo) {
    // Stored first because MaxHealth() below has to be worked out from the new record.
    _dbo = dbo;
    const FeedbackList oneEmptyLine(1);
    // Health is reported as rising from 0, with the full maximum as magnitude and a list holding
    // one default feedback entry, not an empty list.
    _onHealthChanged.Invoke(0, _dbo.CurrentHealthPoints, MaxHealth(), false, oneEmptyLine);
    _onAbilityPointsChanged.Invoke(_dbo.CurrentAbilityPoints, 0, 0);
    if (_monsterComponents && _monsterComponents->AnimationStateMachine()) {
        _monsterComponents->AnimationStateMachine()->_isInBattle = true;
        _monsterComponents->AnimationStateMachine()->ResetBones();
    }
}

void Monster::Win() {
    Request(AnimActionType::MatchWin);
}

// The value is used for all three axes as it is and is not multiplied by the scale given to Setup:
// 1.5 asks for {1.5, 1.5, 1.5}.
void Monster::ChangeSize(float value, float duration) {
    if (engine::GameObject* object = gameObject())
        tween::Scale(*object, engine::Vector3{value, value, value}, duration);
}

CurrentSkin Monster::GetMonsterCurrentSkin(const MonsterBodyPartDbo& bodyPartDbo,
                                           MonsterLayer layer) {
    // Without a serializer the answer still names the requested layer, with its other fields
    // empty, null or false.
    if (!_monsterComponents || !_monsterComponents->LayerSerializerComponent())
        return CurrentSkin{layer, {}, nullptr, false};
    return _monsterComponents->LayerSerializerComponent()->GetMonsterSkinByReference(
        bodyPartDbo, static_cast<int>(layer));
}

void Monster::UpdateActive(bool value) {
    if (engine::GameObject* object = gameObject())
        object->SetActive(value);
}

std::shared_ptr<render2d::RenderTexture> Monster::FetchRenderTexture() {
    auto canvas = GetComponent<MonsterCanvasRenderer>();
    if (!canvas)
        return nullptr;
    return canvas->FetchRenderTexture();
}

tasks::Task<std::shared_ptr<render2d::RenderTexture>> Monster::SinglePhotoTextureAsync() {
    // The local pointer keeps the renderer in memory while the photo is awaited.
    std::shared_ptr<MonsterCanvasRenderer> canvas = GetComponent<MonsterCanvasRenderer>();
    if (!canvas)
        throw std::logic_error("The monster has no photo camera");
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> photo =
        canvas->SingleRenderTextureAsync();
    std::shared_ptr<render2d::RenderTexture> texture = co_await photo;
    co_return texture;
}

// The checks cover an object that is destroyed before Setup has cached its components.
void Monster::OnDestroy() {
    // The instance's content handle is released by the content system when its object goes.
    if (_monsterComponents && _monsterComponents->LayerSerializerComponent())
        _monsterComponents->LayerSerializerComponent()->Dispose();
}

}  // namespace gorvane
