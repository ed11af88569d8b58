/*
 * Builds the monster object in code and registers it as a prefab. RegisterMonsterContent hands the
 * content system a prefab whose builder is BuildMonsterTemplate, and DefaultMonsterSpawnSettings
 * refers to that prefab by the same key. The builder adds the root's components, hangs one sprite
 * part per layer under a bone, and wires the components to each other as it goes. Layer names
 * drive the result: they decide a part's position and draw order, and they form the category and
 * label that tie each sprite resolver to the shared sprite library.
 */
#include "Gameplay/Monsters/MonsterTemplate.h"

#include <string>

#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterCanvasRenderer.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Render2D/AnimatorControllerReference.h"
#include "Platform/Render2D/Bounds.h"
#include "Platform/Render2D/SpriteLibrary.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane {

namespace {

// Changes ASCII letters only and leaves other bytes as they are, so the result does not depend on
// the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool Has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// Where a layer's part sits on the body and in which order it draws.
struct Placement {
    engine::Vector3 position;
    int order;
};

// Derives the placement from words in the layer's name. The first matching branch wins, so a name
// with both "Hand" and "Arm" is placed as a hand. A name with "Left" and "Hand" gets x = 0.6 * 1 =
// 0.6 and y = 0.05; with "Right" instead, x is -0.6. A name with neither side word has side 0 and
// stays on the centre line.
Placement PlaceLayer(MonsterLayer layer) {
    const std::string_view name = LayerName(layer);
    const float side = Has(name, "Right") ? -1.0f : (Has(name, "Left") ? 1.0f : 0.0f);
    float x = 0.35f * side, y = 0;
    if (Has(name, "Hand"))
        x = 0.6f * side, y = 0.05f;
    else if (Has(name, "Arm"))
        y = 0.15f;
    else if (Has(name, "Feet"))
        x = 0.25f * side, y = -0.75f;
    else if (Has(name, "Leg"))
        x = 0.25f * side, y = -0.45f;
    else if (Has(name, "Head"))
        y = 0.8f;
    else if (Has(name, "Neck"))
        y = 0.55f;
    else if (Has(name, "Eyelid") || Has(name, "Pupil") || Has(name, "Sclera") ||
             Has(name, "FaceAccessory"))
        y = 0.45f;
    else if (Has(name, "Mouth"))
        y = 0.2f;
    else if (Has(name, "Back"))
        y = 0.25f;
    // By default the enum value is the draw order, so renumbering MonsterLayer also changes which
    // parts cover others.
    int order = static_cast<int>(layer);
    // Tested apart from the position chain, so a name placed by an earlier branch still goes
    // behind the body if it contains "Back". Spikes land between the back and the other parts:
    // layer value 25 gives -10 + 25 / 10 = -8 by integer division.
    if (Has(name, "Back"))
        order = -20;
    else if (Has(name, "Spikes"))
        order = -10 + static_cast<int>(layer) / 10;
    return {{x, y, 0}, order};
}

// Built on the first call and kept for the life of the program. Every template shares this one
// object, so a change made to it through one monster is seen by all.
const std::shared_ptr<render2d::SpriteLibraryAsset>& LibraryAsset() {
    static const std::shared_ptr<render2d::SpriteLibraryAsset> asset = [] {
        auto made = std::make_shared<render2d::SpriteLibraryAsset>();
        made->SetName("MonsterSpriteLibrary");
        // Values 0 to 44 make 45 layers. The part loop in BuildMonsterTemplate must cover the same
        // range, or parts would ask for entries that were not added here.
        for (int i = 0; i <= 44; ++i) {
            const std::string_view name = LayerName(static_cast<MonsterLayer>(i));
            made->AddCategoryLabel(nullptr, std::string(name), Lower(name));
        }
        return made;
    }();
    return asset;
}

}  // namespace

void BuildMonsterTemplate(engine::GameObject& root) {
    root.SetName("Monster");
    auto animator = root.AddComponent<render2d::Animator>();
    root.AddComponent<render2d::AnimatorControllerReference>()->controller =
        content::AssetReference(kMonsterAnimatorKey);
    auto library = root.AddComponent<render2d::SpriteLibrary>();
    library->spriteLibraryAsset = LibraryAsset();
    auto mesh = root.AddComponent<render2d::MeshFilter>();
    mesh->mesh = std::make_shared<render2d::Mesh>(render2d::Bounds{{0, 0, 0}, {0.9f, 1.0f, 0}});

    auto controller = root.AddComponent<MonsterAnimationController>();
    auto stateMachine = root.AddComponent<MonsterAnimationStateMachine>();
    // The two components refer to each other, so both must exist before either link is set.
    stateMachine->_controller = controller;
    controller->_stateBhv = stateMachine;

    auto bones = engine::GameObject::Create("B_Root", &root);
    auto head = engine::GameObject::Create("B_Head", bones.get());
    head->transform().localPosition = {0, 0.6f, 0};
    for (int i = 0; i <= 44; ++i) {
        const auto layer = static_cast<MonsterLayer>(i);
        const std::string_view name = LayerName(layer);
        auto part = engine::GameObject::Create(std::string(name), bones.get());
        const Placement placement = PlaceLayer(layer);
        // Relative to B_Root, the parent of each layer's part.
        part->transform().localPosition = placement.position;
        auto renderer = part->AddComponent<render2d::SpriteRenderer>();
        renderer->SetSortingOrder(placement.order);
        // Must be the same name and lower-cased label pair that LibraryAsset registers.
        part->AddComponent<render2d::SpriteResolver>()->SetCategoryAndLabel(std::string(name),
                                                                            Lower(name));
    }
    // The last resolver of the hierarchy: no layer's part.
    auto shadow = engine::GameObject::Create("Shadow", &root);
    shadow->transform().localPosition = {0, -0.95f, 0};
    // Below the -20 of back parts, so the shadow draws behind the whole body.
    shadow->AddComponent<render2d::SpriteRenderer>()->SetSortingOrder(-30);
    shadow->AddComponent<render2d::SpriteResolver>()->SetCategoryAndLabel("Shadow", "shadow");

    auto look = root.AddComponent<MonsterLayerSerializerComponent>();
    // The same asset object that the root's SpriteLibrary uses.
    look->_spriteLibraryAsset = LibraryAsset();

    auto cameraObject = engine::GameObject::Create("PhotoCamera", &root);
    cameraObject->transform().localPosition = {0, 0, -10};
    auto camera = cameraObject->AddComponent<render2d::Camera>();
    camera->orthographicSize = 1.0f;
    // Starts disabled; the canvas renderer below receives it as its camera.
    camera->SetEnabled(false);

    auto components = root.AddComponent<MonsterComponents>();
    components->_animationStateMachine = stateMachine;
    components->_layerSerializerComponent = look;
    root.AddComponent<MonsterSerializeAnimationComponent>();
    auto canvas = root.AddComponent<MonsterCanvasRenderer>();
    canvas->_cam = camera;
    auto monster = root.AddComponent<Monster>();
    monster->_meshFilter = mesh;
    (void)animator;
}

engine::Prefab MonsterTemplatePrefab() {
    return {kMonsterTemplateKey, BuildMonsterTemplate};
}

std::shared_ptr<MonsterSpawnSystemSettings> DefaultMonsterSpawnSettings() {
    auto settings = std::make_shared<MonsterSpawnSystemSettings>();
    settings->SetName("MonsterSpawnSystemSettings");
    // Resolves through the key that RegisterMonsterContent registers.
    settings->MonsterTemplateReference = content::AssetReference(kMonsterTemplateKey);
    return settings;
}

void RegisterMonsterContent(content::ContentSystem& content) {
    render2d::RegisterAnimatorDecoder(content);
    content.RegisterPrefab(kMonsterTemplateKey, MonsterTemplatePrefab());
}

}  // namespace gorvane
