#pragma once
// The start of the engine maker's cloud services (product analytics among them). It offers no
// operations: being registered means the start has been made for this run.
namespace gorvane {

class ICloudServicesService {
public:
    virtual ~ICloudServicesService() = default;
};

}  // namespace gorvane
