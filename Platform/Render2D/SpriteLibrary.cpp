/*
 * Resolves a category and label to a sprite and hands it to a renderer. The asset holds the base
 * table, a library component lays its overrides on top, and a resolver stores its chosen pair and
 * asks the nearest library for the sprite. Changing overrides only edits the map; renderers keep
 * their sprite until RefreshSpriteResolvers or a resolver's own call pushes the new one.
 */
#include "Platform/Render2D/SpriteLibrary.h"

#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane::render2d {

// Adding an existing pair replaces its sprite in place; new labels and categories go at the end,
// so the name lists keep insertion order. Each path returns right after moving its arguments, so
// none is used after a move.
void SpriteLibraryAsset::AddCategoryLabel(std::shared_ptr<engine::Sprite> sprite,
                                          std::string category, std::string label) {
    for (auto& c : _categories) {
        if (c.name != category)
            continue;
        for (auto& entry : c.entries)
            if (entry.label == label) {
                entry.sprite = std::move(sprite);
                return;
            }
        c.entries.push_back({std::move(label), std::move(sprite)});
        return;
    }
    _categories.push_back({std::move(category), {{std::move(label), std::move(sprite)}}});
}

std::vector<std::string> SpriteLibraryAsset::GetCategoryNames() const {
    std::vector<std::string> names;
    names.reserve(_categories.size());
    for (const auto& c : _categories)
        names.push_back(c.name);
    return names;
}

// An unknown category gives an empty list.
std::vector<std::string> SpriteLibraryAsset::GetCategoryLabelNames(
    std::string_view category) const {
    std::vector<std::string> labels;
    for (const auto& c : _categories)
        if (c.name == category)
            for (const auto& entry : c.entries)
                labels.push_back(entry.label);
    return labels;
}

std::shared_ptr<engine::Sprite> SpriteLibraryAsset::GetSprite(std::string_view category,
                                                              std::string_view label) const {
    for (const auto& c : _categories)
        if (c.name == category)
            for (const auto& entry : c.entries)
                if (entry.label == label)
                    return entry.sprite;
    return nullptr;
}

void SpriteLibrary::AddOverride(std::shared_ptr<engine::Sprite> sprite, std::string category,
                                std::string label) {
    // Creates the category on first use and replaces the sprite of a label that is already
    // overridden.
    _overrides[std::move(category)].insert_or_assign(std::move(label), std::move(sprite));
}

void SpriteLibrary::RemoveOverride(std::string_view category) {
    if (auto it = _overrides.find(category); it != _overrides.end())
        _overrides.erase(it);
}

void SpriteLibrary::RemoveOverride(std::string_view category, std::string_view label) {
    if (auto it = _overrides.find(category); it != _overrides.end()) {
        if (auto entry = it->second.find(label); entry != it->second.end())
            it->second.erase(entry);
        // Drops a category once its last label is gone, so no empty ones pile up in the map.
        if (it->second.empty())
            _overrides.erase(it);
    }
}

bool SpriteLibrary::HasOverride(std::string_view category, std::string_view label) const {
    const auto it = _overrides.find(category);
    return it != _overrides.end() && it->second.find(label) != it->second.end();
}

std::size_t SpriteLibrary::overrideCount() const {
    std::size_t count = 0;
    for (const auto& [category, labels] : _overrides)
        count += labels.size();
    return count;
}

// An override wins as soon as its entry exists, even if it holds a null sprite; the asset is asked
// only when there is no entry. Without an asset the result is null.
std::shared_ptr<engine::Sprite> SpriteLibrary::GetSprite(std::string_view category,
                                                         std::string_view label) const {
    if (const auto it = _overrides.find(category); it != _overrides.end())
        if (const auto entry = it->second.find(label); entry != it->second.end())
            return entry->second;
    return spriteLibraryAsset ? spriteLibraryAsset->GetSprite(category, label) : nullptr;
}

// Goes through the resolvers at and below this object. Each looks up its own library, so one with
// a nearer library takes its sprite from there.
void SpriteLibrary::RefreshSpriteResolvers() {
    if (engine::GameObject* object = gameObject())
        for (const auto& resolver : object->GetComponentsInChildren<SpriteResolver>(true))
            resolver->ResolveSpriteToSpriteRenderer();
}

void SpriteResolver::SetCategoryAndLabel(std::string category, std::string label) {
    _category = std::move(category);
    _label = std::move(label);
    // Resolves at once, so the renderer follows the new pair without a separate refresh.
    ResolveSpriteToSpriteRenderer();
}

bool SpriteResolver::ResolveSpriteToSpriteRenderer() {
    engine::GameObject* object = gameObject();
    if (!object)
        return false;
    // The library may sit higher in the hierarchy, but the renderer must be on the resolver's own
    // object.
    auto library = object->GetComponentInParent<SpriteLibrary>();
    auto renderer = object->GetComponent<SpriteRenderer>();
    if (!library || !renderer)
        return false;
    // An unknown pair sets a null sprite and still returns true: the result says that a library
    // and a renderer were found, not that a sprite was.
    renderer->SetSprite(library->GetSprite(_category, _label));
    return true;
}

}  // namespace gorvane::render2d
