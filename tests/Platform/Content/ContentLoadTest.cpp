/*
 * Tests the content system against a small temporary folder with a catalogue, and finally against
 * the real sample content. A load looks its key up in the catalogue, reads and verifies the listed
 * file at a frame start, decodes it and hands it out through a counted handle. Loads of one key
 * share one asset, which is unloaded when its last handle is released. Tests start a load, run
 * frames until it is done, and then check status, counts and messages. The catalogue is read at
 * the first initialisation, so entries added by a test must be written before its first load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "Gameplay/Abilities/SkillAbilityGenesisIconData.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Content/AssetPreloader.h"
#include "Platform/Content/ContentAssets.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render2D/Animator.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane::content {
namespace {

using testing::AtlasJson;

class ContentLoadTest : public testing::ContentTest {
protected:
    // The catalogue is written after the files and templates are added, since it has to list them.
    // Creating the content system reads nothing yet, so a test may still add entries and call
    // WriteCatalog again before its first load.
    ContentLoadTest() {
        folder.Add("Readme", "TextAsset", {"docs"}, "texts/readme.txt", "hello");
        folder.Add("Settings", "Json", {"docs"}, "data/settings.json", R"({"a": [1, 2]})");
        folder.Add("AT_Eyes_01", "SpriteAtlas", {"default", "MonsterSpriteAtlases"},
                   "atlases/eyes.json", AtlasJson({"Pupil01", "Sclera01"}));
        folder.Add("AT_Spikes_01", "SpriteAtlas", {"default", "MonsterSpriteAtlases"},
                   "atlases/spikes.json", AtlasJson({"Spikes01"}));
        folder.Add("MonColorMat", "Material", {"default", "MonsterMaterials"}, "materials/mon.json",
                   R"({"shader": "MonsterColor", "floats": {"_Divider": 2},
                       "colors": {"_Tint": [1, 0, 0]},
                       "textures": {"Texture2D": {"name": "g", "width": 8, "height": 8}}})");
        folder.Add("IC_Fire", "Sprite", {"icons"}, "icons/fire.json",
                   R"({"texture": {"name": "fire", "width": 32, "height": 32},
                       "rect": [0, 0, 32, 16], "pivot": [0.5, 0]})");
        folder.AddPrefab("MonsterTemplate", {"Monster"});
        // Listed in the catalogue but never registered by any test here, so that instantiating it
        // reaches the error for a template without code.
        folder.AddPrefab("Unregistered", {"Monster"});
        folder.WriteCatalog();
        content = Make(false);
    }

    template <class T>
    std::shared_ptr<T> Load(const std::string& key) {
        // Returns only the asset and keeps no handle for the caller. A test that checks reference
        // counts or releases has to make its own handle.
        auto handle = content->LoadAssetAsync<T>(key);
        return Await(handle.Task());
    }
};

TEST_F(ContentLoadTest, DecodesEveryBuiltInTypeFromTheFolder) {
    auto handle = content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01");
    EXPECT_FALSE(handle.IsDone());  // files are read at a frame start
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    auto atlas = Await(handle.Task());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->name(), "AT_Eyes_01");
    EXPECT_EQ(atlas->spriteCount(), 2);
    ASSERT_TRUE(atlas->GetSprite("Sclera01"));
    // Sclera01 is the second name given to AtlasJson, so its rect begins 16 pixels to the right,
    // after the first sprite.
    EXPECT_EQ(atlas->GetSprite("Sclera01")->rect(), (engine::Rect{16, 0, 16, 16}));
    EXPECT_EQ(atlas->GetSprite("Sclera01")->texture(), atlas->texture());
    EXPECT_FALSE(atlas->GetSprite("Nope"));

    EXPECT_EQ(Load<TextAsset>("Readme")->text(), "hello");
    EXPECT_EQ(Load<JsonAsset>("Settings")->json()["a"][1], 2);
    auto material = Load<Material>("MonColorMat");
    EXPECT_EQ(material->shaderName(), "MonsterColor");
    EXPECT_EQ(material->GetFloat("_Divider"), 2.0f);
    // The description gives _Tint three numbers only, so the alpha of 1 is the default for a
    // colour without a fourth.
    EXPECT_EQ(material->GetColor("_Tint"), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(material->GetTexture("Texture2D")->width(), 8);
    // A clone must hold its own values. If it shared them, setting 4 on the copy would change the
    // material that other users of the key see.
    auto copy = material->Clone();
    copy->SetFloat("_Divider", 4);
    EXPECT_EQ(material->GetFloat("_Divider"), 2.0f);
    auto sprite = Load<engine::Sprite>("IC_Fire");
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 32, 16}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0}));
    // Any engine object type that the asset is works as the requested type.
    EXPECT_TRUE(Load<engine::Object>("Readme"));
}

TEST_F(ContentLoadTest, KeysThatTheCatalogueDoesNotListAreNeverFiles) {
    // A file right beside the content folder, where "../outside.txt" would lead.
    std::ofstream(base / "outside.txt") << "secret";
    struct Case {
        std::string key;
        std::string why;
    };
    for (const Case& c : {Case{"Nope", "unknown"}, Case{"../outside.txt", "path"},
                          Case{"texts/readme.txt", "a file, not a key"},
                          Case{"docs", "a label, not a key"}, Case{"", "empty"},
                          Case{"MonsterTemplate", "a template"}, Case{"Readme", "another type"}}) {
        SCOPED_TRACE(c.why);
        // Remembered so that the check below can show that a refused key caused no decoding at
        // all.
        const auto decodes = content->DecodeCount();
        // The two calls differ only in how they report a key that can't be used: the Try form
        // succeeds with a null asset, the plain form fails with InvalidKeyException.
        auto tried = content->TryLoadAssetAsync<SpriteAtlas>(c.key);
        EXPECT_EQ(Await(tried.Task()), nullptr);
        EXPECT_EQ(tried.Status(), AsyncOperationStatus::Succeeded);

        auto loaded = content->LoadAssetAsync<SpriteAtlas>(c.key);
        RunUntil([&] { return loaded.IsDone(); });
        EXPECT_EQ(loaded.Status(), AsyncOperationStatus::Failed);
        EXPECT_EQ(loaded.Result(), nullptr);
        EXPECT_THROW(std::rethrow_exception(loaded.OperationException()), InvalidKeyException);
        EXPECT_THROW(loaded.Task().Result(), InvalidKeyException);
        // Readme is a real key that is merely asked for as the wrong type, so its file may be
        // decoded before the mismatch shows. The decode count is therefore not checked for it.
        if (c.key != "Readme") {
            EXPECT_EQ(content->DecodeCount(), decodes);
        }
    }
    EXPECT_EQ(content->ReferenceCount("Readme"), 0);  // the mistyped load holds nothing
    EXPECT_FALSE(content->IsLoaded("../outside.txt"));
}

TEST_F(ContentLoadTest, UnsafeOrMalformedCatalogueEntriesAreDropped) {
    std::ofstream(base / "outside.txt") << "secret";
    // Both links have harmless names inside the folder but lead out of it, one as a file and one
    // as a directory. A check of the path text alone would accept them.
    std::filesystem::create_symlink(base / "outside.txt", folder.root() / "link.txt");
    std::filesystem::create_directory_symlink(base, folder.root() / "up");
    const std::string secret = "secret";
    const std::string hash = Sha256Hex(secret);
    // Size and hash are those of the outside file, so an entry that points to it is correct in
    // everything but its path, and only the path check can reject it.
    auto entry = [&](std::string key, std::string file) {
        return nlohmann::json{{"key", key},
                              {"type", "TextAsset"},
                              {"file", file},
                              {"size", secret.size()},
                              {"hash", hash}};
    };
    folder.AddRaw(entry("Dots", "../outside.txt"));
    folder.AddRaw(entry("Absolute", (base / "outside.txt").string()));
    folder.AddRaw(entry("Inner", "texts/../../outside.txt"));
    folder.AddRaw(entry("Link", "link.txt"));
    folder.AddRaw(entry("Up", "up/outside.txt"));
    folder.AddRaw(entry("Backslash", "..\\outside.txt"));
    folder.AddRaw(entry("Readme", "texts/readme.txt"));  // a repeated key
    // The size of 5 matches "hello", which leaves the hash as the only thing wrong with this
    // entry.
    folder.AddRaw({{"key", "BadHash"},
                   {"type", "TextAsset"},
                   {"file", "texts/readme.txt"},
                   {"size", 5},
                   {"hash", "xyz"}});
    folder.AddRaw(
        {{"key", "NoSize"}, {"type", "TextAsset"}, {"file", "texts/readme.txt"}, {"hash", hash}});
    // A template comes from registered code, so an entry of type Prefab that also names a file is
    // refused.
    folder.AddRaw({{"key", "PrefabWithFile"}, {"type", "Prefab"}, {"file", "texts/readme.txt"}});
    folder.AddRaw(nlohmann::json::array());
    // Sizes that would overflow a download total.
    auto sized = [&](std::string key, nlohmann::json size) {
        auto e = entry(std::move(key), "texts/readme.txt");
        e["size"] = std::move(size);
        return e;
    };
    folder.AddRaw(sized("Huge", INT64_MAX));
    // 2^63 is one more than a signed 64-bit integer can hold and could turn negative if it were
    // read as one.
    folder.AddRaw(sized("PastSigned", std::uint64_t{1} << 63));
    folder.AddRaw(sized("JustTooLarge", kMaxFileSize + 1));
    folder.WriteCatalog();

    Await(content->InitializeAsync());
    // The 14 are six bad paths, the repeated Readme, BadHash, NoSize, PrefabWithFile, the entry
    // that is an array and three sizes. The loop below has only twelve keys because the array has
    // no key and Readme still resolves to its first listing.
    EXPECT_EQ(content->catalog()->rejectedCount(), 14u);
    for (const char* key : {"Dots", "Absolute", "Inner", "Link", "Up", "Backslash", "BadHash",
                            "NoSize", "PrefabWithFile", "Huge", "PastSigned", "JustTooLarge"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(content->catalog()->Find(key), nullptr);
        EXPECT_EQ(Await(content->TryLoadAssetAsync<TextAsset>(key).Task()), nullptr);
    }
    EXPECT_EQ(Load<TextAsset>("Readme")->text(), "hello");  // the first listing stays
    EXPECT_TRUE(logs.Contains(log::Level::Error, "resolves outside the content folder"));
}

TEST_F(ContentLoadTest, AnUnusableFolderCatalogueFailsInitialisationAndALaterCallTriesAgain) {
    const auto catalog = folder.root() / "catalog.json";
    // Read before any damage is done, so that each case can put the intact catalogue back.
    const std::string good = device::ReadWholeFile(catalog).value_or("");
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(catalog); }},
        {"truncated", [&] { std::ofstream(catalog) << good.substr(0, good.size() / 2); }},
        {"empty", [&] { std::ofstream(catalog) << ""; }},
        {"unknown format",
         [&] { std::ofstream(catalog) << R"({"formatVersion": 2, "assets": []})"; }},
        {"a folder",
         [&] {
             std::filesystem::remove(catalog);
             std::filesystem::create_directory(catalog);
         }},
        {"a FIFO",
         [&] {
             std::filesystem::remove(catalog);
             // Opening a FIFO for reading normally blocks until a writer appears, so a loader that
             // simply opened it would hang here instead of failing. ASSERT_EQ can be used because
             // the lambda returns void.
             ASSERT_EQ(::mkfifo(catalog.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The system from the previous case ended up initialised and would not read the catalogue
        // again, so each case needs a new one.
        content = Make(false);
        c.damage();
        // The second attempt shows that a failed initialisation can be started again and reports
        // the same kind of error, instead of hanging or passing as done.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto init = content->InitializeAsync();
            ASSERT_TRUE(RunUntil([&] { return init.IsCompleted(); }));
            EXPECT_THROW(init.Result(), ContentCatalogException);
            EXPECT_FALSE(content->IsInitialized());
        }
        // A load initialises the system by itself when needed, so the broken catalogue surfaces
        // here as a failed load.
        auto load = content->LoadAssetAsync<TextAsset>("Readme");
        RunUntil([&] { return load.IsDone(); });
        EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
        // Clears whatever the case left behind: nothing, a file, a folder or a FIFO. Writing
        // straight to the FIFO would block for lack of a reader. The load that follows uses the
        // same content object, which must recover without being created again.
        std::filesystem::remove_all(catalog);
        std::ofstream(catalog) << good;
        EXPECT_EQ(Load<TextAsset>("Readme")->text(), "hello");
    }
    // A location that does not exist fails the same way.
    content::ContentSettings settings;
    settings.location = (base / "nonexistent").string();
    settings.cacheFolder = base / "cache";
    content = ContentSystem::Create(std::move(settings));
    auto init = content->InitializeAsync();
    ASSERT_TRUE(RunUntil([&] { return init.IsCompleted(); }));
    EXPECT_THROW(init.Result(), ContentCatalogException);
}

TEST_F(ContentLoadTest, MissingOrCorruptFilesFailThatLoadClearly) {
    folder.Add("Gone", "TextAsset", {}, "texts/gone.txt", "soon gone");
    const std::string claimed = "the real thing";
    // The catalogue describes the claimed text while the file holds the other one. Both are 14
    // characters long, so the size agrees and only the hash can reveal the difference.
    folder.Add("Tampered", "TextAsset", {}, "texts/tampered.txt", "something else", &claimed);
    // The listed hash fits these bytes, so the file passes verification and fails only in the
    // decoder, where the texture is a number instead of an object.
    folder.Add("Broken", "SpriteAtlas", {}, "atlases/broken.json", "{\"texture\": 5}");
    folder.WriteCatalog();
    // Removed after the catalogue was written, so the key is still listed while its file is gone.
    std::filesystem::remove(folder.root() / "texts/gone.txt");
    struct Case {
        std::string key;
        std::string message;
    };
    for (const Case& c : {Case{"Gone", "is missing"}, Case{"Tampered", "is corrupt"},
                          Case{"Broken", "Cannot decode 'Broken'"}}) {
        SCOPED_TRACE(c.key);
        // The Try form forgives only keys that can't be used. A listed asset whose file is
        // missing, corrupt or undecodable fails in both forms.
        for (bool tryLoad : {false, true}) {
            auto handle = tryLoad ? content->TryLoadAssetAsync<engine::Object>(c.key)
                                  : content->LoadAssetAsync<engine::Object>(c.key);
            RunUntil([&] { return handle.IsDone(); });
            EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed);
            try {
                std::rethrow_exception(handle.OperationException());
            } catch (const ContentException& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
            }
        }
        EXPECT_FALSE(content->IsLoaded(c.key));
    }
    // The failure is not kept: once the file is right, the key loads.
    std::ofstream(folder.root() / "texts/tampered.txt") << claimed;
    EXPECT_EQ(Load<TextAsset>("Tampered")->text(), claimed);
}

TEST_F(ContentLoadTest, LoadsOfOneKeyShareOneAssetUntilEveryHandleIsReleased) {
    auto first = content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01");
    auto second = content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01");
    Await(first.Task());
    // Awaiting the first handle is enough, because the second joined the same load. One decode
    // serves both, yet each holds its own reference.
    ASSERT_TRUE(second.IsDone());
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(content->DecodeCount(), 1u);
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 2);

    auto third = content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01");
    EXPECT_TRUE(third.IsDone());  // already loaded: no wait
    EXPECT_EQ(third.Result(), first.Result());
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 3);

    first.Release();
    first.Release();  // a second release does nothing
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.Result(), nullptr);
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 2);
    // Releasing by asset releases one of its handles each time.
    const auto asset = second.Result();
    // The local shared pointer keeps the atlas alive after the content system drops it, so its
    // address stays valid for the last ReleaseAsset call, which finds no handle and returns false.
    EXPECT_TRUE(content->ReleaseAsset(asset.get()));
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 1);
    EXPECT_TRUE(content->ReleaseAsset(asset.get()));
    EXPECT_FALSE(second.IsValid());
    EXPECT_FALSE(third.IsValid());
    // This handle was already invalidated by ReleaseAsset, so releasing it must not lower the
    // count a second time.
    third.Release();
    EXPECT_FALSE(content->ReleaseAsset(asset.get()));
    EXPECT_FALSE(content->IsLoaded("AT_Eyes_01"));

    // Loaded again from its file after the last release.
    Await(content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01").Task());
    EXPECT_EQ(content->DecodeCount(), 2u);
}

TEST_F(ContentLoadTest, HandlesBoundToAnObjectAreReleasedWithIt) {
    auto owner = engine::GameObject::Create("Icon");
    auto bound = content->LoadAssetAsync<engine::Sprite>("IC_Fire");
    bound.ReleaseWith(*owner);  // before it completes
    auto kept = content->LoadAssetAsync<SpriteAtlas>("AT_Spikes_01");
    Await(kept.Task());
    Await(bound.Task());
    EXPECT_EQ(content->ReferenceCount("IC_Fire"), 1);
    engine::GameObject::Destroy(owner);
    EXPECT_EQ(content->ReferenceCount("IC_Fire"), 0);
    EXPECT_FALSE(bound.IsValid());
    EXPECT_EQ(content->ReferenceCount("AT_Spikes_01"), 1);

    // Bound to an object that is already gone: released at once.
    auto late = content->LoadAssetAsync<SpriteAtlas>("AT_Spikes_01");
    Await(late.Task());
    late.ReleaseWith(*owner);
    // Only the reference of "kept" remains; the late one was given back inside ReleaseWith.
    EXPECT_EQ(content->ReferenceCount("AT_Spikes_01"), 1);

    // A handle released while its load runs holds nothing when the load ends.
    auto early = content->LoadAssetAsync<TextAsset>("Readme");
    early.Release();
    RunUntil([&] { return early.IsDone(); });
    // Releasing early turns the task into a cancelled one, so whoever waits on it is not left
    // waiting.
    EXPECT_TRUE(early.Task().IsCanceled());
    EXPECT_FALSE(content->IsLoaded("Readme"));
}

TEST_F(ContentLoadTest, InstancesOfRegisteredTemplates) {
    // The component serves as proof that the registered build function ran on the new instance.
    struct Marker : engine::Component {};
    content->RegisterPrefab(
        "MonsterTemplate",
        engine::Prefab{"Monster", [](engine::GameObject& root) { root.AddComponent<Marker>(); }});
    auto parent = engine::GameObject::Create("Spawn");
    auto handle =
        content->InstantiateAsync(AssetReference("MonsterTemplate"), {1, 2, 0}, parent.get());
    auto instance = Await(handle.Task());
    ASSERT_TRUE(instance);
    EXPECT_TRUE(instance->GetComponent<Marker>());
    EXPECT_EQ(instance->parent(), parent.get());
    EXPECT_EQ(instance->transform().position(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(content->InstanceCount(), 1u);

    EXPECT_TRUE(content->ReleaseInstance(instance.get()));
    EXPECT_TRUE(instance->IsDestroyed());
    EXPECT_EQ(content->InstanceCount(), 0u);
    // The parent was created directly and not through InstantiateAsync, so it is not the content
    // system's to release.
    EXPECT_FALSE(content->ReleaseInstance(parent.get()));

    // An instance destroyed some other way lets go of its handle.
    auto other = Await(content->InstantiateAsync("MonsterTemplate").Task());
    EXPECT_EQ(content->InstanceCount(), 1u);
    engine::GameObject::Destroy(other);
    // Destroying the object directly has to reach the bookkeeping too, or the count would stay at
    // one for an object that no longer exists.
    EXPECT_EQ(content->InstanceCount(), 0u);

    struct Case {
        std::string key;
        std::string message;
    };
    // A key of another type and an unlisted key give the same message. A template that is listed
    // but has no code gets its own, which points to the missing registration.
    for (const Case& c : {Case{"Readme", "No template"}, Case{"Nope", "No template"},
                          Case{"Unregistered", "no code registered it"}}) {
        auto failed = content->InstantiateAsync(c.key);
        RunUntil([&] { return failed.IsDone(); });
        EXPECT_EQ(failed.Status(), AsyncOperationStatus::Failed) << c.key;
        try {
            std::rethrow_exception(failed.OperationException());
        } catch (const ContentException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ContentLoadTest, LocationQueries) {
    // Locate answers at once from the catalogue already in memory and so finds nothing yet.
    // LoadResourceLocationsAsync initialises first, and after it the direct calls below work.
    EXPECT_TRUE(content->Locate("AT_Eyes_01").empty());  // not initialised yet
    const auto eyes = Await(content->LoadResourceLocationsAsync("AT_Eyes_01"));
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_EQ(eyes[0].type, "SpriteAtlas");
    // Labels are accepted as well as keys: two atlases carry this label, while the next line looks
    // up a single key.
    EXPECT_EQ(content->Locate("MonsterSpriteAtlases").size(), 2u);
    EXPECT_EQ(content->Locate("MonsterTemplate")[0].type, "Prefab");
    EXPECT_TRUE(content->Locate("../atlases/eyes.json").empty());
    EXPECT_TRUE(content->IsCached("AT_Eyes_01"));  // a folder has nothing to fetch
}

TEST_F(ContentLoadTest, AFolderLocationHasNothingToDownload) {
    EXPECT_EQ(Await(content->GetDownloadSizeAsync({"default"})), 0);
    auto download = content->DownloadDependenciesAsync({"default"});
    // Even with nothing to fetch, the download has to finish as succeeded with full progress, so
    // callers need no special case for a folder.
    RunUntil([&] { return download.IsDone(); });
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(download.PercentComplete(), 1.0f);
}

TEST_F(ContentLoadTest, APreloaderLoadsAKeyListWithProgressAndHandsAssetsOut) {
    auto preloader = std::make_shared<AssetPreloader>(content);
    EXPECT_EQ(preloader->Progress(), 0.0f);
    std::vector<float> reports;
    // One key is listed twice. It must count once, which gives two assets below and a single
    // reference on AT_Eyes_01.
    auto task = preloader->PreloadAsync<SpriteAtlas>({"AT_Eyes_01", "AT_Spikes_01", "AT_Eyes_01"},
                                                     [&](float p) { reports.push_back(p); });
    Await(task);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0f);
    // Progress may repeat a value but must not go backwards, and the last report is exactly 1.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(preloader->Progress(), 1.0f);
    EXPECT_EQ(preloader->Count(), 2u);
    ASSERT_TRUE(preloader->GetAsset<SpriteAtlas>("AT_Spikes_01"));
    EXPECT_TRUE(preloader->GetAsset<SpriteAtlas>("AT_Spikes_01")->GetSprite("Spikes01"));
    // Asking for a preloaded key as the wrong type, or for a key that was not preloaded, gives
    // null rather than an exception.
    EXPECT_EQ(preloader->GetAsset<Material>("AT_Spikes_01"), nullptr);
    EXPECT_EQ(preloader->GetAsset<SpriteAtlas>("MonColorMat"), nullptr);
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 1);

    // Bound to its scene object: destroying the object releases everything.
    auto owner = engine::GameObject::Create("Preloaders");
    preloader->ReleaseWith(*owner);
    engine::GameObject::Destroy(owner);
    EXPECT_EQ(content->ReferenceCount("AT_Eyes_01"), 0);
    EXPECT_EQ(preloader->Count(), 0u);

    // One missing key fails the preload; what loaded stays until released.
    auto failing = preloader->PreloadAsync<Material>({"MonColorMat", "NoSuchMaterial"});
    RunUntil([&] { return failing.IsCompleted(); });
    EXPECT_THROW(failing.Result(), InvalidKeyException);
    EXPECT_EQ(content->ReferenceCount("MonColorMat"), 1);
    // Destroying the preloader is enough to release what it holds, including assets from a preload
    // that failed part way.
    preloader.reset();
    EXPECT_EQ(content->ReferenceCount("MonColorMat"), 0);
}

TEST_F(ContentLoadTest, ReleaseAllLetsGoOfEverything) {
    content->RegisterPrefab("MonsterTemplate",
                            engine::Prefab{"Monster", [](engine::GameObject&) {}});
    auto atlas = content->LoadAssetAsync<SpriteAtlas>("AT_Eyes_01");
    auto instance = content->InstantiateAsync("MonsterTemplate");
    Await(atlas.Task());
    auto object = Await(instance.Task());
    // Covers both kinds of holdings: loaded assets lose their handles, and live instances are
    // destroyed although the test still holds a pointer to one.
    content->ReleaseAll();
    EXPECT_FALSE(content->IsLoaded("AT_Eyes_01"));
    EXPECT_FALSE(atlas.IsValid());
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_EQ(content->InstanceCount(), 0u);
}

// Calls the decoders directly on text, so no catalogue, file or frame is involved and each error
// comes from the description itself.
TEST(ContentDecodersTest, MalformedDescriptionsAreRejected) {
    struct Case {
        const char* what;
        std::string json;
    };
    // Each text breaks one rule. In "rect outside", for example, the rect starts at 4 and is 8
    // wide, so it ends at 12 in a texture only 8 wide.
    const std::vector<Case> atlases = {
        {"not json", "{"},
        {"no texture", R"({"sprites": []})"},
        {"huge texture", R"({"texture": {"width": 100000, "height": 4}, "sprites": []})"},
        {"rect outside", R"({"texture": {"width": 8, "height": 8},
                             "sprites": [{"name": "a", "rect": [4, 4, 8, 8]}]})"},
        {"repeated name", R"({"texture": {"width": 8, "height": 8},
                              "sprites": [{"name": "a", "rect": [0, 0, 4, 4]},
                                          {"name": "a", "rect": [4, 4, 4, 4]}]})"},
        {"no name",
         R"({"texture": {"width": 8, "height": 8}, "sprites": [{"rect": [0, 0, 4, 4]}]})"},
    };
    for (const auto& c : atlases)
        EXPECT_THROW(DecodeSpriteAtlas("x", c.json), std::runtime_error) << c.what;
    // The colour here has one number where the fixture's valid material gives three, and the float
    // is a quoted "1", which must not be converted silently.
    const std::vector<Case> materials = {
        {"no shader", R"({"floats": {}})"},
        {"float text", R"({"shader": "s", "floats": {"a": "1"}})"},
        {"short colour", R"({"shader": "s", "colors": {"c": [1]}})"},
    };
    for (const auto& c : materials)
        EXPECT_THROW(DecodeMaterial("x", c.json), std::runtime_error) << c.what;
    EXPECT_THROW(DecodeJsonAsset("x", "[1,"), std::runtime_error);
}

// Needs frames but not the temporary folder, since its content comes from the configured location.
class ShippedContentTest : public gorvane::testing::WorldTest {};

TEST_F(ShippedContentTest, EverySampleAssetLoadsAndMatchesItsCatalogue) {
    auto content = ContentSystem::Create(ContentSettings::FromEnvironment());
    // Types beyond the built-in ones need a decoder before their assets are loaded, so the
    // registrations all come before the first load.
    render2d::RegisterAnimatorDecoder(*content);
    content->RegisterPrefab("MonsterTemplate",
                            engine::Prefab{"Monster", [](engine::GameObject&) {}});
    // The effect types and templates belong to the game layers (tested there): stand-ins here
    // check that their files are well-formed JSON listed with the right size and hash.
    for (const char* type : {"VfxCoreData", "EffectData"})
        content->RegisterDecoder(type,
                                 [](const DecodeContext& c) -> std::shared_ptr<engine::Object> {
                                     return DecodeJsonAsset(c.entry.key, c.bytes);
                                 });
    ItemData::RegisterDecoder(*content);
    SkillAbilityGenesisIconData::RegisterDecoder(*content);
    RegisterBattleEnvironmentContent(*content);
    Await(content->InitializeAsync());
    const Catalog& catalog = *content->catalog();
    EXPECT_EQ(catalog.rejectedCount(), 0u);
    for (const auto& entry : catalog.entries())
        if (entry.type == "Prefab" && entry.key != "MonsterTemplate")
            content->RegisterPrefab(entry.key,
                                    engine::Prefab{entry.key, [](engine::GameObject&) {}});
    // Holding every handle keeps the assets loaded until all statuses are checked and lets the
    // loads overlap instead of running one by one.
    std::vector<OperationHandle> handles;
    for (const auto& entry : catalog.entries()) {
        // Atlases and materials are requested by their own type, which also checks what the
        // decoder returned. The last branch asks for the engine base type, which fits all the
        // remaining ones.
        if (entry.type == "SpriteAtlas")
            handles.push_back(content->LoadAssetAsync<SpriteAtlas>(entry.key));
        else if (entry.type == "Material")
            handles.push_back(content->LoadAssetAsync<Material>(entry.key));
        else if (entry.type == "Prefab")
            handles.push_back(content->InstantiateAsync(entry.key));
        else
            handles.push_back(content->LoadAssetAsync<engine::Object>(entry.key));
    }
    RunUntil([&] {
        return std::all_of(handles.begin(), handles.end(), [](auto& h) { return h.IsDone(); });
    });
    // Adds the key to the message, because the status alone would not say which of the many assets
    // failed.
    for (const auto& h : handles)
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded)
            << h.key() << ": " << (h.OperationException() ? "failed" : "");

    // What the monster preloaders and the pregame download rely on.
    EXPECT_EQ(content->Locate("MonsterSpriteAtlases").size(), 15u);
    EXPECT_EQ(content->Locate("MonsterMaterials").size(), 3u);
    // Equal counts mean that every shipped entry has to carry the "default" label. A new entry
    // without it fails here.
    EXPECT_EQ(content->Locate("default").size(), catalog.entries().size());
    auto material = Await(content->LoadAssetAsync<Material>("MonColorMat").Task());
    EXPECT_EQ(material->shaderName(), "MonsterColor");
    auto base = Await(content->LoadAssetAsync<SpriteAtlas>("AT_BaseMonster_01").Task());
    EXPECT_TRUE(base->GetSprite("Body01"));
    EXPECT_TRUE(
        Await(content->LoadAssetAsync<SpriteAtlas>("GAT_Spikes").Task())->GetSprite("GMNS01"));
}

}  // namespace
}  // namespace gorvane::content
