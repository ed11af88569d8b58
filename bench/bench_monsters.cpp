// Dressing one monster (sprite lookups in the atlases, sprite-library overrides, gradient
// colouring, tints, sorting layers) and taking one 1024 x 512 photo of it, on the sample content.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterCanvasRenderer.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"

namespace {

using namespace gorvane;

// Makes one skin entry. A part given no colours carries an explicit empty list, and the colours of
// the others keep the order in which they are passed.
MonsterSkinInfo Skin(MonsterLayer layer, std::string id, std::vector<std::string> hex = {}) {
    MonsterSkinInfo skin;
    skin.Id = std::move(id);
    skin.Layer = layer;
    skin.HexColor = json::List<json::Text>::Empty();
    for (auto& h : hex)
        skin.HexColor.push_back(json::Text(std::move(h)));
    return skin;
}

// A full body: every coloured part, patterns, spots, eyes, spikes and accessories (24 layers).
MonsterBodyPartDbo FullBody() {
    using L = MonsterLayer;
    MonsterBodyPartDbo parts;
    parts.Current = decltype(parts.Current)::Empty();
    // Only the body has colours of its own, five of them; the other 23 entries leave the list
    // empty.
    const std::vector<MonsterSkinInfo> skins{
        Skin(L::Body, "Body01_base", {"d2452b", "f2a33a", "f7d26a", "8a1f12", "3b0d06"}),
        Skin(L::RightArm, "RightArm01_base"),
        Skin(L::LeftArm, "LeftArm01_base"),
        Skin(L::RightLeg, "RightLeg01_base"),
        Skin(L::LeftLeg, "LeftLeg01_base"),
        Skin(L::RightFeet, "RightFeet01_base"),
        Skin(L::LeftFeet, "LeftFeet01_base"),
        Skin(L::Mouth, "Mouth01_base"),
        Skin(L::Eyelid, "Eyelid01_base"),
        Skin(L::EyelidHalf, "EyelidHalf01_base"),
        Skin(L::BodyPattern, "BodyPattern_orangetigerstripes"),
        Skin(L::LeftArmPattern, "LeftArmPattern_orangetigerstripes"),
        Skin(L::RightArmPattern, "RightArmPattern_orangetigerstripes"),
        Skin(L::BodySpots, "BodySpots_darkspots"),
        Skin(L::MouthSpots, "MouthSpots_lightspots"),
        Skin(L::Pupil, "Pupil_Pupil01"),
        Skin(L::Sclera, "Sclera_Sclera01"),
        Skin(L::HeadSpikes, "Head_GMHS01"),
        Skin(L::NeckSpikes, "Neck_Spikes01"),
        Skin(L::HeadAccessory, "Head_Horns01"),
        Skin(L::BackAccessory, "Back_Wings01"),
        Skin(L::FaceAccessory, "Face_GMFA01"),
        Skin(L::RightHandAccessory, "Hand_Claws01"),
        Skin(L::WaistAccessory, "Waist_Belt01")};
    // Entries are keyed by the layer's number, so a second skin for the same layer would replace
    // the first. The 24 layers above are all different, and each keeps its entry.
    for (const auto& skin : skins)
        parts.Current.insert_or_assign(static_cast<std::int32_t>(skin.Layer), skin);
    return parts;
}

// A monster made from the template, with its atlases loaded, ready to dress or photograph. The
// world comes first so that it outlives the objects held below it.
struct MonsterBench {
    engine::World world;
    std::shared_ptr<content::ContentSystem> content;
    std::shared_ptr<engine::GameObject> object;
    std::shared_ptr<MonsterLayerSerializerComponent> look;
    std::shared_ptr<MonsterCanvasRenderer> canvas;

    MonsterBench() {
        log::SetConsoleEnabled(false);
        content::ContentSettings settings;
        settings.location = std::string(GORVANE_SOURCE_DIR) + "/content";
        // The cache lies in the system's temporary folder under a fixed name, so the source tree
        // is not written to and later runs use the same folder.
        settings.cacheFolder = std::filesystem::temp_directory_path() / "gorvane-bench-content";
        content = content::ContentSystem::Create(std::move(settings));
        // The order matters: the monster content is registered, then the system is installed, and
        // only then is the template instantiated and asked for its atlases.
        RegisterMonsterContent(*content);
        content::ContentSystem::Install(content);
        object = engine::Instantiate(MonsterTemplatePrefab());
        look = object->GetComponent<MonsterComponents>()->LayerSerializerComponent();
        canvas = object->GetComponent<MonsterCanvasRenderer>();
        // Loading needs frames to advance, so the world is stepped for up to 600 of them, or 10
        // seconds of scene time. Stopping on failure keeps the benchmarks from timing a monster
        // without sprites.
        auto atlases = look->InitializeAtlas();
        for (int i = 0; i < 600 && !atlases.IsCompleted(); ++i)
            world.Frame(1.0f / 60);
        if (!atlases.IsCompleted() || atlases.IsFaulted())
            throw std::runtime_error("the sample atlases did not load");
    }
};

void BM_DressOneMonster(benchmark::State& state) {
    MonsterBench bench;
    const MonsterBodyPartDbo body = FullBody();
    for (auto _ : state) {
        // The same body is applied on every pass, so after the first one this measures dressing a
        // monster that already wears these skins.
        bench.look->GetMonsterSkinsFromJson(body);
        bench.look->UpdateSortingLayers(1);
    }
    benchmark::DoNotOptimize(bench.look->CurrentSkins().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DressOneMonster)->Unit(benchmark::kMicrosecond);

void BM_PhotographOneMonster(benchmark::State& state) {
    MonsterBench bench;
    // Dressing happens once, before the loop, so only the camera's render is timed.
    bench.look->GetMonsterSkinsFromJson(FullBody());
    int drawn = 0;
    for (auto _ : state)
        drawn = bench.canvas->_cam->Render();
    benchmark::DoNotOptimize(drawn);
    state.SetItemsProcessed(state.iterations());
    // Four bytes a pixel make 1024 * 512 * 4 = 2,097,152 bytes, or 2 MiB, for each photo.
    state.SetBytesProcessed(state.iterations() * 1024 * 512 * 4);
}
BENCHMARK(BM_PhotographOneMonster)->Unit(benchmark::kMicrosecond);

}  // namespace
