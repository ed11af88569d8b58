/*
 * Turns an avatar id into its icon in two loads: first the JSON record stored under the id, then
 * the sprite that the record points to. Both public methods get the record from LoadRecordAsync
 * and start the sprite load only if it is not null. They differ in the sprite's lifetime: one ties
 * the handle's release to the image's object, the other returns the sprite without releasing the
 * handle.
 */
#include "UI/Home/AvatarLoader.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "Platform/Content/ContentAssets.h"
#include "Platform/Content/ContentErrors.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

std::shared_ptr<content::ContentSystem> Content() {
    auto content = content::ContentSystem::Current();
    if (!content)
        throw content::ContentException("No remote content system is installed");
    return content;
}

// The record read from its document; none when it has no icon key.
std::shared_ptr<AvatarData> ReadRecord(const std::string& key, const nlohmann::json& document) {
    const auto icon = document.is_object() ? document.find("_iconSprite") : document.end();
    // get<std::string>() throws on a value that is not a string, so the type is tested first:
    // {"_iconSprite": 5} gives null, which LoadRecordAsync logs as a failed load.
    if (!document.is_object() || icon == document.end() || !icon->is_string())
        return nullptr;
    auto data = std::make_shared<AvatarData>();
    data->SetName(key);
    data->_iconSprite = content::AssetReference(icon->get<std::string>());
    return data;
}

// The avatar record of `sourceId`, or null after the error line when the id is empty or the
// record does not load. The handle is released before this returns.
tasks::Task<std::shared_ptr<AvatarData>> LoadRecordAsync(std::string sourceId) {
    if (sourceId.empty()) {
        log::Error("AvatarLoader: sourceId is null or empty");
        co_return nullptr;
    }
    // This stands outside the try block, so a missing content system fails the task instead of
    // giving null.
    std::shared_ptr<content::ContentSystem> content = Content();
    content::Handle<content::JsonAsset> handle =
        content->LoadAssetAsync<content::JsonAsset>(sourceId);
    std::shared_ptr<AvatarData> copy;
    try {
        tasks::Task<std::shared_ptr<content::JsonAsset>> loading = handle.Task();
        std::shared_ptr<content::JsonAsset> record = co_await loading;
        if (record && handle.Status() == content::AsyncOperationStatus::Succeeded)
            copy = ReadRecord(sourceId, record->json());
    } catch (const std::exception&) {
        copy = nullptr;
    }
    // Both the normal and the failed path come through here. The handle can go because ReadRecord
    // has built a separate AvatarData.
    handle.Release();
    if (!copy)
        log::Error("Failed to load asset '" + sourceId + "'");
    co_return copy;
}

}  // namespace

tasks::Task<void> AvatarLoader::SetAvatarDataAsync(std::shared_ptr<ui::Image> targetImage,
                                                   std::string sourceId) {
    tasks::Task<std::shared_ptr<AvatarData>> reading = LoadRecordAsync(sourceId);
    std::shared_ptr<AvatarData> record = co_await reading;
    if (!record || !targetImage)
        co_return;
    std::shared_ptr<content::ContentSystem> content = Content();
    content::Handle<engine::Sprite> sprite =
        content->LoadAssetAsync<engine::Sprite>(record->IconSpriteRef());
    // Tied before the wait, so the release is already arranged if the load fails or the object is
    // destroyed meanwhile.
    if (targetImage->gameObject())
        sprite.ReleaseWith(*targetImage->gameObject());
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = sprite.Task();
    std::shared_ptr<engine::Sprite> icon = co_await loading;
    // The shared pointer keeps the C++ object in memory, but the image may have been destroyed in
    // the engine during the wait.
    if (!targetImage->IsDestroyed())
        targetImage->SetSprite(std::move(icon));
}

tasks::Task<std::shared_ptr<engine::Sprite>> AvatarLoader::LoadAvatarDataAsync(
    std::string sourceId) {
    tasks::Task<std::shared_ptr<AvatarData>> reading = LoadRecordAsync(sourceId);
    std::shared_ptr<AvatarData> record = co_await reading;
    if (!record)
        co_return nullptr;
    std::shared_ptr<content::ContentSystem> content = Content();
    content::Handle<engine::Sprite> sprite =
        content->LoadAssetAsync<engine::Sprite>(record->IconSpriteRef());
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = sprite.Task();
    co_return co_await loading;
}

}  // namespace gorvane
