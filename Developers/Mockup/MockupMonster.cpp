/*
 * Turns two text assets into a monster the bench can use. Awake prepares the event key and the bus
 * generation; Start then loads the animation table, sets up the Monster component, wraps it in a
 * MonsterAbility, files it with the bench and raises the spawn event. The bench has to exist
 * before a mock-up with body data starts.
 */
#include "Developers/Mockup/MockupMonster.h"

#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Developers/Mockup/MockupRecords.h"
#include "Developers/Mockup/VFXTestingManager.h"
#include "Gameplay/VFX/VfxCoreData.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane::mockup {

void MockupMonster::Awake() {
    _eventKey = std::make_shared<services::EventKey>();
    if (auto* bus = services::EventBus::Current())
        _busGeneration = bus->Generation();
}

void MockupMonster::Start() {
    // A missing animation asset is only logged and the monster is still created, while a missing
    // controller throws and ends Start here.
    CreateAnimations();
    CreateMonster();
}

void MockupMonster::CreateAnimations() {
    if (!_payloadAnimationTextAsset) {
        log::Error("ERROR: _payloadAnimationTextAsset is Null");
        return;
    }
    _animationController = GetComponent<MonsterAnimationController>();
    if (!_animationController)
        throw std::logic_error("MockupMonster: no MonsterAnimationController on " + name());
    _animationController->SetupFakeData(_payloadAnimationTextAsset->text);
}

void MockupMonster::CreateMonster() {
    // Without body data the method stops before filing, so the bench finds no mock-up under this
    // id.
    if (!_monsterBodyDataTextAsset) {
        log::Error("ERROR: _monsterBodyDataTextAsset is Null");
        return;
    }
    if (_spawnPosition && gameObject())
        transform().SetPosition(_spawnPosition->position());
    MonsterDbo record{};
    record.NftId = _id;
    record.CurrentHealthPoints = HealthPoints;
    record.MonsterBodyPart = json::FromJson<MonsterBodyPartDbo>(_monsterBodyDataTextAsset->text);

    _monster = GetComponent<Monster>();
    if (!_monster)
        throw std::logic_error("MockupMonster: no Monster on " + name());
    _monster->Setup({Scale, Scale, Scale}, false);
    // Stores the record at once; the look is assembled afterwards.
    _monster->SetData(record, false, SortingOrder, true).Forget();

    // Needed before filing: AddMonsterMockUp reads it through GetAbility and throws when it is
    // null.
    _monsterAbility = std::make_shared<MonsterAbility>(_monster, _indexSpawned, _isAlly);
    auto bench = VFXTestingManager::Instance();
    if (!bench)
        throw std::logic_error("MockupMonster: no effect test bench");
    bench->AddMonsterMockUp(*this);

    // No bus means no announcement; the monster is filed with the bench either way.
    if (auto* bus = services::EventBus::IfCurrent(_busGeneration))
        bus->Invoke(
            MockupSpawnMonsterEvent{_isAlly, VfxCoreData::GetIntByIndexSpawned(_indexSpawned),
                                    _monster},
            _eventKey.get());
}

}  // namespace gorvane::mockup
