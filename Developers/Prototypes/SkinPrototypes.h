#pragma once
// The body and skin prototype: a monster body whose sprite-library categories are dressed from
// a JSON list of skins taken from the "AtlasTest" sprite atlas, a randomizer that dresses it in
// random skins, the skin records, and the owned-animations prototype.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Backend/Types/AnimActionType.h"
#include "Developers/Common/TextAsset.h"
#include "Gameplay/Monsters/MonsterLook.h"
#include "Platform/Content/ContentAssets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Render2D/SpriteLibrary.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::prototypes {

// {"value": [sprite names], "currentValue": the one worn now, "trait_type": the body slot}
struct Skin {
    json::List<json::Text> value{};
    json::Text currentValue{};
    json::Text trait_type{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&Skin::value, "value"},
                          json::Field{&Skin::currentValue, "currentValue"},
                          json::Field{&Skin::trait_type, "trait_type"}};
    }
};

struct Skins {
    json::List<Skin> skins{};

    static constexpr auto JsonMembers() { return std::tuple{json::Field{&Skins::skins, "skins"}}; }
};

struct CurrentSkin {
    std::string Category;
    std::string Label;
    std::shared_ptr<engine::Sprite> Sprite;
};

// The monster look's records of a slot and its skins serve the prototype as they are.
using gorvane::SwapEntry;
using gorvane::SwapGroup;

// Layer number -> sprite name.
using MonsterCurrentSkinPart = json::Map<std::int32_t, json::Text>;
// Layer number -> sprite names.
using MonsterSkinPartUnlocked = json::Map<std::int32_t, json::List<json::Text>>;

// The member names of the server's body-part record; nothing creates or reads one.
struct MonsterSkins {
    MonsterCurrentSkinPart current{};
    MonsterCurrentSkinPart original{};
    MonsterSkinPartUnlocked available{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&MonsterSkins::current, "current"},
                          json::Field{&MonsterSkins::original, "original"},
                          json::Field{&MonsterSkins::available, "available"}};
    }
};

// Reads its JSON asset when created.
class JsonMonsterReader : public engine::Component {
public:
    std::shared_ptr<const TextAsset> jsonAsset;
    Skins skinsParameters;

    const Skins& BodyParts() const { return skinsParameters; }

protected:
    void Awake() override;
};

class IMonsterBodySetting {
public:
    virtual ~IMonsterBodySetting() = default;
    virtual void SetCurrentSelectedSkinsWithAtlas(std::vector<CurrentSkin> skins) = 0;
};

// The sprite atlas of that key from the remote content.
tasks::Task<std::shared_ptr<content::SpriteAtlas>> LoadSpriteAtlas(std::string key);

class MonsterBodySetting : public engine::Component, public IMonsterBodySetting {
public:
    static constexpr const char* AtlasNameRef = "AtlasTest";

    // Editor-set.
    std::shared_ptr<render2d::SpriteLibraryAsset> _spriteLibraryAsset;
    engine::Color _color{1, 1, 1, 1};  // read by no operation
    std::shared_ptr<JsonMonsterReader> _monsterReference;
    std::shared_ptr<engine::Texture2D> _texture;

    std::map<std::string, std::shared_ptr<engine::GameObject>> bodyParts;

    void SetCurrentSelectedSkinsWithAtlas(std::vector<CurrentSkin> skins) override;
    tasks::Task<std::shared_ptr<content::SpriteAtlas>> LoadNormalIconImages(std::string key) {
        return LoadSpriteAtlas(std::move(key));
    }

    const std::vector<CurrentSkin>& CurrentSkins() const { return _currentSkin; }
    const std::vector<SwapGroup>& SkinSlots() const { return _skinSlots; }
    const std::shared_ptr<content::SpriteAtlas>& Atlas() const { return _atlas; }
    // The set-up started before the first frame.
    const tasks::Task<void>& SetupTask() const { return _setup; }

protected:
    void Start() override;

private:
    tasks::Task<void> Setup();
    void PrepareEmptyBody();
    void GetMonsterSkinsFromJson(const JsonMonsterReader& reader);
    void SetupBodyPartsToDict();

    std::vector<CurrentSkin> _currentSkin;
    std::vector<SwapGroup> _skinSlots;
    std::shared_ptr<render2d::SpriteLibrary> _spriteLibraryTarget;
    std::shared_ptr<content::SpriteAtlas> _atlas;
    tasks::Task<void> _setup;
};

class MonsterBodyRandomizer : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<JsonMonsterReader> monsterReference;
    std::shared_ptr<content::SpriteAtlas> atlas;
    std::shared_ptr<MonsterBodySetting> _monsterBody;

    std::vector<CurrentSkin> currentSkin;

    // Dresses the body in one uniformly chosen skin per slot of the reader.
    void ButtonRandomizeBodyParts();

protected:
    void Start() override;

private:
    IMonsterBodySetting* _monsterBodySetting = nullptr;
    std::mt19937 _random{std::random_device{}()};
};

// One animation layer's settings.
struct LayerTemp {
    std::string LayerName;
    std::shared_ptr<render2d::AnimatorController> Clip;
    float AnimationWeight = 0;
};

}  // namespace gorvane::prototypes

namespace gorvane {

// The clips of one action section; its constructor starts loading them, which nothing in the
// client settles (the key is empty, so the first load fails), and stores nothing.
class MonsterOwnedAnimations : public std::enable_shared_from_this<MonsterOwnedAnimations> {
public:
    MonsterOwnedAnimations(AnimActionType clipSection,
                           std::vector<prototypes::LayerTemp> layerSettings);

    AnimActionType ClipSection;
    std::vector<prototypes::LayerTemp> LayerSettings;

    static tasks::Task<std::shared_ptr<render2d::AnimatorController>> LoadAnimationClip(
        std::string key);

private:
    static tasks::Task<void> SetupLayerSettings(std::size_t layers);
};

}  // namespace gorvane
