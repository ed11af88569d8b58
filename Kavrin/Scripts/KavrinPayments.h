#pragma once
// The wallet client's payments and NFT transfer: the wrapped payment key, charges, payment,
// route estimates. Each fails its task after logging. Owned by the manager, whose member
// coroutines keep it alive while a request runs.
#include <memory>
#include <string>

#include "Kavrin/Scripts/KavrinLogger.h"
#include "Kavrin/Scripts/KavrinSession.h"
#include "Kavrin/Scripts/KavrinSettings.h"
#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::kavrin {

class KavrinPayments {
public:
    KavrinPayments(const KavrinSettings& settings, KavrinSession& session,
                   const KavrinLogger& logger)
        : _settings(settings), _session(session), _logger(logger) {}
    KavrinPayments(const KavrinPayments&) = delete;
    KavrinPayments& operator=(const KavrinPayments&) = delete;

    tasks::Task<std::string> GetWrappedDek();
    // None in EDITOR. Drops the wrapped key.
    tasks::Task<std::shared_ptr<ChargeResponse>> CreateCharge(
        ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
        std::shared_ptr<CallSmartContractProps> callSmartContractProps);
    // None in EDITOR. Fails with PayError (and its on-ramp link) for missing funds.
    tasks::Task<std::shared_ptr<PayResponse>> PayCharge(std::string transactionId);
    // None in EDITOR. The estimate with its route read into formatted batches; fails with
    // RouteEstimateError (and its on-ramp link) for missing funds.
    tasks::Task<std::shared_ptr<PayRouteEstimate>> GetRouteEstimation(std::string transactionId);
    // Drops the wrapped key however it ends.
    tasks::Task<std::shared_ptr<TransferNftResponse>> TransferNft(NftDataParams data);

private:
    const KavrinSettings& _settings;
    KavrinSession& _session;
    const KavrinLogger& _logger;
};

}  // namespace gorvane::kavrin
