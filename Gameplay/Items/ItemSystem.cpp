/*
 * Serves item data by turning an item id into a content key and passing it to a caching loader.
 * Provide creates the service and initializes it, which sets up the decoder and the loader before
 * requests arrive; the end of the login scope disposes the loader.
 */
#include "Gameplay/Items/ItemSystem.h"

#include <cctype>
#include <stdexcept>

#include "Backend/Services/ServiceScopes.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

namespace {

// Item assets are JSON files of type "ItemData" in the content catalogue.
void EnsureDecoder() {
    // Without a current content system nothing is registered, and the request methods do not try
    // again.
    if (auto content = content::ContentSystem::Current())
        ItemData::RegisterDecoder(*content);
}

}  // namespace

std::shared_ptr<ItemSystem> ItemSystem::Provide() {
    auto system = std::make_shared<ItemSystem>();
    system->Initialize();
    return system;
}

void ItemSystem::Initialize() {
    EndWith<LoginScope>();
    ClaimSlot<IItemService>();
    EnsureDecoder();
    Loader = gorvane::Loader<ItemData>::Create();
}

void ItemSystem::OnScopeEnd() {
    if (Loader)
        Loader->Dispose();
}

std::string ItemSystem::FirstCharToUpper(const std::string& input) {
    if (input.empty())
        throw std::invalid_argument("input cannot be empty");
    std::string result = input;
    result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

// Spaces go before the suffix search, so "fire ball_ Skill" becomes "Fireball_Skill" and then
// "Fireball".
std::string ItemSystem::KeyOf(const std::string& id) {
    std::string key = FirstCharToUpper(id);
    std::erase(key, ' ');
    static constexpr std::string_view kSkill = "_Skill";
    for (auto at = key.find(kSkill); at != std::string::npos; at = key.find(kSkill, at))
        key.erase(at, kSkill.size());
    return key;
}

tasks::Task<std::shared_ptr<ItemData>> ItemSystem::GetItemDataAsync(std::string id) {
    // Answered here because KeyOf throws for an empty id.
    if (id.empty())
        return tasks::FromResult(std::shared_ptr<ItemData>());
    return GetItemDataByExactlyIdAsync(KeyOf(id));
}

tasks::Task<std::shared_ptr<ItemData>> ItemSystem::GetItemDataByExactlyIdAsync(std::string id) {
    if (!Loader)
        throw std::logic_error("The item service has ended");
    return Loader->GetObjectAsync(std::move(id));
}

}  // namespace gorvane
