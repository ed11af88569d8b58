#pragma once
// Building blocks of the monster screens' scene builders: the genesis and tier icon rows (each
// cell names its genesis or tier in a label) and the top-bar navigation button.
#include <memory>
#include <string>

#include "Backend/Types/Genesis.h"
#include "Backend/Types/Tier.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/UI/Layout.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane::scene_parts {

// A label and an image that the pointer passes through.
inline std::shared_ptr<ui::Label> AddText(engine::GameObject& parent, std::string name,
                                          std::string text = {}) {
    auto label = AddLabel(parent, std::move(name), std::move(text));
    label->SetRaycastTarget(false);
    return label;
}
inline std::shared_ptr<ui::Image> AddPicture(engine::GameObject& parent, std::string name) {
    auto image = Child(parent, std::move(name))->GetComponent<ui::Image>();
    image->SetRaycastTarget(false);
    return image;
}

inline std::shared_ptr<GenesisIconShowUI> AddGenesisRow(engine::GameObject& parent,
                                                        std::string name) {
    auto row = engine::GameObject::Create(std::move(name), &parent);
    row->AddComponent<ui::HorizontalLayoutGroup>();
    auto show = row->AddComponent<GenesisIconShowUI>();
    const std::pair<Genesis, const char*> cells[] = {
        {Genesis::Fire, "Fire"},   {Genesis::Water, "Water"}, {Genesis::Toxic, "Toxic"},
        {Genesis::Earth, "Earth"}, {Genesis::Ice, "Ice"},     {Genesis::DarkMatter, "DarkMatter"}};
    for (const auto& [genesis, cellName] : cells) {
        auto cell = Child(*row, cellName);
        AddText(*cell, "Name", cellName);
        auto icon = cell->AddComponent<GenesisIcon>();
        icon->SetGenesisType(genesis);
        cell->SetActive(false);
        show->_genesisIcons.push_back(icon);
    }
    return show;
}

inline std::shared_ptr<MonsterTierIconShowUI> AddTierRow(engine::GameObject& parent,
                                                         std::string name) {
    auto row = engine::GameObject::Create(std::move(name), &parent);
    auto show = row->AddComponent<MonsterTierIconShowUI>();
    const std::pair<Tier, const char*> cells[] = {
        {Tier::F2P, "F2P"},   {Tier::Common, "Common"},       {Tier::Rare, "Rare"},
        {Tier::Epic, "Epic"}, {Tier::Legendary, "Legendary"}, {Tier::Unique, "Unique"}};
    for (const auto& [tier, cellName] : cells) {
        auto cell = Child(*row, cellName);
        AddText(*cell, "Name", cellName);
        auto icon = cell->AddComponent<MonsterTierIcon>();
        icon->MonsterTier = tier;
        cell->SetActive(false);
        show->_monsterTierIcons.push_back(icon);
    }
    return show;
}

// A top-bar button that opens `target`.
inline std::shared_ptr<BackToHomeButton> AddBackToHomeButton(engine::GameObject& parent,
                                                             std::string name, std::string caption,
                                                             std::shared_ptr<ScreenData> target) {
    auto button = AddButton(parent, std::move(name), std::move(caption));
    auto back = button->gameObject()->AddComponent<BackToHomeButton>();
    back->_sceneToBack = std::move(target);
    return back;
}

// The top bar "TopBar" with the screen's "BackButton" and "HomeButton", both opening `home`.
template <class S>
void AddBackAndHomeButtons(S& screen, engine::GameObject& root, std::shared_ptr<ScreenData> home) {
    auto topBar = engine::GameObject::Create("TopBar", &root);
    screen._backToHomeButton = AddBackToHomeButton(*topBar, "BackButton", "Back", home);
    screen._homeButton = AddBackToHomeButton(*topBar, "HomeButton", "Home", home);
}

// The one monster a monster screen shows: its spawn settings and one near and one far spawn
// point ("NearSpawnPoints/Point0", "FarSpawnPoints/Point0") at x = `nearX` and `farX`.
template <class S>
void AddMonsterSpawnPoints(S& screen, engine::GameObject& root, float nearX, float farX) {
    screen._spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    for (const bool near : {true, false}) {
        auto points = engine::GameObject::Create(near ? "NearSpawnPoints" : "FarSpawnPoints", &root)
                          ->template AddComponent<SpawnPoints>();
        auto point = engine::GameObject::Create("Point0", points->gameObject());
        point->transform().localPosition = {near ? nearX : farX, -1.0f, 0};
        points->Points = {point};
        (near ? screen._nearSpawnPoints : screen._farSpawnPoints).push_back(points);
    }
}

// The camera that renders the screen's monster ("<name>", with its camera) into the raw image
// "<name>/View".
inline std::shared_ptr<CameraDeaphRendering> AddMonsterCamera(engine::GameObject& parent,
                                                              std::string name) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    auto camera = object->AddComponent<CameraDeaphRendering>();
    auto view = engine::GameObject::Create("View", object.get());
    camera->_rawImageRender = view->AddComponent<ui::RawImage>();
    camera->_rawImageRender->SetRaycastTarget(false);
    return camera;
}

}  // namespace gorvane::scene_parts
