/*
 * Points the user data folder at a new temporary folder and undoes that on destruction, resetting
 * the process-wide instances at both ends.
 */
#include "testing/Prefs/TemporaryUserData.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"

namespace gorvane::prefs {
namespace {

void ResetAll() {
    Preferences::ResetInstance();
    SecureStore::ResetInstance();
    device::ResetDeviceFacts();
}

}  // namespace

TemporaryUserData::TemporaryUserData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gorvane-user-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("could not create a temporary user data folder");
    }
    _folder = name.data();
    // Read before the override is replaced, so that a nested object restores the outer one's
    // folder.
    _previous = device::UserDataFolderOverride();
    ResetAll();
    device::SetUserDataFolderOverride(_folder);
}

TemporaryUserData::~TemporaryUserData() {
    ResetAll();
    if (_previous)
        device::SetUserDataFolderOverride(*_previous);
    else
        device::ClearUserDataFolderOverride();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(_folder, error);
}

}  // namespace gorvane::prefs
