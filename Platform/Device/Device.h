#pragma once
// Facts about this device and application, and the clipboard. Every fact can be overridden
// (tests, or a build that knows better); ResetDeviceFacts puts the real ones back.
// All functions are thread-safe.
#include <string>
#include <string_view>

namespace gorvane::device {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// This device's unique id: 32 lower-case hex digits, generated at random the first time and kept
// in the user data folder ("device_id"), so it stays the same across runs. When the file cannot
// be written the id still holds for this run (and a warning is logged). A file that was read
// and holds no id is replaced; one that exists but cannot be read (no permission, an I/O error,
// not a regular file) is left alone and the id is empty for this run (with an error logged).
std::string DeviceUniqueIdentifier();
// The operating system's description: kernel name and release, then the distribution
// where known, e.g. "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
std::string OperatingSystem();
// The device model name (the machine's product name where known, else its architecture).
std::string DeviceModel();
// The application version text (the project version, fixed at build time).
std::string ApplicationVersion();
// The version the client was built as; ApplicationVersion() unless overridden.
std::string_view BuildVersion();

// The device's internet reachability. Nothing probes the network: it is what was last set
// (reachable over the local network by default).
NetworkReachability InternetReachability();
// True unless the reachability is NotReachable.
bool IsInternetReachable();
void SetInternetReachability(NetworkReachability reachability);

// The system clipboard. The client runs without a desktop session, so this is a clipboard
// within the process.
std::string ClipboardText();
void SetClipboardText(std::string_view text);

// Overrides for the facts above (an empty text removes that override).
void OverrideDeviceUniqueIdentifier(std::string id);
void OverrideOperatingSystem(std::string text);
void OverrideDeviceModel(std::string text);
void OverrideApplicationVersion(std::string text);

// Removes every override, forgets the cached device id, empties the clipboard and makes the
// device reachable again.
void ResetDeviceFacts();

}  // namespace gorvane::device
