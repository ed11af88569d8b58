/*
 * Plays clips by name on a fixed list of sources. On enabling, the manager records itself as the
 * current one and indexes its clips by name; each play looks the name up there and takes the first
 * idle source. SoundBehaviour finds the manager through Current and, when enabled, plays at once,
 * after a delay, as a sequence or on button clicks. Delayed plays run as tasks that nobody awaits,
 * so they do their own checks after the wait.
 */
#include "Audio/SoundManager.h"

#include <algorithm>

#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

std::shared_ptr<SoundManager> SoundManager::Current() {
    std::shared_ptr<SoundManager> current = context::RecordedInstance<SoundManager>();
    return current && !current->IsDestroyed() ? current : nullptr;
}

void SoundManager::Awake() {
    context::RecordInstance(std::static_pointer_cast<SoundManager>(shared_from_this()));
}

void SoundManager::OnEnable() {
    // Recorded again because another manager may have taken the place since Awake; the one enabled
    // last is current.
    context::RecordInstance(std::static_pointer_cast<SoundManager>(shared_from_this()));
    _clipsPool.clear();
    for (const auto& clip : clips) {
        if (!clip)
            continue;
        // emplace does not overwrite, so the earlier clip in the list keeps the name.
        if (!_clipsPool.emplace(clip->name(), clip).second)
            log::Error("SoundManager: two clips are named '{}'; the first is used", clip->name());
    }
}

std::shared_ptr<audio::AudioSource> SoundManager::IdleSource() const {
    for (const auto& source : sources)
        if (source && !source->IsDestroyed() && !source->isPlaying())
            return source;
    return nullptr;
}

void SoundManager::PlayClip(const std::string& name) {
    auto found = _clipsPool.find(name);
    if (found == _clipsPool.end())
        return;
    if (std::shared_ptr<audio::AudioSource> source = IdleSource()) {
        source->SetClip(found->second);
        source->Play();
    }
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the wait.
tasks::Task<void> SoundManager::PlayClipWithDelay(std::string name, float delay) {
    try {
        co_await tasks::DelaySeconds(delay, DestroyCancellationToken());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    if (IsDestroyed())
        co_return;
    // Looked up after the wait, so the clips indexed at that moment count. Unlike PlayClip, an
    // unknown name is logged.
    auto found = _clipsPool.find(name);
    if (found == _clipsPool.end()) {
        log::Error("SoundManager: no clip named '{}'", name);
        co_return;
    }
    if (std::shared_ptr<audio::AudioSource> source = IdleSource()) {
        source->SetClip(found->second);
        source->Play();
    }
    // The task completes a frame later, whether or not an idle source was found.
    co_await tasks::NextFrame();
}

void SoundManager::PlaySequence(const std::shared_ptr<SoundSequence>& sequence) {
    if (!sequence)
        return;
    // Entries without a partner in the other list are ignored: three names with two delays start
    // two plays.
    const std::size_t count = std::min(sequence->audios.size(), sequence->delays.size());
    // Each delay counts from this call and not from the previous entry, so delays of 1 and 3 play
    // after 1 and 3 seconds, not 1 and 4.
    for (std::size_t i = 0; i < count; ++i)
        PlayClipWithDelay(sequence->audios[i], sequence->delays[i]).Forget();
}

void SoundBehaviour::OnEnable() {
    std::shared_ptr<SoundManager> manager = SoundManager::Current();
    if (!manager)
        return;
    switch (action) {
        case SoundAction::Awake:
            if (clip)
                manager->PlayClip(clip->name());
            break;
        case SoundAction::Delay:
            if (clip)
                manager->PlayClipWithDelay(clip->name(), delay).Forget();
            break;
        case SoundAction::Sequence:
            manager->PlaySequence(sequence);
            break;
        case SoundAction::ButtonA:
        case SoundAction::ButtonB: {
            std::shared_ptr<ui::Button> button = GetComponent<ui::Button>();
            if (!button)
                break;
            std::string name = action == SoundAction::ButtonA ? "clickA" : "clickB";
            // Captures the name alone and asks for the manager on each click, so a manager that
            // has since been replaced or destroyed is not used.
            Hold(button->onClick.AddListener([name] {
                if (std::shared_ptr<SoundManager> current = SoundManager::Current())
                    current->PlayClip(name);
            }));
            break;
        }
    }
}

void SoundBehaviour::SoundCTA() {
    if (std::shared_ptr<SoundManager> manager = SoundManager::Current(); manager && clip)
        manager->PlayClip(clip->name());
}

}  // namespace gorvane
