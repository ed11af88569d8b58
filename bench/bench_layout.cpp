// Layout: a vertical list of 10,000 items (every other one with a layout element) under a root
// canvas, its group `depth` objects below the canvas. Measured per item: one relayout of the
// list, and one frame of the world while nothing changes (the group only checks that nothing it
// reads changed). Per group: an idle frame over 1,000 small lists, beside a frame of the same
// world without layout groups.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Layout.h"

namespace {

using namespace gorvane;

constexpr int kItems = 10000;

struct List {
    std::shared_ptr<engine::GameObject> canvas;
    std::shared_ptr<ui::VerticalLayoutGroup> group;
};

List MakeList(int depth) {
    List list;
    list.canvas = engine::GameObject::Create("Canvas");
    list.canvas->AddComponent<ui::Canvas>();
    engine::GameObject* parent = list.canvas.get();
    for (int i = 0; i < depth; ++i) {
        auto level = engine::GameObject::Create("Level", parent);
        level->transform().SetAnchorMin({0, 0});
        level->transform().SetAnchorMax({1, 1});
        level->transform().SetSizeDelta({-4, -4});
        parent = level.get();
    }
    auto content = engine::GameObject::Create("Content", parent);
    list.group = content->AddComponent<ui::VerticalLayoutGroup>();
    list.group->spacing = 2;
    list.group->childControlWidth = true;
    list.group->childForceExpandHeight = false;
    for (int i = 0; i < kItems; ++i) {
        auto item = engine::GameObject::Create("Item", content.get());
        item->transform().SetSizeDelta({80, 20});
        if (i % 2 == 0)
            item->AddComponent<ui::LayoutElement>()->SetPreferredHeight(30);
    }
    return list;
}

void BM_RelayoutPerItem(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    List list = MakeList(static_cast<int>(state.range(0)));
    world.Frame(1.0f / 60);
    for (auto _ : state)
        list.group->SetLayout();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RelayoutPerItem)->Arg(1)->Arg(8)->Arg(32);

void BM_IdleFramePerItem(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    List list = MakeList(static_cast<int>(state.range(0)));
    world.Frame(1.0f / 60);
    for (auto _ : state)
        world.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_IdleFramePerItem)->Arg(1)->Arg(8)->Arg(32);

constexpr int kGroups = 1000;

// 1,000 lists of 10 items under one canvas, with or without their groups.
std::shared_ptr<engine::GameObject> MakeLists(bool withGroups) {
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    for (int g = 0; g < kGroups; ++g) {
        auto content = engine::GameObject::Create("Content", canvas.get());
        if (withGroups)
            content->AddComponent<ui::VerticalLayoutGroup>();
        for (int i = 0; i < 10; ++i)
            engine::GameObject::Create("Item", content.get())->transform().SetSizeDelta({80, 20});
    }
    return canvas;
}

void BM_IdleFramePerGroup(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    auto canvas = MakeLists(state.range(0) != 0);
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    for (auto _ : state)
        world.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kGroups);
}
// 1: the lists have their groups; 0 (reference): the same objects without groups.
BENCHMARK(BM_IdleFramePerGroup)->Arg(1)->Arg(0);

}  // namespace
