#pragma once
// Main-thread posting `frames` frames ahead (1: the next frame).
#include <functional>
#include <stdexcept>

#include "Platform/Tasks/Scheduler.h"

namespace gorvane::gameserver::embedded::detail {

// Any thread (the scheduler is read once, through its handle).
inline void PostAfterFrames(int frames, std::function<void()> work) {
    tasks::SchedulerHandle scheduler = tasks::Scheduler::InstalledHandle();
    if (!scheduler)
        throw std::logic_error("The embedded game server answers inside a running world");
    if (frames <= 1) {
        scheduler.Post(std::move(work));
        return;
    }
    scheduler.Post([frames, work = std::move(work)]() mutable {
        PostAfterFrames(frames - 1, std::move(work));
    });
}

}  // namespace gorvane::gameserver::embedded::detail
