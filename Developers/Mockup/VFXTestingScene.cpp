/*
 * Assembles the test bench in code: the picker with its buttons, the bench that drives it, then
 * two spawn points and the mock-ups that stand on them. Components are linked through their public
 * fields, which their Awake and Start read. The two side buttons only store who attacks; playing
 * is left to the picker's own three buttons.
 */
#include "Developers/Mockup/VFXTestingScene.h"

#include "Developers/Common/DeveloperSceneParts.h"
#include "Developers/Mockup/VFXTestingManager.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane::mockup {
namespace {

std::shared_ptr<MockupMonster> AddMockup(const char* name, const char* id, bool ally,
                                         engine::GameObject& spawnPoint) {
    // The template has to carry Monster and MonsterAnimationController: MockupMonster looks both
    // up on its own object and throws when one is absent.
    auto object = engine::Instantiate(MonsterTemplatePrefab());
    object->SetName(name);
    auto mockup = object->AddComponent<MockupMonster>();
    mockup->_id = id;
    mockup->_indexSpawned = IndexSpawned::Middle;
    mockup->_isAlly = ally;
    // A plain pointer is stored and read when the monster is created, so the spawn object has to
    // live until then.
    mockup->_spawnPosition = &spawnPoint.transform();
    mockup->_monsterBodyDataTextAsset = TextAsset::Load("MockupMonsterBody");
    mockup->_payloadAnimationTextAsset = TextAsset::Load("MockupMonsterAnimations");
    return mockup;
}

}  // namespace

void BuildVFXTestingScene(engine::Scene&) {
    auto root = developers::CanvasRoot("VFXTesting");

    auto pickerObject = engine::GameObject::Create("UiMockup", root.get());
    auto picker = pickerObject->AddComponent<UiMockup>();
    auto dropdownObject = scene_parts::Child(*pickerObject, "Abilities");
    picker->_dropdown = dropdownObject->AddComponent<ui::Dropdown>();
    picker->_dropdown->SetCaptionText(scene_parts::AddLabel(*dropdownObject, "Label"));
    // UiMockup::Awake binds these three buttons and skips null ones, so they have to be set before
    // it runs.
    picker->_buttonSkill = scene_parts::AddButton(*pickerObject, "Skill", "Play");
    picker->_buttonPreviousAbility = scene_parts::AddButton(*pickerObject, "Previous", "<");
    picker->_buttonNextAbility = scene_parts::AddButton(*pickerObject, "Next", ">");
    auto allyAttacks = scene_parts::AddButton(*pickerObject, "AllyAttacks", "Ally attacks");
    auto enemyAttacks = scene_parts::AddButton(*pickerObject, "EnemyAttacks", "Enemy attacks");

    auto bench = engine::GameObject::Create("VFXTestingManager")->AddComponent<VFXTestingManager>();
    bench->_abilitiesTextAsset = TextAsset::Load("MockupAbilities");
    bench->_uiMockup = picker;
    bench->_vfxCastOriginData = CastOriginData::Load("BattleCastOrigins");
    // The buttons keep the listeners below, so a weak reference stops them from prolonging the
    // bench's life.
    std::weak_ptr<VFXTestingManager> weak = bench;
    allyAttacks->Hold(allyAttacks->onClick.AddListener([weak] {
        if (auto b = weak.lock(); b && !b->IsDestroyed())
            b->SetAttackDefenceMonster(kMockupAllyId, kMockupEnemyId);
    }));
    enemyAttacks->Hold(enemyAttacks->onClick.AddListener([weak] {
        if (auto b = weak.lock(); b && !b->IsDestroyed())
            b->SetAttackDefenceMonster(kMockupEnemyId, kMockupAllyId);
    }));

    auto allySpawn = engine::GameObject::Create("AllySpawn");
    // The spawn points mirror each other about x = 0: the monsters stand 6 units apart at the same
    // height.
    allySpawn->transform().localPosition = {-3, -1, 0};
    auto enemySpawn = engine::GameObject::Create("EnemySpawn");
    enemySpawn->transform().localPosition = {3, -1, 0};
    // The ids have to match those the side buttons pass, or the bench finds no monster to select.
    AddMockup("MockupAlly", kMockupAllyId, true, *allySpawn);
    AddMockup("MockupEnemy", kMockupEnemyId, false, *enemySpawn);
    engine::GameObject::Create("MockupBattleVisualEffect")
        ->AddComponent<MockupBattleVisualEffect>();
}

}  // namespace gorvane::mockup
