#pragma once
// A developer's bench for the wallet client: six buttons that create a sample charge, open its PIN
// page, estimate its payment route, pay it, and open the NFT transfer PIN page and transfer the
// user's first Polygon ERC721 NFT. It reaches the wallet client through KavrinManager::Instance().
// Nothing in the game opens it.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::developers {

class TestKavrinManager : public engine::Component {
public:
    static constexpr const char* SampleSite = "https://shop.gorvane.example";

    // Each starts its work and returns; nobody waits for it.
    void CreateCharge();
    void PayCharge();
    void GetRouteEstimation();
    void OpenPinCode();
    void OpenPinCodeForNftTransfer();
    void TransferNft();

    // The id of the last charge created here (none before the first one).
    const std::optional<std::string>& ChargeId() const { return _chargeId; }

private:
    tasks::Task<void> CreateChargeAsync();
    tasks::Task<void> PayChargeAsync();
    tasks::Task<void> GetRouteEstimationAsync();
    tasks::Task<void> TransferNftAsync();
    tasks::Task<void> OpenPinPageAsync(std::string target);
    std::shared_ptr<TestKavrinManager> Self();

    std::optional<std::string> _chargeId;
};

// The bench: a "WalletTestBench" root object (a canvas) holding the component and one button per
// operation (CreateChargeButton, OpenPinCodeButton, GetRouteEstimationButton, PayChargeButton,
// OpenPinCodeForNftTransferButton, TransferNftButton), in the scene being built, else the active
// one.
std::shared_ptr<TestKavrinManager> CreateWalletTestBench();
// A scene of the bench alone.
void BuildWalletTestScene(engine::Scene& scene);

}  // namespace gorvane::developers
