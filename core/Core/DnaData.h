/*
 * Holds designer-set values for one attribute and hands them out unchanged through read-only
 * accessors, with no checks or calculation.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"

namespace gorvane {

struct DnaEffectData {
    std::string DnaEffect;
    std::string DnaEffectValue;
    float DnaEffectMultiply = 0;
    std::shared_ptr<engine::Sprite> DnaEffectSprite;
};

// Designer description of one DNA attribute.
class DnaData : public engine::DataAsset {
public:
    std::string _dnaName;
    std::string _dnaDescription;
    std::string _dnaEffect;
    std::string _dnaEffectValue;
    float _dnaBaseValue = 0;
    std::string _valueFormat;
    // Starts at 0 rather than 1, so an asset that leaves it unset turns a plain product into zero.
    float _dnaEffectMultiply = 0;
    std::shared_ptr<engine::Sprite> _dnaEffectSprite;
    // Independent of the single effect fields above: filling one does not fill the other.
    std::vector<DnaEffectData> _dnaEffectDatas;

    const std::string& DnaName() const { return _dnaName; }
    const std::string& DnaDescription() const { return _dnaDescription; }
    const std::string& DnaEffect() const { return _dnaEffect; }
    const std::string& DnaEffectValue() const { return _dnaEffectValue; }
    const std::string& ValueFormat() const { return _valueFormat; }
    float DnaEffectMultiply() const { return _dnaEffectMultiply; }
    float DnaBaseValue() const { return _dnaBaseValue; }
    // Returns a reference to the asset's own pointer; copy it to keep the sprite beyond the
    // asset's lifetime.
    const std::shared_ptr<engine::Sprite>& DnaEffectSprite() const { return _dnaEffectSprite; }
    const std::vector<DnaEffectData>& DnaEffectDatas() const { return _dnaEffectDatas; }
};

}  // namespace gorvane
