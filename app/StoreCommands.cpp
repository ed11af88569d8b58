/*
 * Turns the words of a "store" command into calls on the installed local store and answers with
 * one line of text. The store is looked up anew for each command, so none is kept between calls.
 * Answers go through Ok or Error, which set the success flag together with the matching prefix.
 */
#include "app/StoreCommands.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Backend/IAP/LocalStoreInstall.h"
#include "Platform/Purchasing/LocalStore.h"

namespace gorvane::app {

namespace {

using purchasing::LocalStore;

ui::HeadlessResult Ok(std::string text) {
    return {true, "ok: " + std::move(text)};
}
ui::HeadlessResult Error(std::string text) {
    return {false, "error: store: " + std::move(text)};
}

// These words are used both ways: Describe prints them and the "mode" command compares its
// argument with them, so the spelling shown is the spelling accepted.
const char* ModeName(LocalStore::Mode mode) {
    switch (mode) {
        case LocalStore::Mode::Complete:
            return "complete";
        case LocalStore::Mode::Decline:
            return "decline";
        case LocalStore::Mode::Cancel:
            return "cancel";
        case LocalStore::Mode::Hold:
            return "hold";
    }
    return "complete";
}

std::string Describe(const LocalStore& store) {
    return fmt::format("mode={} held=[{}] pending=[{}] confirmed={}", ModeName(store.mode()),
                       fmt::join(store.Held(), ","), fmt::join(store.Pending(), ","),
                       store.Confirmed().size());
}

}  // namespace

ui::HeadlessResult RunStoreCommand(const std::vector<std::string>& words) {
    auto store = InstalledLocalStore();
    if (!store)
        return Error("no local store is installed");
    // The list must hold at least the word "store", because past this check words[1] is read.
    if (words.size() == 1)
        return Ok("store " + Describe(*store));
    const std::string& verb = words[1];
    if (verb == "mode" && words.size() == 3) {
        // A word that matches no mode leaves the loop without returning and reaches the usage
        // error at the end.
        for (auto mode : {LocalStore::Mode::Complete, LocalStore::Mode::Decline,
                          LocalStore::Mode::Cancel, LocalStore::Mode::Hold}) {
            if (words[2] == ModeName(mode)) {
                store->SetMode(mode);
                return Ok("store " + Describe(*store));
            }
        }
    } else if (verb == "complete-held" && words.size() == 2) {
        const int count = store->CompleteHeld();
        return Ok(fmt::format("store: {} held payment(s) completed", count));
    } else if (verb == "fail-held" && words.size() == 2) {
        const int count = store->FailHeld(purchasing::PurchaseFailureReason::PaymentDeclined);
        return Ok(fmt::format("store: {} held payment(s) declined", count));
    } else if (verb == "redeliver" && words.size() == 2) {
        const int count = store->RedeliverPending();
        return Ok(fmt::format("store: {} pending purchase(s) delivered again", count));
    }
    // A known verb with the wrong number of words ends here too: "store redeliver now" has three
    // words where two are expected.
    return Error(
        "expected [mode complete|decline|cancel|hold | complete-held | fail-held | redeliver]");
}

}  // namespace gorvane::app
