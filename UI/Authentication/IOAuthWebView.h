#pragma once
// An OAuth sign-in flow of the login screen (the wallet's or Carv's), shown to the player as an
// in-app web view or a browser page. A started flow ends exactly once: finished with the token
// response, or failed with an error code and a message. Listeners run on the main thread.
#include <cstdint>
#include <string>

#include "Platform/Services/Action.h"
#include "UI/Authentication/OAuthTokenResponse.h"

namespace gorvane {

class IOAuthWebView {
public:
    using FinishedEvent = services::Action<const OAuthTokenResponse&>;
    using ErrorEvent = services::Action<std::int64_t, const std::string&>;

    virtual ~IOAuthWebView() = default;

    // Starts a flow; a flow still running is abandoned (it reports nothing more).
    virtual void StartAuthentication() = 0;
    // The flow finished: the token response.
    virtual FinishedEvent& OnAuthenticationFinished() = 0;
    // The flow failed: an error code and a message (never a token).
    virtual ErrorEvent& OnAuthenticationError() = 0;
};

}  // namespace gorvane
