#pragma once
// The client-side roster as the shell's item popovers see it: the current monster as a scene
// object. The roster component registers itself under IMonsterPersistence when it is set up.
#include <memory>
#include <string>

namespace gorvane {

// A monster placed in a scene.
class IMonster {
public:
    virtual ~IMonster() = default;
    // The NFT id of the monster's record.
    virtual std::string nftId() const = 0;
};

class IMonsterPersistence {
public:
    virtual ~IMonsterPersistence() = default;
    // The current monster (the selected one, the first of the roster when the selection lies
    // outside it); none without a roster.
    virtual std::shared_ptr<IMonster> GetCurrentIndexImonster() = 0;
};

}  // namespace gorvane
