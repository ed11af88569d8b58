#pragma once
// Sprite libraries: an asset of categories whose labels name sprites, a component on an object
// that uses an asset and may override single entries, and resolvers on the object's parts that
// show the sprite of their category and label.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::render2d {

class SpriteLibraryAsset : public engine::Object {
public:
    struct Entry {
        std::string label;
        std::shared_ptr<engine::Sprite> sprite;
    };
    struct Category {
        std::string name;
        std::vector<Entry> entries;
    };

    // Adds (or replaces) one entry; a new category goes after the others.
    void AddCategoryLabel(std::shared_ptr<engine::Sprite> sprite, std::string category,
                          std::string label);
    // Category names in the asset's order.
    std::vector<std::string> GetCategoryNames() const;
    std::vector<std::string> GetCategoryLabelNames(std::string_view category) const;
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view category,
                                              std::string_view label) const;
    const std::vector<Category>& categories() const { return _categories; }

private:
    std::vector<Category> _categories;
};

class SpriteResolver;

class SpriteLibrary : public engine::Component {
public:
    std::shared_ptr<SpriteLibraryAsset> spriteLibraryAsset;

    // An override takes the place of the asset's entry (or adds one) on this object only.
    void AddOverride(std::shared_ptr<engine::Sprite> sprite, std::string category,
                     std::string label);
    // Removes every override of the category.
    void RemoveOverride(std::string_view category);
    void RemoveOverride(std::string_view category, std::string_view label);
    bool HasOverride(std::string_view category, std::string_view label) const;
    std::size_t overrideCount() const;

    // The override of the entry, else the asset's sprite, else null.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view category,
                                              std::string_view label) const;

    // Makes every resolver of this object and its children show its current entry.
    void RefreshSpriteResolvers();

private:
    // category -> label -> sprite (a null sprite is an override without a sprite)
    std::map<std::string, std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>,
             std::less<>>
        _overrides;
};

// Shows the sprite of (category, label) of the nearest sprite library up the hierarchy on the
// sprite renderer of its object.
class SpriteResolver : public engine::Component {
public:
    const std::string& GetCategory() const { return _category; }
    const std::string& GetLabel() const { return _label; }
    void SetCategoryAndLabel(std::string category, std::string label);
    // Looks the entry up and sets it on the renderer; false when there is no library or
    // renderer.
    bool ResolveSpriteToSpriteRenderer();

protected:
    void Start() override { ResolveSpriteToSpriteRenderer(); }

private:
    std::string _category;
    std::string _label;
};

}  // namespace gorvane::render2d
