#pragma once
// Editor mock source of the wallet client: the five answers the backend would give, as JSON
// texts. One scene object, kept across scene loads.
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"

namespace gorvane::kavrin {

class MockApiDataFactory : public engine::Component {
public:
    std::string CredentialsJsonFile;
    std::string UserJsonFile;
    std::string WalletsJsonFile;
    std::string BalancesJsonFile;
    std::string NftsJsonFile;

    static std::shared_ptr<MockApiDataFactory> Instance();

    const std::string& GetMockCredentials() const { return CredentialsJsonFile; }
    const std::string& GetMockUser() const { return UserJsonFile; }
    const std::string& GetMockWallets() const { return WalletsJsonFile; }
    const std::string& GetMockBalances() const { return BalancesJsonFile; }
    const std::string& GetMockNfts() const { return NftsJsonFile; }

protected:
    void Awake() override;
};

}  // namespace gorvane::kavrin
