/*
 * Builds a world in which a test drives the pregame screen by hand. The fixture registers its
 * doubles in the service locator, OpenPregame() opens the screen through the UI system, and the
 * screen's calls then leave unfinished tasks in the doubles. A test completes or fails those tasks
 * in the order of the work: download, both preloads, roster. Progress values are set apart from
 * the tasks, so a bar can move while a step is still running. Errors sent over the bus are
 * collected in arrival order, and their callbacks can be invoked as retries.
 */
#pragma once
// The pregame screen in a world with the screen manager and stand-ins for the services it
// drives: a download service, the two monster preloaders and the roster, each answering when
// the test says so; an audio service and a game catalogue that record what they are asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/IAudioService.h"
#include "Backend/Events/DownloadEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IDownloadService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Gameplay/Loader/IMonsterMaterialLoader.h"
#include "Gameplay/Loader/IMonsterSpriteAtlasLoader.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Core/UISystem.h"
#include "UI/Loading/LoadingScene.h"
#include "UI/PregameScreen/PregameScene.h"
#include "UI/PregameScreen/PregameScreen.h"
#include "UI/PregameScreen/TipsContainer.h"
#include "tests/Support/IdleCatalogue.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Each call hands out a task the test completes (or fails).
template <class T>
class Pending {
public:
    // Every call gets a source of its own, so a retry receives a fresh task while the failed one
    // keeps its outcome.
    tasks::Task<T> Next() {
        _sources.emplace_back();
        return _sources.back().GetTask();
    }
    int Calls() const { return static_cast<int>(_sources.size()); }
    // Needs at least one earlier Next(), since back() on an empty vector is undefined. The
    // reference may dangle after the next Next(), which can move the vector's storage, so fetch it
    // anew for each use.
    tasks::CompletionSource<T>& Last() { return _sources.back(); }

private:
    std::vector<tasks::CompletionSource<T>> _sources;
};

class FakeDownloadService : public IDownloadService {
public:
    Pending<void> downloads;
    // One entry per call, in call order, so keys[1] holds the labels of the first retry.
    std::vector<std::vector<std::string>> keys;
    // A fraction from 0 to 1. Setting it to 1 makes IsDownloadDone() true but does not complete
    // the task; FinishDownload() does both.
    float percent = 0;

    tasks::Task<void> DownloadAsync(std::vector<std::string> k) override {
        keys.push_back(std::move(k));
        return downloads.Next();
    }
    bool IsDownloadDone() override { return percent >= 1; }
    float FetchDownloadPercentComplete() override { return percent; }
    bool IsDisposed() override { return false; }
};

// One double serves both loader interfaces, because the screen uses the same methods on each.
template <class I>
class FakePreloader : public I {
public:
    Pending<void> preloads;
    // Independent of the task: a preload can report 1 and still be pending, which lets a test
    // separate the bar from the order of the steps.
    float progress = 0;

    float GetLoadingProgress() override { return progress; }
    tasks::Task<void> PreLoadConfiguredAssets() override { return preloads.Next(); }
    // The return type is taken from the interface, so the template fits either loader's collection
    // type; {} gives its empty value.
    decltype(std::declval<I&>().FetchObjects()) FetchObjects() override { return {}; }
};
using FakeAtlasLoader = FakePreloader<IMonsterSpriteAtlasLoader>;
using FakeMaterialLoader = FakePreloader<IMonsterMaterialLoader>;

class PregameRoster : public testing::IdleMonsterPersistence {
public:
    Pending<bool> reloads;
    // The argument of each reload in call order, so its size matches reloads.Calls().
    std::vector<bool> optimize;

    tasks::Task<bool> UpdateMonstersDbo(bool o) override {
        optimize.push_back(o);
        return reloads.Next();
    }
};

class PregameAudio : public IAudioService {
public:
    struct Play {
        std::shared_ptr<AudioData> data;
        VolumeTypes type;
        // Whether the caller passed a list for handles. The pointer is not kept, so the record
        // cannot refer to a list that is gone, and no handle is added to it.
        bool handles;
    };
    std::vector<Play> played;
    // Counts UI sounds of every kind, as the requested name is ignored.
    int clicks = 0;

    void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes type,
                   std::vector<AudioHandle>* appendList) override {
        played.push_back({std::move(data), type, appendList != nullptr});
    }
    void PlayUiAudioData(UIAudioNames) override { ++clicks; }
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

class PregameCatalogue : public IdleCatalogue {
public:
    // Null until the first AddTip(), which lets a test tell a catalogue without a tip table from
    // one whose tips are all disabled.
    std::shared_ptr<json::OrderedMap<std::string, TipDbo>> tips;

    View<TipDbo> FetchTips() override { return tips; }

    // The description is derived from the title, so "First" gives "First described". Adding an id
    // twice replaces the earlier tip.
    void AddTip(const std::string& id, const std::string& title, bool enabled) {
        if (!tips)
            tips = std::make_shared<json::OrderedMap<std::string, TipDbo>>();
        TipDbo tip;
        tip.Id = id;
        tip.Title = title;
        tip.Description = title + " described";
        tip.Enabled = enabled;
        tips->insert_or_assign(id, tip);
    }
};

class PregameTest : public WorldTest {
protected:
    // The driver advances the same world as Step(), so time spent in a click also runs the
    // screen's work.
    PregameTest() : driver([this](float dt) { world().Frame(dt); }) {
        music = AudioData::Create("PregameMusic", 90, true);
        // The builder runs when the scene is loaded, not here. It reads the music member at that
        // moment, which is why the member is filled first and why each opening builds a new
        // screen.
        engine().scenes().Register(kPregameScene, [this](engine::Scene& scene) {
            PregameSceneData data;
            data.downloadLabels = {"default", "MonsterSpriteAtlases"};
            data.homeScreenData = MakeScreenData("Home");
            data.backgroundAudioData = music;
            BuildPregameScene(scene, data);
        });
        RegisterScreenScene("Home");
        engine().scenes().Register("Loading", BuildLoadingScene);
        auto systems = engine::GameObject::Create("Systems");
        engine().BeginBuild(engine().scenes().activeScene());
        ui = systems->AddComponent<UISystem>();
        // Set while the build is still open, so the system has its loading screen data before
        // EndBuild().
        ui->_loadingScreenData = MakeScreenData("Loading");
        engine().EndBuild();

        // The doubles exist by now, as the member initialisers run before the constructor's body.
        // A test that swaps one must register the new object itself, because the locator keeps the
        // old pointer.
        locator().Register<IAudioService>(audio);
        locator().Register<IDownloadService>(download);
        locator().Register<IMonsterSpriteAtlasLoader>(atlases);
        locator().Register<IMonsterMaterialLoader>(materials);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IGlobalDatabaseService>(catalogue);
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e); });
    }
    // The listeners capture the fixture, so they are removed before its members are destroyed.
    ~PregameTest() override { listeners.RemoveAll(); }

    std::shared_ptr<PregameScreen> OpenPregame() {
        const ScreenSpec screenSpec{MakeScreenData(kPregameScene), false, false};
        auto opening = ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false);
        // Await() returns the opened screen, and the cast gives null if it is of another type. The
        // member is replaced on each call, and HomeShown(), Info() and BarText() read it, so they
        // need a successful opening first.
        screen = std::dynamic_pointer_cast<PregameScreen>(Await(opening));
        return screen;
    }
    // The download ends well: the service announces it, then its task completes.
    void FinishDownload() {
        download->percent = 1;
        bus().Invoke(FinishDownloadEvent{});
        download->downloads.Last().TrySetResult();
    }
    // Needs both preloads to have been requested, so it follows FinishDownload(). It runs one
    // frame at the end, unlike FinishDownload(), which leaves the stepping to the test.
    void FinishPreloads() {
        atlases->progress = 1;
        materials->progress = 1;
        atlases->preloads.Last().TrySetResult();
        materials->preloads.Last().TrySetResult();
        Step();
    }
    // Asks for the state in the hierarchy, so a button under an inactive parent also counts as
    // hidden.
    bool HomeShown() const { return screen->_homeButton->gameObject()->activeInHierarchy(); }
    std::string Info() const { return screen->_loadingInfoText->text(); }
    std::string BarText() const { return screen->_loadingText->text(); }

    ui::HeadlessDriver driver;
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<AudioData> music;
    std::shared_ptr<PregameAudio> audio = std::make_shared<PregameAudio>();
    std::shared_ptr<FakeDownloadService> download = std::make_shared<FakeDownloadService>();
    std::shared_ptr<FakeAtlasLoader> atlases = std::make_shared<FakeAtlasLoader>();
    std::shared_ptr<FakeMaterialLoader> materials = std::make_shared<FakeMaterialLoader>();
    std::shared_ptr<PregameRoster> roster = std::make_shared<PregameRoster>();
    std::shared_ptr<PregameCatalogue> catalogue = std::make_shared<PregameCatalogue>();
    std::shared_ptr<PregameScreen> screen;
    services::ListenerSet listeners;
    std::vector<ResponseErrorEvent> errors;
};

}  // namespace gorvane::testing
