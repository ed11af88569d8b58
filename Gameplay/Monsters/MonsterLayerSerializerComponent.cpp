/*
 * Dresses a monster: it turns the body part record into sprites, colours and sorting layers on the
 * template's child objects. `Setup` must come first, because it maps labels to child objects and
 * finds the sprite library and animator. `SerializeMonster` then loads the atlases, builds one
 * `CurrentSkin` per record entry, applies them all and starts the animation state machine. The
 * skins and body colours stay in members, so a settings change can apply them again without the
 * record or a new load. Each wait is followed by a check that the monster still exists.
 */
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Render2D/ColorUtility.h"
#include "Platform/Render2D/Shader.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane {

namespace {

// The values index `_atlases`, which `InitializeAtlas` fills in the order of `AtlasReferences()`.
// Both orders have to agree, or sprites are looked up in the wrong atlas.
enum Atlas {
    kBaseMonster,
    kBackAccessories,
    kBodyAccessories,
    kFaceAccessories,
    kHands,
    kHeadAccessories,
    kPatterns,
    kSpikes,
    kEyes,
    kSpots,
    kF2pFaceAccessories,
    kF2pBackAccessories,
    kF2pPupils,
    kF2pSpikes,
    kSclerasMask,
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // `std::tolower` is undefined for negative values, so each `char` goes through `unsigned char`
    // first.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The two parts of a skin id split at "_" (the second empty when there is no "_").
std::pair<std::string, std::string> SplitId(const std::string& label) {
    const auto underscore = label.find('_');
    if (underscore == std::string::npos)
        return {label, {}};
    // Text after a second "_" is dropped: "a_b_c" gives "a" and "b".
    const auto next = label.find('_', underscore + 1);
    return {label.substr(0, underscore),
            label.substr(underscore + 1,
                         next == std::string::npos ? std::string::npos : next - underscore - 1)};
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The part of a free-to-play spike variant that marks a spike layer.
std::string_view FreeToPlaySpikesMarker(MonsterLayer layer) {
    switch (layer) {
        case MonsterLayer::RightArmSpikes:
            return "GMRAS";
        case MonsterLayer::RightLegSpikes:
            return "GMRLS";
        case MonsterLayer::NeckSpikes:
            return "GMNS";
        case MonsterLayer::HeadSpikes:
            return "GMHS";
        case MonsterLayer::LeftArmSpikes:
            return "GMLAS";
        case MonsterLayer::LeftLegSpikes:
            return "GMLLS";
        default:
            // An empty marker is found in any text, so `GetAssetFromAtlas` asks only for the six
            // spike layers listed above.
            return {};
    }
}

template <std::size_t N>
bool InList(const std::array<MonsterLayer, N>& list, MonsterLayer layer) {
    return std::find(list.begin(), list.end(), layer) != list.end();
}

}  // namespace

void MonsterLayerSerializerComponent::Setup() {
    _eventService = services::EventBus::Current();
    if (_eventService) {
        // The handler holds a weak pointer so that the subscription does not keep this component
        // alive. `shared_from_this` requires that a `shared_ptr` already owns it.
        std::weak_ptr<MonsterLayerSerializerComponent> weak =
            std::static_pointer_cast<MonsterLayerSerializerComponent>(shared_from_this());
        _eventHandles.Add<SettingsChangedEvent>([weak](const SettingsChangedEvent& e) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->OnSettingsChanged(e);
        });
    }
    _textureDivider = 2;
    _spriteLibraryTarget = GetComponent<render2d::SpriteLibrary>();
    _animator = GetComponent<render2d::Animator>();
    _stateMachine = GetComponent<MonsterAnimationStateMachine>();
    SetupBodyPartsToDict();
    PrepareEmptyBody();
}

// Indexes the child objects by the label their resolver carries at this moment. Dressing later
// gives the resolvers skin labels, so this has to run on the undressed template. `PartOf` looks
// parts up by lowercased layer name, so the template's labels must be spelled that way.
void MonsterLayerSerializerComponent::SetupBodyPartsToDict() {
    _bodyParts.clear();
    engine::GameObject* root = gameObject();
    if (!root)
        return;
    const auto resolvers = root->GetComponentsInChildren<render2d::SpriteResolver>(false);
    for (std::size_t i = 0; i + 1 < resolvers.size(); ++i) {
        const std::string& label = resolvers[i]->GetLabel();
        // `emplace` keeps the first object when two resolvers share a label.
        if (!label.empty())
            _bodyParts.emplace(label, resolvers[i]->gameObjectPtr());
    }
}

// Collects the category names whose overrides are removed at each dressing. Without a library
// asset the list is empty and nothing is removed.
void MonsterLayerSerializerComponent::PrepareEmptyBody() {
    _skinSlots.clear();
    if (_spriteLibraryAsset)
        for (auto& name : _spriteLibraryAsset->GetCategoryNames())
            _skinSlots.push_back({std::move(name), {}});
}

engine::GameObject* MonsterLayerSerializerComponent::BodyPart(const std::string& label) const {
    const auto it = _bodyParts.find(label);
    if (it == _bodyParts.end())
        return nullptr;
    // Parts are held weakly, so one destroyed since `Setup` comes back as null. The raw pointer is
    // for immediate use and should not be kept across a wait.
    auto part = it->second.lock();
    return part && !part->IsDestroyed() ? part.get() : nullptr;
}

engine::GameObject* MonsterLayerSerializerComponent::PartOf(const CurrentSkin& skin) const {
    return BodyPart(Lower(LayerName(skin.Category)));
}

// The arguments are taken by value because the coroutine goes on after its first wait, when a
// caller's own objects may be gone.
tasks::Task<void> MonsterLayerSerializerComponent::SerializeMonster(
    MonsterBodyPartDbo monsterTraits, bool isInBattle, std::string id, int sortingLayer) {
    if (IsDestroyed() || engine::IsNullOrDestroyed(gameObjectPtr()))
        co_return;
    // Animation is held still until the new sprites and sorting layers are in place, then switched
    // on again below.
    if (_animator)
        _animator->SetEnabled(false);
    tasks::Task<void> atlases = InitializeAtlas();
    co_await atlases;
    // The monster may have gone while the atlases loaded.
    if (IsDestroyed() || engine::IsNullOrDestroyed(gameObjectPtr()))
        co_return;
    // Needs the atlases loaded above, since each sprite is looked up while the skin list is built.
    GetMonsterSkinsFromJson(monsterTraits);
    UpdateSortingLayers(sortingLayer);
    if (_animator)
        _animator->SetEnabled(true);
    // Comes after the animator is enabled because this setup starts the idle. It is spawned, so
    // the dressing finishes without waiting for the animation table.
    if (_stateMachine)
        _stateMachine->Spawn(_stateMachine->Setup(std::move(id), isInBattle));
}

tasks::Task<void> MonsterLayerSerializerComponent::InitializeAtlas() {
    const auto references = _monsterSerializerData.AtlasReferences();
    for (std::size_t i = 0; i < references.size(); ++i) {
        tasks::Task<std::shared_ptr<content::SpriteAtlas>> load = LoadSpriteAtlas(*references[i]);
        std::shared_ptr<content::SpriteAtlas> atlas = co_await load;
        // Tested after every load, so a destroyed monster stops the sequence instead of loading
        // the remaining atlases.
        if (IsDestroyed())
            co_return;
        _atlases[i] = std::move(atlas);
    }
}

tasks::Task<std::shared_ptr<content::SpriteAtlas>> MonsterLayerSerializerComponent::LoadSpriteAtlas(
    content::AssetReference assetRef) {
    std::shared_ptr<content::ContentSystem> content = content::ContentSystem::Current();
    if (!content)
        throw std::logic_error("No content system is installed");
    content::Handle<content::SpriteAtlas> handle =
        content->LoadAssetAsync<content::SpriteAtlas>(assetRef);
    std::shared_ptr<engine::GameObject> owner = gameObjectPtr();
    // Ties the load to the game object's life, so the atlas is let go when the object goes.
    if (owner)
        handle.ReleaseWith(*owner);
    tasks::Task<std::shared_ptr<content::SpriteAtlas>> result = handle.Task();
    std::shared_ptr<content::SpriteAtlas> atlas = co_await result;
    // One handle per atlas and monster: a re-dressing lets go of the previous load.
    const auto references = _monsterSerializerData.AtlasReferences();
    for (std::size_t i = 0; i < references.size(); ++i)
        if (*references[i] == assetRef) {
            // The previous handle is released only after the new load has finished. The comparison
            // keeps a handle that is already stored from being released just before it is stored
            // again.
            if (!(_atlasHandles[i] == handle))
                _atlasHandles[i].Release();
            _atlasHandles[i] = handle;
            break;
        }
    co_return atlas;
}

tasks::Task<std::shared_ptr<content::Material>> MonsterLayerSerializerComponent::LoadMaterial(
    content::AssetReference assetRef) {
    std::shared_ptr<content::ContentSystem> content = content::ContentSystem::Current();
    if (!content)
        throw std::logic_error("No content system is installed");
    content::Handle<content::Material> handle =
        content->LoadAssetAsync<content::Material>(assetRef);
    // The material's handle is kept in no member, so the tie to the game object is what ends the
    // load.
    if (std::shared_ptr<engine::GameObject> owner = gameObjectPtr())
        handle.ReleaseWith(*owner);
    tasks::Task<std::shared_ptr<content::Material>> result = handle.Task();
    std::shared_ptr<content::Material> material = co_await result;
    co_return material;
}

CurrentSkin MonsterLayerSerializerComponent::GetMonsterSkinByReference(
    const MonsterBodyPartDbo& monsterReference, int key) {
    CurrentSkin skin;
    // The record's key is also the layer's number. The cast does not check it; `GetAssetFromAtlas`
    // does.
    skin.Category = static_cast<MonsterLayer>(key);
    if (const MonsterSkinInfo* entry = monsterReference.Current.TryGet(key))
        skin.Label = entry->Id.Str();
    // Has to follow the two assignments above, because the lookup reads both category and label. A
    // key missing from the record leaves the label as constructed.
    skin.Sprite = GetAssetFromAtlas(skin);
    skin.SpecificAnimation = false;
    return skin;
}

void MonsterLayerSerializerComponent::GetMonsterSkinsFromJson(const MonsterBodyPartDbo& record) {
    _currentSkin.clear();
    _monsterBodyColors.clear();
    // A record without current parts empties the stored skins and colours but leaves the sprites
    // on screen as they are.
    if (record.Current.IsNull())
        return;
    for (const auto& [key, entry] : record.Current) {
        _currentSkin.push_back(GetMonsterSkinByReference(record, key));
        if (entry.Layer == MonsterLayer::Body)
            for (const auto& hex : entry.HexColor) {
                engine::Color color;
                // The "#" is put in front because the parser expects it: "ff8800" is parsed as
                // "#ff8800". A colour that fails to parse is skipped, so the ones after it move up
                // one place in the gradient.
                if (render2d::ColorUtility::TryParseHtmlString("#" + hex.Str(), color))
                    _monsterBodyColors.push_back(color);
            }
    }
    // Applied after the loop because body parts are painted with the colours of the `Body` entry.
    // Applying each skin as it is read would paint the parts ahead of that entry without them.
    SetCurrentSelectedSkinsWithAtlas(_currentSkin);
}

std::shared_ptr<engine::Sprite> MonsterLayerSerializerComponent::GetAssetFromAtlas(
    const CurrentSkin& skin) const {
    const auto value = static_cast<std::int32_t>(skin.Category);
    // Rejects layer numbers outside 0 to 44, which an unchecked record key could hold.
    if (value < 0 || value > 44)
        return nullptr;
    const auto [p0, p1] = SplitId(skin.Label);
    auto from = [this](Atlas atlas, std::string_view name) -> std::shared_ptr<engine::Sprite> {
        const auto& a = _atlases[atlas];
        // An atlas that is not loaded gives a null sprite, not an error.
        return a ? a->GetSprite(name) : nullptr;
    };
    using L = MonsterLayer;
    switch (skin.Category) {
        case L::RightArm:
        case L::RightFeet:
        case L::RightLeg:
        case L::Eyelid:
        case L::EyelidHalf:
        case L::Mouth:
        case L::Body:
        case L::LeftArm:
        case L::LeftFeet:
        case L::LeftLeg:
            // Base parts are named by the first part of the id and most other layers by the
            // second. With the label "x_y", `Body` asks for "x" and `WaistAccessory` asks for "y".
            return from(kBaseMonster, p0);
        case L::RightHandAccessory:
        case L::LeftHandAccessory:
            return from(kHands, p1);
        case L::RightArmAccessory:
        case L::RightLegAccessory:
        case L::BodyAccessory:
        case L::WaistAccessory:
        case L::LeftArmAccessory:
        case L::LeftLegAccessory:
            return from(kBodyAccessories, p1);
        case L::FaceAccessory:
            // The marker inside the variant picks the free-to-play atlas; the back accessory,
            // spike and pupil cases work the same way with their own markers.
            return from(Contains(p1, "GMFA") ? kF2pFaceAccessories : kFaceAccessories, p1);
        case L::MouthAccessory:
            return from(kFaceAccessories, p1);
        case L::HeadAccessory:
            return from(kHeadAccessories, p1);
        case L::BackAccessory:
            return from(Contains(p1, "GMBA") ? kF2pBackAccessories : kBackAccessories, p1);
        case L::RightArmSpikes:
        case L::RightLegSpikes:
        case L::NeckSpikes:
        case L::HeadSpikes:
        case L::LeftArmSpikes:
        case L::LeftLegSpikes:
            return from(Contains(p1, FreeToPlaySpikesMarker(skin.Category)) ? kF2pSpikes : kSpikes,
                        p1);
        case L::Pupil:
            return from(Contains(p1, "GMP") ? kF2pPupils : kEyes, p1);
        case L::Sclera:
            return from(kEyes, p1);
        case L::RightArmPattern:
        case L::RightFeetPattern:
        case L::RightLegPattern:
        case L::EyelidPattern:
        case L::MouthPattern:
        case L::BodyPattern:
        case L::LeftArmPattern:
        case L::LeftFeetPattern:
        case L::LeftLegPattern:
            // Stripes have one sprite per layer, so the layer name is the sprite name; other
            // patterns use the variant. The test looks at the whole label and respects case.
            return from(kPatterns, Contains(skin.Label, "stripes") ? LayerName(skin.Category)
                                                                   : std::string_view(p1));
        case L::RightArmSpots:
        case L::RightLegSpots:
        case L::MouthSpots:
        case L::BodySpots:
        case L::LeftArmSpots:
        case L::LeftLegSpots:
            // The variant plays no part in choosing the sprite here; `SetBodySpots` uses it for
            // the tint.
            return from(kSpots, LayerName(skin.Category));
    }
    // Reached by numbers within the range that have no case above.
    return nullptr;
}

void MonsterLayerSerializerComponent::SetCurrentSelectedSkinsWithAtlas(
    const std::vector<CurrentSkin>& skins) {
    if (!_spriteLibraryTarget)
        return;
    // Old overrides go first; otherwise a layer missing from the new list would keep the sprite of
    // the previous dressing.
    for (const auto& group : _skinSlots)
        _spriteLibraryTarget->RemoveOverride(group.Category);
    for (const auto& skin : skins) {
        const std::string_view layerName = LayerName(skin.Category);
        const std::string p0 = SplitId(skin.Label).first;
        // The sprite is filed under layer name and first id part, and the resolver below is set to
        // the same pair. If the two differed, the part would not find its override.
        _spriteLibraryTarget->AddOverride(skin.Sprite, std::string(layerName), p0);
        // The layer's part shows the override of the skin's part label.
        if (engine::GameObject* part = PartOf(skin))
            if (auto resolver = part->GetComponent<render2d::SpriteResolver>())
                resolver->SetCategoryAndLabel(std::string(layerName), p0);
        if (InList(kBodyColorRef, skin.Category))
            SetColorToBodyParts(skin);
        if (InList(kStripesRef, skin.Category))
            SetBodyStripes(skin);
        if (InList(kSpotsRef, skin.Category))
            SetBodySpots(skin);
    }
    // Done once after the loop, when every override is in place.
    _spriteLibraryTarget->RefreshSpriteResolvers();
}

std::array<render2d::GradientColorKey, 6>
MonsterLayerSerializerComponent::GetColorGradientePositions(
    const std::vector<engine::Color>& colors, std::string_view currentBodyRef) {
    const auto positions = BodyPartsColorBase::ForLayer(currentBodyRef).Positions();
    std::array<render2d::GradientColorKey, 6> keys{};
    keys[0] = {engine::Color{0, 0, 0, 1}, 0};
    // Fills the five keys after the black one at 0. With three colours, keys 1 to 3 take them and
    // keys 4 and 5 are black; colours beyond the fifth are ignored. The positions depend on the
    // layer.
    for (std::size_t i = 0; i < 5; ++i)
        keys[i + 1] = {i < colors.size() ? colors[i] : engine::Color{0, 0, 0, 1}, positions[i]};
    return keys;
}

std::shared_ptr<engine::Texture2D> MonsterLayerSerializerComponent::GenerateGradientTexture(
    const render2d::Gradient& grad) const {
    // The divider shrinks both sides, so a divider of 2 gives a quarter of the pixels. It must not
    // be 0.
    const int size = static_cast<int>(static_cast<float>(BaseTextureWidth) / _textureDivider);
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    texture->SetName("MonsterGradient");
    for (int x = 0; x < size; ++x) {
        // The colour depends on x alone, so each column is uniform. The position stays below 1:
        // with a size of 4 the columns sample 0, 0.25, 0.5 and 0.75.
        const engine::Color color = grad.Evaluate(static_cast<float>(x) / static_cast<float>(size));
        for (int y = 0; y < size; ++y)
            texture->SetPixel(x, y, color);
    }
    // Clamping keeps samples at one edge from blending with the colour of the opposite edge.
    texture->wrapMode = engine::TextureWrapMode::Clamp;
    texture->Apply();
    return texture;
}

void MonsterLayerSerializerComponent::SetColorToBodyParts(const CurrentSkin& skin) {
    engine::GameObject* part = PartOf(skin);
    if (!part)
        return;
    // Switched on first because an earlier dressing with a "none" variant may have hidden this
    // part.
    part->SetActive(true);
    // A label such as "x_none" means the layer is bare, so the object is hidden and gets no
    // texture.
    if (SplitId(skin.Label).second == "none") {
        part->SetActive(false);
        return;
    }
    auto renderer = part->GetComponent<render2d::SpriteRenderer>();
    if (!renderer)
        return;
    renderer->SetEnabled(true);
    const auto& material = renderer->material();
    // If the shader is not found, the material keeps the one it has and still receives the
    // texture.
    if (auto shader = render2d::Shader::Find(MonsterShaderName))
        material->SetShaderName(shader->name());
    render2d::Gradient gradient;
    gradient.mode = render2d::GradientMode::Blend;
    const auto keys = GetColorGradientePositions(_monsterBodyColors, LayerName(skin.Category));
    // The two alpha keys hold alpha at 1 from start to end, so the gradient is opaque throughout.
    gradient.SetKeys({keys.begin(), keys.end()}, {{1, 0}, {1, 1}});
    auto texture = GenerateGradientTexture(gradient);
    // Set under both property names, so a shader that reads either one gets the gradient.
    material->SetTexture("Texture2D", texture);
    material->SetTexture("_Texture2D", texture);
}

void MonsterLayerSerializerComponent::SetBodyStripes(const CurrentSkin& skin) {
    // The tint follows from the variant in the skin's label, not from the body colours in the
    // record.
    TintPart(skin, StripeColorsBase::ForVariant(SplitId(skin.Label).second).GetColor());
}

void MonsterLayerSerializerComponent::SetBodySpots(const CurrentSkin& skin) {
    TintPart(skin, SpotColorBase::ForVariant(SplitId(skin.Label).second).GetColor());
}

void MonsterLayerSerializerComponent::TintPart(const CurrentSkin& skin, engine::Color tint) {
    // A missing part or renderer is passed over, so a template need not have every layer.
    if (engine::GameObject* part = PartOf(skin))
        if (auto renderer = part->GetComponent<render2d::SpriteRenderer>())
            renderer->SetColor(tint);
}

void MonsterLayerSerializerComponent::UpdateSortingLayers(int sortingLayer) {
    engine::GameObject* root = gameObject();
    if (!root)
        return;
    const std::string name = GetCurrentLayerName(sortingLayer);
    // Every resolver found gets the same layer name, which moves the monster as a whole in front
    // of or behind others.
    for (const auto& resolver : root->GetComponentsInChildren<render2d::SpriteResolver>(false))
        if (auto renderer = resolver->GetComponent<render2d::SpriteRenderer>())
            renderer->SetSortingLayerName(name);
}

std::string MonsterLayerSerializerComponent::GetCurrentLayerName(int sortingLayer) {
    // The numbers are shifted, not copied: 1 gives suffix "2", 2 gives "3" and 3 gives "1". Other
    // values, such as 0 or 4, fall to "Default".
    switch (sortingLayer) {
        case 1:
            return std::string(BodyPartLayerName) + "2";
        case 2:
            return std::string(BodyPartLayerName) + "3";
        case 3:
            return std::string(BodyPartLayerName) + "1";
        default:
            return "Default";
    }
}

void MonsterLayerSerializerComponent::OnSettingsChanged(const SettingsChangedEvent& event) {
    // Other settings are ignored, since applying the skins again rebuilds a gradient texture for
    // each coloured body part.
    if (event.SettingKey.Str() != "SettingsGraphics")
        return;
    _textureDivider = 2;
    // Works from the stored skins, whose sprites are already resolved, so no atlas is loaded
    // again.
    SetCurrentSelectedSkinsWithAtlas(_currentSkin);
}

void MonsterLayerSerializerComponent::ChangeGraphicsSettings(const std::string&) {
    _textureDivider = 2;
    SetCurrentSelectedSkinsWithAtlas(_currentSkin);
}

void MonsterLayerSerializerComponent::SetTextureDivider(const std::string&) {
    _textureDivider = 2;
}

void MonsterLayerSerializerComponent::RemoveListeners() {
    // Ends the settings subscription made in `Setup`; later settings changes no longer repaint
    // this monster.
    _eventHandles.RemoveAll();
}

void MonsterLayerSerializerComponent::Dispose() {
    RemoveListeners();
    // Unused assets: the atlases go with this object's load handles.
}

}  // namespace gorvane
