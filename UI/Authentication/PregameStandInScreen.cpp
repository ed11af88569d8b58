/*
 * Fills its labels once during Setup, asking the authentication service for the account, and
 * raises FinishedLoadingEvent on each Open.
 */
#include "UI/Authentication/PregameStandInScreen.h"

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

void PregameStandInScreen::Setup() {
    UIScreen::Setup();
    if (_title)
        _title->SetText(TitleText);
    if (!_account)
        return;
    auto auth = services::GetService<IAuthenticationService>();
    // A missing service and a missing account end alike, as "Not signed in".
    auto account = auth ? auth->FetchApiAccount() : nullptr;
    _account->SetText(account ? "Signed in as " + account->User.Username : "Not signed in");
}

void PregameStandInScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

}  // namespace gorvane
