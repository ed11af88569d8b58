/*
 * Teaches the content system to build the element icon set from a JSON entry. The bytes are first
 * read into a plain text record, whose six keys are then wrapped as asset references; no icon is
 * loaded at this point.
 */
#include "Gameplay/Abilities/SkillAbilityGenesisIconData.h"

#include <tuple>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Json/Json.h"

namespace gorvane {

namespace {

// Mirrors the JSON layout, apart from the asset class that the game uses.
struct IconDataFile {
    json::Text darkMatterEnergyReference;
    json::Text earthEnergyReference;
    json::Text fireEnergyReference;
    json::Text iceEnergyReference;
    json::Text toxicEnergyReference;
    json::Text waterEnergyReference;

    static constexpr auto JsonMembers() {
        using F = IconDataFile;
        // The quoted names are the keys looked for in the JSON, so they must match the content
        // even if a C++ member is renamed.
        return std::tuple{
            json::Field{&F::darkMatterEnergyReference, "darkMatterEnergyReference"},
            json::Field{&F::earthEnergyReference, "earthEnergyReference"},
            json::Field{&F::fireEnergyReference, "fireEnergyReference"},
            json::Field{&F::iceEnergyReference, "iceEnergyReference"},
            json::Field{&F::toxicEnergyReference, "toxicEnergyReference"},
            json::Field{&F::waterEnergyReference, "waterEnergyReference"},
        };
    }
};

}  // namespace

void SkillAbilityGenesisIconData::RegisterDecoder(content::ContentSystem& content) {
    // Makes repeated calls harmless: the decoder registered first stays in place.
    if (content.HasDecoder(AssetType))
        return;
    content.RegisterDecoder<SkillAbilityGenesisIconData>(
        std::string(AssetType), [](const content::DecodeContext& context) {
            const auto file = json::FromJson<IconDataFile>(std::string(context.bytes));
            auto data = std::make_shared<SkillAbilityGenesisIconData>();
            // The asset takes its name from its catalogue key, as the JSON carries none.
            data->SetName(context.entry.key);
            data->darkMatterEnergyReference =
                content::AssetReference(file.darkMatterEnergyReference.Str());
            data->earthEnergyReference = content::AssetReference(file.earthEnergyReference.Str());
            data->fireEnergyReference = content::AssetReference(file.fireEnergyReference.Str());
            data->iceEnergyReference = content::AssetReference(file.iceEnergyReference.Str());
            data->toxicEnergyReference = content::AssetReference(file.toxicEnergyReference.Str());
            data->waterEnergyReference = content::AssetReference(file.waterEnergyReference.Str());
            return data;
        });
}

}  // namespace gorvane
