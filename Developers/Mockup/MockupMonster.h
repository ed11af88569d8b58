#pragma once
// One mock-up monster of the effect test bench, on an object that carries the monster template's
// components. Before its first frame it gives its animation controller the table of its
// animation asset (so nothing asks the server), dresses the monster from its body-part asset,
// files itself with the bench and announces itself.
#include <memory>
#include <string>

#include "Developers/Common/TextAsset.h"
#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Gameplay/VFX/MonsterAbility.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"

namespace gorvane::mockup {

class MockupMonster : public engine::Component {
public:
    static constexpr float HealthPoints = 200;
    static constexpr float Scale = 0.1f;
    static constexpr int SortingOrder = 50;

    // Editor-set.
    std::string _id;
    IndexSpawned _indexSpawned = IndexSpawned::Default;
    bool _isAlly = false;
    engine::Transform* _spawnPosition = nullptr;
    std::shared_ptr<const TextAsset> _monsterBodyDataTextAsset;
    std::shared_ptr<const TextAsset> _payloadAnimationTextAsset;

    void CreateAnimations();
    void CreateMonster();
    std::shared_ptr<Monster> GetMonster() const { return _monster; }
    std::shared_ptr<MonsterAbility> GetAbility() const { return _monsterAbility; }

protected:
    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<Monster> _monster;
    std::shared_ptr<MonsterAbility> _monsterAbility;
    std::shared_ptr<MonsterAnimationController> _animationController;
    std::uint64_t _busGeneration = 0;
    std::shared_ptr<services::EventKey> _eventKey;
};

}  // namespace gorvane::mockup
