/*
 * Dresses a monster body by overriding the sprites of its sprite library, and separately loads
 * animation controllers through the same content system. The body's set-up is a task that waits
 * for the atlas, makes an empty slot per library category, fills the slots from the JSON skins,
 * maps categories to part objects and then puts on the worn skins. That order matters, as each
 * step reads what earlier ones stored. The randomizer picks its own skins and joins the same path
 * at its last step, SetCurrentSelectedSkinsWithAtlas.
 */
#include "Developers/Prototypes/SkinPrototypes.h"

#include <stdexcept>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane::prototypes {
namespace {

// The override label: the part of the sprite name before its first "_".
std::string LabelOf(const std::string& name) {
    // "Head_03" gives "Head". Without a "_", find returns npos and substr keeps the whole name.
    return name.substr(0, name.find('_'));
}

// Throws instead of returning null, so callers can use the result unchecked. Inside a coroutine
// such as LoadSpriteAtlas the exception reaches whoever awaits the task.
std::shared_ptr<content::ContentSystem> RequireContent() {
    auto content = content::ContentSystem::Current();
    if (!content)
        throw std::logic_error("No content system is installed");
    return content;
}

}  // namespace

void JsonMonsterReader::Awake() {
    // Without an asset skinsParameters stays empty, and the body then finds no skins to put on.
    if (jsonAsset)
        skinsParameters = json::FromJson<Skins>(jsonAsset->text);
}

// The key is taken by value so that the coroutine owns it and does not depend on the caller's
// string.
tasks::Task<std::shared_ptr<content::SpriteAtlas>> LoadSpriteAtlas(std::string key) {
    auto content = RequireContent();
    content::Handle<content::SpriteAtlas> handle =
        content->LoadAssetAsync<content::SpriteAtlas>(std::move(key));
    tasks::Task<std::shared_ptr<content::SpriteAtlas>> loading = handle.Task();
    std::shared_ptr<content::SpriteAtlas> atlas = co_await loading;
    co_return atlas;
}

// ---- MonsterBodySetting ------------------------------------------------------------------

void MonsterBodySetting::Start() {
    // The task is kept as a member so that SetupTask can show its progress, while Start itself
    // does not wait for it.
    _setup = Setup();
    _setup.Forget();
}

tasks::Task<void> MonsterBodySetting::Setup() {
    _spriteLibraryTarget = GetComponent<render2d::SpriteLibrary>();
    tasks::Task<std::shared_ptr<content::SpriteAtlas>> loading = LoadNormalIconImages(AtlasNameRef);
    _atlas = co_await loading;
    // The component may have been destroyed while the atlas was loading; the set-up then ends
    // quietly before touching the body.
    if (IsDestroyed())
        co_return;
    if (!_atlas)
        throw std::runtime_error("MonsterBodySetting: the atlas did not load");
    PrepareEmptyBody();
    if (!_monsterReference)
        throw std::logic_error("MonsterBodySetting: there is no monster reader");
    GetMonsterSkinsFromJson(*_monsterReference);
    SetupBodyPartsToDict();
    SetCurrentSelectedSkinsWithAtlas(_currentSkin);
}

void MonsterBodySetting::PrepareEmptyBody() {
    if (!_spriteLibraryAsset)
        throw std::logic_error("MonsterBodySetting: there is no sprite library asset");
    // The categories of the asset decide which slots exist, and the JSON can only fill these. This
    // must run before GetMonsterSkinsFromJson.
    _skinSlots.clear();
    for (const std::string& category : _spriteLibraryAsset->GetCategoryNames())
        _skinSlots.push_back({category, {}});
}

void MonsterBodySetting::GetMonsterSkinsFromJson(const JsonMonsterReader& reader) {
    for (const Skin& skin : reader.BodyParts().skins) {
        const std::string category = skin.trait_type.Str();
        for (const json::Text& value : skin.value) {
            const std::string name = value.Str();
            // _atlas is used unchecked here, which relies on Setup having stopped already when the
            // atlas is null.
            std::shared_ptr<engine::Sprite> sprite = _atlas->GetSprite(name);
            auto slot = std::find_if(_skinSlots.begin(), _skinSlots.end(),
                                     [&](const SwapGroup& g) { return g.Category == category; });
            if (slot == _skinSlots.end())
                throw std::runtime_error("Sequence contains no matching element: no slot '" +
                                         category + "'");
            slot->SwapEntries.push_back({name, sprite});
            // Only a listed name equal to currentValue is worn. With the values "Head_1" and
            // "Head_2" and the current value "Head_2", both enter the slot and the second also
            // enters _currentSkin. A currentValue missing from the list leaves the slot without a
            // worn skin.
            if (name == skin.currentValue.Str())
                _currentSkin.push_back({category, name, sprite});
        }
    }
}

void MonsterBodySetting::SetupBodyPartsToDict() {
    for (const auto& resolver : gameObject()->GetComponentsInChildren<render2d::SpriteResolver>()) {
        const std::string& category = resolver->GetCategory();
        // A resolver without a category belongs to no slot and is passed over.
        if (category.empty())
            continue;
        // emplace does not replace an existing entry, so two resolvers of the same category under
        // this body end the set-up with an exception.
        if (!bodyParts.emplace(category, resolver->gameObjectPtr()).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        category);
    }
}

void MonsterBodySetting::SetCurrentSelectedSkinsWithAtlas(std::vector<CurrentSkin> skins) {
    // The parameter is a copy, so Setup can pass _currentSkin itself and this move still puts the
    // full list back.
    _currentSkin = std::move(skins);
    if (!_spriteLibraryTarget)
        throw std::logic_error("MonsterBodySetting: there is no sprite library");
    for (const CurrentSkin& skin : _currentSkin) {
        // The earlier override goes first, because the new skin's label may differ from the old
        // one and would then not replace it.
        _spriteLibraryTarget->RemoveOverride(skin.Category);
        log::Info("{}", skin.Label);
        _spriteLibraryTarget->AddOverride(skin.Sprite, skin.Category, LabelOf(skin.Label));
        // A category without a part object still keeps its sprite override; only the texture step
        // below is skipped.
        auto part = bodyParts.find(skin.Category);
        if (part == bodyParts.end() || !part->second)
            continue;
        if (auto renderer = part->second->GetComponent<render2d::SpriteRenderer>()) {
            renderer->material()->SetTexture("Texture2D", _texture);
            renderer->material()->SetTexture("_Texture2D", _texture);
        }
    }
}

// ---- MonsterBodyRandomizer ---------------------------------------------------------------

void MonsterBodyRandomizer::Start() {
    // Read once at start-up: a body assigned to _monsterBody later is not picked up, and a call
    // before this point throws for lack of a body setting.
    _monsterBodySetting = _monsterBody.get();
}

void MonsterBodyRandomizer::ButtonRandomizeBodyParts() {
    currentSkin.clear();
    if (!monsterReference)
        throw std::logic_error("MonsterBodyRandomizer: there is no monster reader");
    for (const Skin& skin : monsterReference->BodyParts().skins) {
        // This check must precede the distribution, because size() - 1 on an empty list would wrap
        // round to the largest std::size_t.
        if (skin.value.empty())
            throw std::out_of_range("MonsterBodyRandomizer: a slot without skins");
        // Both bounds are inclusive, so three skins give an index from 0 to 2.
        std::uniform_int_distribution<std::size_t> pick(0, skin.value.size() - 1);
        const std::string name = skin.value.at(pick(_random)).Str();
        // Without an atlas the pick keeps its name but carries a null sprite.
        currentSkin.push_back(
            {skin.trait_type.Str(), name, atlas ? atlas->GetSprite(name) : nullptr});
    }
    if (!_monsterBodySetting)
        throw std::logic_error("MonsterBodyRandomizer: there is no body setting");
    _monsterBodySetting->SetCurrentSelectedSkinsWithAtlas(currentSkin);
}

}  // namespace gorvane::prototypes

namespace gorvane {

MonsterOwnedAnimations::MonsterOwnedAnimations(AnimActionType clipSection,
                                               std::vector<prototypes::LayerTemp> layerSettings)
    : ClipSection(clipSection), LayerSettings(std::move(layerSettings)) {
    // The count comes from the member because the parameter has been moved from. The coroutine is
    // static and takes only this number, so it does not need the object to outlive the loading.
    SetupLayerSettings(LayerSettings.size()).Forget();
}

tasks::Task<std::shared_ptr<render2d::AnimatorController>>
MonsterOwnedAnimations::LoadAnimationClip(std::string key) {
    auto content = prototypes::RequireContent();
    content::Handle<render2d::AnimatorController> handle =
        content->LoadAssetAsync<render2d::AnimatorController>(std::move(key));
    tasks::Task<std::shared_ptr<render2d::AnimatorController>> loading = handle.Task();
    std::shared_ptr<render2d::AnimatorController> clip = co_await loading;
    co_return clip;
}

tasks::Task<void> MonsterOwnedAnimations::SetupLayerSettings(std::size_t layers) {
    // The loads run one after another, and a failed one throws at its co_await and ends the loop.
    for (std::size_t i = 0; i < layers; ++i) {
        tasks::Task<std::shared_ptr<render2d::AnimatorController>> loading = LoadAnimationClip("");
        co_await loading;  // the clip is not kept
    }
}

}  // namespace gorvane
