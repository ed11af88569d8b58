#pragma once
#include "core/UI/ScreensRecorded.h"

namespace gorvane {

// Raised by a screen when it is ready to be seen. The loading overlay leaves
// on it (checking the realtime socket first when `NeedSession` is true and a
// session exists); analytics records a screen start from it.
class FinishedLoadingEvent {
public:
    explicit FinishedLoadingEvent(bool needSession) : _needSession(needSession) {}
    FinishedLoadingEvent(bool needSession, ScreensRecorded screen, float time)
        : _needSession(needSession), _screen(screen), _time(time) {}

    bool NeedSession() const { return _needSession; }
    // The screen that finished loading (`none` when not recorded).
    ScreensRecorded Screen() const { return _screen; }
    // Seconds from the screen's analytics start to ready.
    float Time() const { return _time; }

private:
    bool _needSession;
    ScreensRecorded _screen = ScreensRecorded::none;
    float _time = 0;
};

}  // namespace gorvane
