/*
 * Loads two kinds of icon tables from data files and answers which icon reference belongs to a
 * stat or DNA attribute. Both Load methods follow the same path: Read fetches a private file
 * struct and logs any data error, then the references are copied into a named asset.
 * GetIconReference afterwards works on that asset alone and touches no files. The results are
 * content keys as text; no icon is loaded here.
 */
#include "Gameplay/Items/ItemEffectIcons.h"

#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// Member names must match the names in the data file, which is why this table says accuracy where
// the DNA table says dexterity.
struct ConsumableFile {
    json::Text healthIconReference, powerIconReference, accuracyIconReference, focusIconReference,
        strengthIconReference, speedIconReference, protectIconReference;
    static constexpr auto JsonMembers() {
        using F = ConsumableFile;
        return std::tuple{
            json::Field{&F::healthIconReference, "healthIconReference"},
            json::Field{&F::powerIconReference, "powerIconReference"},
            json::Field{&F::accuracyIconReference, "accuracyIconReference"},
            json::Field{&F::focusIconReference, "focusIconReference"},
            json::Field{&F::strengthIconReference, "strengthIconReference"},
            json::Field{&F::speedIconReference, "speedIconReference"},
            json::Field{&F::protectIconReference, "protectIconReference"},
        };
    }
};

struct DnaFile {
    json::Text healthIconReference, powerIconReference, dexterityIconReference, focusIconReference,
        strengthIconReference, speedIconReference;
    static constexpr auto JsonMembers() {
        using F = DnaFile;
        return std::tuple{
            json::Field{&F::healthIconReference, "healthIconReference"},
            json::Field{&F::powerIconReference, "powerIconReference"},
            json::Field{&F::dexterityIconReference, "dexterityIconReference"},
            json::Field{&F::focusIconReference, "focusIconReference"},
            json::Field{&F::strengthIconReference, "strengthIconReference"},
            json::Field{&F::speedIconReference, "speedIconReference"},
        };
    }
};

// Shared by both Load methods and folds two failures into one null result: an asset that is not
// found, and a DataError thrown while loading. Each is logged here, so callers need only test for
// null. Exceptions of other types pass through.
template <class File>
std::shared_ptr<File> Read(const data::DataAssets& assets, std::string_view type,
                           std::string_view name) {
    try {
        auto file = assets.Load<File>(type, name);
        if (!file)
            log::Error("No {} named '{}'", type, name);
        return file;
    } catch (const data::DataError& error) {
        log::Error("{}", error.what());
        return nullptr;
    }
}

}  // namespace

// The optional tells a kind without an icon from a kind whose reference is empty: the first gives
// nullopt, the second an optional holding an empty string. The text is returned as a copy, so it
// outlives the asset.
std::optional<std::string> ConsumableItemsEffectsData::GetIconReference(
    ItemStatType statType) const {
    switch (statType) {
        // Both cases return the same reference, so the file has no separate entry for
        // Regeneration.
        case ItemStatType::Heal:
        case ItemStatType::Regeneration:
            return healthIconReference;
        case ItemStatType::Protect:
            return protectIconReference;
        case ItemStatType::Strength:
            return strengthIconReference;
        case ItemStatType::Dexterity:
            return accuracyIconReference;
        case ItemStatType::Focus:
            return focusIconReference;
        case ItemStatType::Speed:
            return speedIconReference;
        case ItemStatType::Power:
            return powerIconReference;
        // Energy, XP, Stamina and None end here, as does a number outside the enum. A newly added
        // stat kind also gets no icon until it has its own case.
        default:
            return std::nullopt;
    }
}

std::shared_ptr<ConsumableItemsEffectsData> ConsumableItemsEffectsData::Load(
    const data::DataAssets& assets, std::string_view name) {
    auto file = Read<ConsumableFile>(assets, AssetType, name);
    // Read has already logged the reason, so the null is passed on without a second message.
    if (!file)
        return nullptr;
    auto asset = std::make_shared<ConsumableItemsEffectsData>();
    // The name is the one asked for, not a value from the file.
    asset->SetName(std::string(name));
    asset->healthIconReference = file->healthIconReference.Str();
    asset->powerIconReference = file->powerIconReference.Str();
    asset->accuracyIconReference = file->accuracyIconReference.Str();
    asset->focusIconReference = file->focusIconReference.Str();
    asset->strengthIconReference = file->strengthIconReference.Str();
    asset->speedIconReference = file->speedIconReference.Str();
    asset->protectIconReference = file->protectIconReference.Str();
    return asset;
}

// Takes DnaType, whose numbers differ from those of ItemStatType: Focus is 1 here but 4 there. A
// value must not be cast from one enum to the other to look up an icon.
std::optional<std::string> DnaEffectsIconData::GetIconReference(DnaType dnaType) const {
    switch (dnaType) {
        case DnaType::Dexterity:
            return dexterityIconReference;
        case DnaType::Focus:
            return focusIconReference;
        case DnaType::Health:
            return healthIconReference;
        case DnaType::Power:
            return powerIconReference;
        case DnaType::Speed:
            return speedIconReference;
        case DnaType::Strength:
            return strengthIconReference;
    }
    // Reached when the value matches none of the six enumerators, such as 6 cast to DnaType. With
    // no default case above, a compiler can warn when a new enumerator is left unhandled.
    return std::nullopt;
}

// Works like the consumable loader but with its own type name and file struct, so a field added to
// the file must be added to DnaFile, the asset class and the copies below.
std::shared_ptr<DnaEffectsIconData> DnaEffectsIconData::Load(const data::DataAssets& assets,
                                                             std::string_view name) {
    auto file = Read<DnaFile>(assets, AssetType, name);
    if (!file)
        return nullptr;
    auto asset = std::make_shared<DnaEffectsIconData>();
    asset->SetName(std::string(name));
    asset->healthIconReference = file->healthIconReference.Str();
    asset->powerIconReference = file->powerIconReference.Str();
    asset->dexterityIconReference = file->dexterityIconReference.Str();
    asset->focusIconReference = file->focusIconReference.Str();
    asset->strengthIconReference = file->strengthIconReference.Str();
    asset->speedIconReference = file->speedIconReference.Str();
    return asset;
}

}  // namespace gorvane
