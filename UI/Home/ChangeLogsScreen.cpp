/*
 * Shows a change log's version and text when a ChangeLogEvent arrives. Setup only subscribes and
 * requests no log itself, so the event must be raised after it for the screen to fill.
 */
#include "UI/Home/ChangeLogsScreen.h"

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInboxData.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void ChangeLogsScreen::Setup() {
    UIScreen::Setup();
    _userDatabaseService = services::GetService<IInboxData>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _eventService = services::EventBus::Current();
    if (!_userDatabaseService || !_globalDatabaseService || !_eventService)
        return;

    std::weak_ptr<ChangeLogsScreen> weak =
        std::static_pointer_cast<ChangeLogsScreen>(shared_from_this());
    if (_closeButton)
        Hold(_closeButton->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CloseSelf();
        }));
    // The subscription lasts until Dispose clears the set; the weak pointer keeps it from
    // extending the screen's life.
    _eventHandles.Add<ChangeLogEvent>([weak](const ChangeLogEvent& e) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleChangeLogEvent(e);
    });
}

void ChangeLogsScreen::HandleChangeLogEvent(const ChangeLogEvent& e) {
    if (!e.ChangeLog)
        return;
    // The version is escaped so that markup characters in it appear as plain text, while the
    // content goes unescaped to the renderer, which needs its Markdown marks.
    if (_version)
        _version->SetText(VersionPrefix + ui::rich_text::Escape(e.ChangeLog->Version.Str()));
    if (_markdownRenderer)
        _markdownRenderer->SetSource(e.ChangeLog->Content.Str());
}

void ChangeLogsScreen::Dispose() {
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
