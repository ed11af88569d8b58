#pragma once
// The change-log popup: the release notes of one server version, rendered from markdown (raw
// HTML and images are not rendered; nothing is fetched). The notification inbox opens it and
// then hands it the change log through ChangeLogEvent; each event replaces what it shows.
#include <memory>
#include <vector>

#include "Platform/Services/EventBus.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Markdown.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class IGlobalDatabaseService;
class IInboxData;
struct ChangeLogEvent;

class ChangeLogsScreen : public UIScreen {
public:
    static constexpr const char* VersionPrefix = "version ";

    // Editor data.
    std::shared_ptr<ui::Label> _version;
    std::shared_ptr<ui::MarkdownLabel> _markdownRenderer;  // may be unset
    std::shared_ptr<ui::Button> _closeButton;

    void Setup() override;
    void Dispose() override;

    void HandleChangeLogEvent(const ChangeLogEvent& e);

private:
    std::shared_ptr<IInboxData> _userDatabaseService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
