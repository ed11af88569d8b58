/*
 * Turns the JSON text of an item asset into a shared ItemData. The text is first read into a
 * private struct that mirrors the file's member names, then copied field by field into the public
 * asset, so the file's layout stays out of the header. RegisterDecoder connects this conversion to
 * the content system, which then runs it on entries of the ItemData type.
 */
#include "Gameplay/Items/ItemData.h"

#include <vector>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Types.h"

namespace gorvane {

namespace {

// The asset file, member by member.
struct ItemDataFile {
    // Held as vectors so the number of values in the file need not be exactly three; Three brings
    // them to fixed size.
    std::vector<float> _farMonsterFlipValue;
    std::vector<float> _offset;
    json::Text _vfxReference;
    json::Text _normalIconReference;
    json::Text _deactivatedIconReference;
    MonsterBone _sourceBone = MonsterBone::None;
    MonsterBone _targetBone = MonsterBone::None;
    EnvironmentVFX _environmentVFX = EnvironmentVFX::None;
    json::Text _name;
    json::Text _itemDescription;
    ItemStatType _itemStatType = ItemStatType::None;
    ItemEffectType _itemEffectType = ItemEffectType::None;
    json::Text _itemStatValue;
    bool _isAbility = false;
    bool _isFragment = false;
    json::Text StoreID;
    HasDiscount _hasDiscount = HasDiscount::None;

    // Pairs each member with its name in the file. A new asset field needs a member above, an
    // entry here and a copy in FromJson; without the entry its file value is not read.
    static constexpr auto JsonMembers() {
        using F = ItemDataFile;
        return std::tuple{
            json::Field{&F::_farMonsterFlipValue, "_farMonsterFlipValue"},
            json::Field{&F::_offset, "_offset"},
            json::Field{&F::_vfxReference, "_vfxReference"},
            json::Field{&F::_normalIconReference, "_normalIconReference"},
            json::Field{&F::_deactivatedIconReference, "_deactivatedIconReference"},
            json::Field{&F::_sourceBone, "_sourceBone"},
            json::Field{&F::_targetBone, "_targetBone"},
            json::Field{&F::_environmentVFX, "_environmentVFX"},
            json::Field{&F::_name, "_name"},
            json::Field{&F::_itemDescription, "_itemDescription"},
            json::Field{&F::_itemStatType, "_itemStatType"},
            json::Field{&F::_itemEffectType, "_itemEffectType"},
            json::Field{&F::_itemStatValue, "_itemStatValue"},
            json::Field{&F::_isAbility, "_isAbility"},
            json::Field{&F::_isFragment, "_isFragment"},
            json::Field{&F::StoreID, "StoreID"},
            json::Field{&F::_hasDiscount, "_hasDiscount"},
        };
    }
};

// Takes at most the first three values and leaves missing ones at zero: {1, 2} becomes {1, 2, 0},
// {1, 2, 3, 4} becomes {1, 2, 3}, and an empty list gives three zeros.
std::array<float, 3> Three(const std::vector<float>& values) {
    std::array<float, 3> three{};
    for (std::size_t i = 0; i < three.size() && i < values.size(); ++i)
        three[i] = values[i];
    return three;
}

}  // namespace

std::shared_ptr<ItemData> ItemData::FromJson(std::string name, std::string_view text) {
    // Parsed before the asset is created, so a parse error leaves through the exception and no
    // half-filled asset reaches the caller.
    const auto file = json::FromJson<ItemDataFile>(text);
    auto data = std::make_shared<ItemData>();
    data->SetName(std::move(name));
    data->FarMonsterFlipValue = Three(file._farMonsterFlipValue);
    data->Offset = Three(file._offset);
    data->VfxReference = file._vfxReference.Str();
    data->NormalIconReference = file._normalIconReference.Str();
    data->DeactivatedIconReference = file._deactivatedIconReference.Str();
    data->SourceBone = file._sourceBone;
    data->TargetBone = file._targetBone;
    data->EnvironmentVFX = file._environmentVFX;
    data->Name = file._name.Str();
    data->ItemDescription = file._itemDescription.Str();
    data->ItemStatType = file._itemStatType;
    data->ItemEffectType = file._itemEffectType;
    data->ItemStatValue = file._itemStatValue.Str();
    data->_isAbility = file._isAbility;
    data->_isFragment = file._isFragment;
    data->StoreID = file.StoreID.Str();
    data->HasDiscount = file._hasDiscount;
    return data;
}

void ItemData::RegisterDecoder(content::ContentSystem& content) {
    // Makes repeated calls harmless: once a decoder exists for this type, later calls change
    // nothing.
    if (content.HasDecoder(AssetType))
        return;
    content.RegisterDecoder<ItemData>(std::string(AssetType),
                                      [](const content::DecodeContext& context) {
                                          // The catalogue key becomes the asset's name, which is
                                          // separate from the display name read from the file.
                                          return FromJson(context.entry.key, context.bytes);
                                      });
}

}  // namespace gorvane
