/*
 * Builds three developer scenes in code and fills in the fields that the prototype components
 * expect to be set from outside. The builders leave their scene argument unused: they get a canvas
 * root from developers::CanvasRoot and hang components and child objects on it. Little happens
 * while building; the components act later, in their start-up or on a key or click. The skin scene
 * is the most connected one, since one sprite library asset and one JSON reader are shared between
 * the body and the randomizer.
 */
#include "Developers/Prototypes/PrototypeScenes.h"

#include "Developers/Common/DeveloperSceneParts.h"
#include "Developers/Common/DeveloperToolSettings.h"
#include "Developers/Prototypes/GradientPrototypes.h"
#include "Developers/Prototypes/SkinPrototypes.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane::prototypes {
// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It must keep at least six colours, because BlendedTestGradient throws on fewer.
const std::vector<engine::Color>& SampleColors() {
    static const std::vector<engine::Color> colors{
        {0.82f, 0.27f, 0.17f, 1}, {0.95f, 0.64f, 0.23f, 1}, {0.97f, 0.82f, 0.42f, 1},
        {0.54f, 0.12f, 0.07f, 1}, {0.23f, 0.05f, 0.02f, 1}, {0.30f, 0.60f, 0.90f, 1}};
    return colors;
}

void BuildGradientPrototypesScene(engine::Scene&) {
    auto root = developers::CanvasRoot("GradientPrototypes");
    auto gradientTest = root->AddComponent<GradientTest>();
    gradientTest->listColor = SampleColors();

    auto parts = engine::GameObject::Create("Parts", root.get());
    std::vector<std::shared_ptr<engine::GameObject>> partObjects;
    for (const char* name : {"Part0", "Part1"}) {
        auto part = engine::GameObject::Create(name, parts.get());
        part->AddComponent<render2d::SpriteRenderer>();
        partObjects.push_back(part);
    }
    // Both components get a copy of this one gradient, so their textures differ only in the number
    // of rows. Each has its own part, so neither overwrites the other's texture.
    const render2d::Gradient gradient = BlendedTestGradient(SampleColors());
    auto twoRows = root->AddComponent<MonsterColorTest>();
    twoRows->monsterParts = {partObjects[0]};
    twoRows->_gradient = gradient;
    auto manyRows = root->AddComponent<MonsterTestColor>();
    manyRows->monsterParts = {partObjects[1]};
    manyRows->_gradient = gradient;

    auto shaderObject = engine::GameObject::Create("ShaderInstance", root.get());
    auto renderer = shaderObject->AddComponent<render2d::SpriteRenderer>();
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    // The rectangle covers the whole 4 x 4 texture, and the sprite has to be there before key k
    // can hand its texture on.
    renderer->SetSprite(
        std::make_shared<engine::Sprite>("Sample", texture, engine::Rect{0, 0, 4, 4}));
    shaderObject->AddComponent<MonsterColorShaderInstance>();
}

void BuildMonsterColorDownloadScene(engine::Scene&) {
    auto root = developers::CanvasRoot("MonsterColorDownload");
    auto download = root->AddComponent<DownloadMonsterColors>();
    // This is plain concatenation: no slash is added between the two, so the base URL has to end
    // with its own. The "{0}" placeholder stays in the result for the later request.
    download->url = DeveloperToolSettings::Load().pictureCdnBaseUrl + download->url;
    download->listColor = SampleColors();
}

void BuildSkinPrototypeScene(engine::Scene&) {
    auto root = developers::CanvasRoot("SkinPrototype");
    auto body = engine::GameObject::Create("Body", root.get());
    auto library = body->AddComponent<render2d::SpriteLibrary>();
    auto asset = std::make_shared<render2d::SpriteLibraryAsset>();
    // The two names tie the scene together. They become the asset's categories, from which the
    // body makes its skin slots, and the resolvers' categories, by which it finds the part
    // objects. A trait_type in the JSON other than "Body" or "Head" makes the set-up throw.
    for (const char* category : {"Body", "Head"}) {
        asset->AddCategoryLabel(nullptr, category, "Default");
        auto part = engine::GameObject::Create(category, body.get());
        part->AddComponent<render2d::SpriteRenderer>();
        part->AddComponent<render2d::SpriteResolver>()->SetCategoryAndLabel(category, "Default");
    }
    library->spriteLibraryAsset = asset;
    auto reader = body->AddComponent<JsonMonsterReader>();
    reader->jsonAsset = TextAsset::Load("MonsterSkinsPrototype");
    auto setting = body->AddComponent<MonsterBodySetting>();
    setting->_spriteLibraryAsset = asset;
    setting->_monsterReference = reader;
    setting->_texture = std::make_shared<engine::Texture2D>(8, 8);

    auto randomizer = root->AddComponent<MonsterBodyRandomizer>();
    randomizer->monsterReference = reader;
    randomizer->_monsterBody = setting;
    // The listener holds the randomizer weakly, so the button does not keep it alive, and a click
    // after its destruction does nothing.
    std::weak_ptr<MonsterBodyRandomizer> weak = randomizer;
    auto randomize = scene_parts::AddButton(*root, "Randomize", "Randomize");
    randomize->Hold(randomize->onClick.AddListener([weak] {
        auto r = weak.lock();
        if (!r || r->IsDestroyed() || !r->_monsterBody)
            return;
        // The randomizer's atlas is the one the body loaded.
        if (!r->atlas)
            r->atlas = r->_monsterBody->Atlas();
        // A missing reader, a slot without skins or a randomizer that has not started yet throws;
        // the error is logged here instead of leaving the click handler.
        try {
            r->ButtonRandomizeBodyParts();
        } catch (const std::exception& e) {
            log::Error("MonsterBodyRandomizer: {}", e.what());
        }
    }));
}

}  // namespace gorvane::prototypes
