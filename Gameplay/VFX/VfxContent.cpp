/*
 * Builds the effect templates in code and decodes effect descriptions from JSON.
 * RegisterVfxContent ties the two together: it files each sample template with the content system
 * and in a by-name store of the running world, then installs the decoders. Decoding a description
 * reads its steps recursively, and each step looks up its template in that store. Templates
 * therefore have to be registered before a description that names them is decoded.
 */
#include "Gameplay/VFX/VfxContent.h"

#include <map>
#include <nlohmann/json.hpp>

#include "Gameplay/VFX/VfxBehaviorController.h"
#include "Gameplay/VFX/VfxJson.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Log/Log.h"

namespace gorvane {
namespace {

using Json = nlohmann::json;

// The world's effect templates, by name.
struct VfxTemplates {
    // The transparent comparator lets FindVfxTemplate search with a string_view without building a
    // string.
    std::map<std::string, std::shared_ptr<const engine::Prefab>, std::less<>> byName;
};

const data::DataAssets& Data() {
    static const data::DataAssets assets;
    return assets;
}

// An absent key and an explicit null both give the fallback; other values go to the enum reader.
template <class E>
E EnumOr(const Json& document, const char* key, E fallback) {
    auto found = document.find(key);
    return found == document.end() || found->is_null() ? fallback : vfxjson::Enum<E>(*found);
}

// Top-level steps come in at depth 0 and each follow-up adds one, so nine levels are accepted and
// a tenth throws. The limit keeps deeply nested data from exhausting the stack.
VfxCoreInfo ReadStep(const Json& item, int depth) {
    if (!item.is_object())
        throw std::invalid_argument("an effect step is an object");
    if (depth > 8)
        throw std::invalid_argument("follow-up steps nest too deep");
    VfxCoreInfo step;
    step._name = item.value("_name", std::string());
    if (auto effect = item.find("effect"); effect != item.end() && effect->is_string()) {
        step.effect = FindVfxTemplate(effect->get<std::string>());
        // An unknown template is logged and leaves the step without an effect, but the rest of the
        // step is still read, so one bad name does not reject the whole description.
        if (!step.effect)
            log::Error("Error: VfxCoreData unknown effect template [{}]",
                       effect->get<std::string>());
    }
    // A negative time becomes 0. Unlike the enum fields, null does not count as absent here:
    // value() uses its default only for a missing key and throws when the type does not fit.
    step.startExecutionTime = std::max(0.0f, item.value("startExecutionTime", 0.0f));
    step.castType = EnumOr(item, "castType", VfxCastType::None);
    step.spawnType = EnumOr(item, "spawnType", VfxSpawnType::Default);
    step.castOriginType = EnumOr(item, "castOriginType", VfxOriginType::DefaultOrMonsterFeet);
    if (auto audio = item.find("_audioData"); audio != item.end() && audio->is_string())
        step._audioData = AudioData::Load(Data(), audio->get<std::string>());
    step._delayTimeToAudio = std::max(0.0f, item.value("_delayTimeToAudio", 0.0f));
    step.targetOriginType = EnumOr(item, "targetOriginType", VfxOriginType::DefaultOrMonsterFeet);
    step.targetSpawnType = EnumOr(item, "targetSpawnType", VfxSpawnType::Default);
    // The follow-ups sit in a "Value" array inside an object. If either is missing or has another
    // shape, the step simply has no follow-ups.
    if (auto follow = item.find("completedTrajectoryVfxs");
        follow != item.end() && follow->is_object())
        if (auto list = follow->find("Value"); list != follow->end() && list->is_array())
            for (const auto& next : *list)
                step.completedTrajectoryVfxs.Value.push_back(ReadStep(next, depth + 1));
    return step;
}

}  // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<VfxTemplateSettings>& SampleVfxTemplates() {
    static const std::vector<VfxTemplateSettings> templates = [] {
        std::vector<VfxTemplateSettings> list;
        VfxTemplateSettings projectile{.name = "VFX_Projectile"};
        projectile.hasMonsterFeedbackTime = true;
        projectile.monsterFeedbackTime = 0;  // reports the flight plus the extra time
        projectile.trajectory = true;
        projectile.canRotate = true;
        list.push_back(projectile);
        // Copied after the projectile's flags are set, so a change to those above also changes the
        // lob.
        VfxTemplateSettings lob = projectile;
        lob.name = "VFX_Lob";
        lob.canMoveY = true;
        list.push_back(lob);
        VfxTemplateSettings impact{.name = "VFX_Impact", .destroyTime = 1.2f};
        impact.hasMonsterFeedbackTime = true;
        impact.monsterFeedbackTime = 0.4f;
        list.push_back(impact);
        VfxTemplateSettings burst{.name = "VFX_Burst", .destroyTime = 1.0f};
        list.push_back(burst);
        VfxTemplateSettings aura{.name = "VFX_Aura", .destroyTime = 1.5f};
        aura.hasMonsterFeedbackTime = true;
        aura.monsterFeedbackTime = 0.6f;
        // With flipping off, UpdateFlip returns at once and the aura keeps the same orientation
        // for casters of both sides.
        aura.canFlip = false;
        list.push_back(aura);
        VfxTemplateSettings quake{.name = "VFX_Quake", .destroyTime = 1.6f};
        quake.hasMonsterFeedbackTime = true;
        quake.monsterFeedbackTime = 0.8f;
        quake.canFlip = false;
        quake.isScreen = true;
        quake.cameraShake = true;
        list.push_back(quake);
        return list;
    }();
    return templates;
}

// The build function captures the settings and the decorator by copy, so the template stays usable
// after the caller's values are gone.
engine::Prefab MakeVfxTemplate(VfxTemplateSettings settings, CameraShakeDecorator cameraShake) {
    engine::Prefab prefab;
    prefab.name = settings.name;
    prefab.build = [settings, cameraShake](engine::GameObject& root) {
        auto particles = root.AddComponent<render2d::ParticleSystem>();
        particles->main.duration = settings.destroyTime;
        root.AddComponent<render2d::ParticleSystemRenderer>();
        auto behaviour = root.AddComponent<VfxBehaviorController>();
        behaviour->_destroyTime = settings.destroyTime;
        behaviour->_hasMonsterFeedbackTime = settings.hasMonsterFeedbackTime;
        behaviour->_monsterFeedbackTime = settings.monsterFeedbackTime;
        behaviour->_canFlip = settings.canFlip;
        behaviour->_flipUsingScale = settings.flipUsingScale;
        behaviour->_isScreen = settings.isScreen;
        behaviour->_isTrajectoryEffect = settings.trajectory;
        behaviour->_canRotate = settings.canRotate;
        behaviour->_canMoveY = settings.canMoveY;
        // The trail is a child of the root and so moves along with the flight. Templates without
        // it leave the trail pointer empty, and the behaviour then skips the trail's duration and
        // angle.
        if (settings.trajectory) {
            auto trail = engine::GameObject::Create("Trail", &root);
            behaviour->_trajectoryParticleSystem = trail->AddComponent<render2d::ParticleSystem>();
        }
        // An empty decorator is allowed, and the template is then built without the shake.
        if (settings.cameraShake && cameraShake)
            cameraShake(root);
        // Saved inactive: an instance made for a pool wakes (and shakes the camera) only when
        // an effect shows it.
        root.SetActive(false);
    };
    return prefab;
}

// This template carries no VfxBehaviorController, so it neither times nor returns itself, and a
// CustomObjectPool of that type would throw on it.
engine::Prefab ItemUseEffectTemplate() {
    engine::Prefab prefab;
    prefab.name = std::string(ItemUseEffectKey);
    prefab.build = [](engine::GameObject& root) {
        auto particles = root.AddComponent<render2d::ParticleSystem>();
        particles->main.duration = 1.2f;
        particles->main.playOnAwake = true;
        root.AddComponent<render2d::ParticleSystemRenderer>();
        // Saved inactive: the item effect shows it after its delay.
        root.SetActive(false);
    };
    return prefab;
}

void RegisterVfxTemplate(engine::Prefab prefab) {
    // The name is copied out first because the right side of the assignment runs before the key is
    // used and has moved the prefab away by then. Registering a name again replaces the entry,
    // while holders of the old pointer keep the old template.
    std::string name = prefab.name;
    context::WorldContext::Running().GetOrEmplace<VfxTemplates>().byName[std::move(name)] =
        std::make_shared<const engine::Prefab>(std::move(prefab));
}

// A lookup does not create the store: without a current world, or before the first registration,
// the answer is null, just as for an unknown name.
std::shared_ptr<const engine::Prefab> FindVfxTemplate(std::string_view name) {
    context::WorldContext* world = context::WorldContext::Current();
    const VfxTemplates* templates = world ? world->Find<VfxTemplates>() : nullptr;
    if (!templates)
        return nullptr;
    auto found = templates->byName.find(name);
    return found == templates->byName.end() ? nullptr : found->second;
}

void RegisterVfxContent(content::ContentSystem& content, CameraShakeDecorator cameraShake) {
    for (const auto& settings : SampleVfxTemplates()) {
        engine::Prefab prefab = MakeVfxTemplate(settings, cameraShake);
        // This has to precede the next line, which moves the prefab into the world's store and
        // leaves nothing usable behind.
        content.RegisterPrefab(settings.name, prefab);
        RegisterVfxTemplate(std::move(prefab));
    }
    content.RegisterPrefab(std::string(ItemUseEffectKey), ItemUseEffectTemplate());
    content.RegisterDecoder<VfxCoreData>("VfxCoreData", [](const content::DecodeContext& c) {
        return DecodeVfxCoreData(c.entry.key, c.bytes);
    });
    content.RegisterDecoder<EffectData>(
        std::string(EffectData::ContentType),
        [](const content::DecodeContext& c) { return DecodeEffectData(c.entry.key, c.bytes); });
}

// Malformed JSON throws from the parser, and a root that is not an object throws
// std::invalid_argument. An exception from any step ends the whole decode, so no half-read
// description is returned. Without a step array, the description keeps its initial step list.
std::shared_ptr<VfxCoreData> DecodeVfxCoreData(std::string name, std::string_view bytes) {
    const Json document = Json::parse(bytes);
    if (!document.is_object())
        throw std::invalid_argument("an effect description is an object");
    auto data = std::make_shared<VfxCoreData>();
    data->SetName(std::move(name));
    data->_animationType = EnumOr(document, "_animationType", AnimActionType::BasicAttack);
    if (auto steps = document.find("_vfxCoreInfos"); steps != document.end() && steps->is_array()) {
        std::vector<VfxCoreInfo> list;
        for (const auto& item : *steps)
            list.push_back(ReadStep(item, 0));
        data->_vfxCoreInfos = std::move(list);
    }
    return data;
}

// Fails in the same two ways as DecodeVfxCoreData. Keys other than _iconReference are ignored.
std::shared_ptr<EffectData> DecodeEffectData(std::string name, std::string_view bytes) {
    const Json document = Json::parse(bytes);
    if (!document.is_object())
        throw std::invalid_argument("an effect asset is an object");
    auto data = std::make_shared<EffectData>();
    data->SetName(std::move(name));
    data->_iconReference = content::AssetReference(document.value("_iconReference", std::string()));
    return data;
}

}  // namespace gorvane
