#pragma once
// Turns a monster's body-part record into its look: loads the monster atlases, picks one sprite
// per layer, installs them as sprite-library overrides, colours the body with a gradient made
// from the record's hex colours, tints stripes and spots, puts every part on the sorting layer
// of the monster's battle slot, and starts the animation state machine. Re-applies the current
// skins when the graphics setting changes. Main thread only.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Backend/Events/SessionEvents.h"
#include "Gameplay/Monsters/MonsterLook.h"
#include "Platform/Content/ContentAssets.h"
#include "Platform/Content/Handles.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Render2D/Gradient.h"
#include "Platform/Render2D/SpriteLibrary.h"
#include "Platform/Services/EventBus.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class MonsterAnimationStateMachine;

class MonsterLayerSerializerComponent : public SceneSystem {
public:
    static constexpr const char* BodyPartLayerName = "BattleLayer";
    static constexpr int BaseTextureWidth = 16;
    static constexpr int BaseTextureHeight = 16;
    static constexpr const char* SpotsName = "Spots";
    static constexpr const char* MonsterShaderName = "MonsterColor";

    // Editor-set.
    std::shared_ptr<render2d::SpriteLibraryAsset> _spriteLibraryAsset;
    MonsterSerializerData _monsterSerializerData;

    void Setup() override;
    void Dispose() override;

    tasks::Task<void> SerializeMonster(MonsterBodyPartDbo monsterTraits, bool isInBattle,
                                       std::string id, int sortingLayer);
    CurrentSkin GetMonsterSkinByReference(const MonsterBodyPartDbo& monsterReference, int key);
    void GetMonsterSkinsFromJson(const MonsterBodyPartDbo& monsterReference);
    std::shared_ptr<engine::Sprite> GetAssetFromAtlas(const CurrentSkin& currentSkin) const;
    void SetCurrentSelectedSkinsWithAtlas(const std::vector<CurrentSkin>& currentSkins);
    void UpdateSortingLayers(int sortingLayer);
    static std::string GetCurrentLayerName(int sortingLayer);
    tasks::Task<void> InitializeAtlas();
    tasks::Task<std::shared_ptr<content::SpriteAtlas>> LoadSpriteAtlas(
        content::AssetReference assetRef);
    tasks::Task<std::shared_ptr<content::Material>> LoadMaterial(content::AssetReference assetRef);
    static std::array<render2d::GradientColorKey, 6> GetColorGradientePositions(
        const std::vector<engine::Color>& arrayColors, std::string_view currentBodyRef);
    std::shared_ptr<engine::Texture2D> GenerateGradientTexture(
        const render2d::Gradient& grad) const;
    void SetColorToBodyParts(const CurrentSkin& item);
    void SetBodyStripes(const CurrentSkin& item);
    void SetBodySpots(const CurrentSkin& item);
    void OnSettingsChanged(const SettingsChangedEvent& event);
    void ChangeGraphicsSettings(const std::string& settingValue);
    void SetTextureDivider(const std::string& settingValue);

    const std::vector<CurrentSkin>& CurrentSkins() const { return _currentSkin; }
    const std::vector<engine::Color>& BodyColors() const { return _monsterBodyColors; }
    // The part object of a lower-cased layer name, or null.
    engine::GameObject* BodyPart(const std::string& label) const;
    const std::vector<SwapGroup>& SkinSlots() const { return _skinSlots; }

protected:
    // The component's own destruction only removes its listeners.
    void OnDestroy() override { RemoveListeners(); }

private:
    void SetupBodyPartsToDict();
    void PrepareEmptyBody();
    void RemoveListeners();
    engine::GameObject* PartOf(const CurrentSkin& skin) const;
    // Sets the colour of the skin's part (a missing part is skipped).
    void TintPart(const CurrentSkin& skin, engine::Color tint);

    float _textureDivider = 2;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _eventHandles;
    std::vector<engine::Color> _monsterBodyColors;
    std::vector<CurrentSkin> _currentSkin;
    std::vector<SwapGroup> _skinSlots;
    std::shared_ptr<render2d::SpriteLibrary> _spriteLibraryTarget;
    std::map<std::string, std::weak_ptr<engine::GameObject>, std::less<>> _bodyParts;
    std::array<std::shared_ptr<content::SpriteAtlas>, 15> _atlases;
    std::array<content::Handle<content::SpriteAtlas>, 15> _atlasHandles;
    std::shared_ptr<render2d::Animator> _animator;
    std::shared_ptr<MonsterAnimationStateMachine> _stateMachine;
};

}  // namespace gorvane
