#pragma once
// The front end's commands of the local in-app purchase store: they set what the next purchases
// do and settle the payments that wait, so scripts can walk every purchase outcome
// (docs/FRONTEND.md).
//
//   store                                        the store's mode and its waiting purchases
//   store mode complete|decline|cancel|hold      what the next purchases do
//   store complete-held                          the waiting payments go through
//   store fail-held                              the waiting payments are declined
//   store redeliver                              the purchases not yet confirmed are delivered
//   again
#include <string>
#include <vector>

#include "Platform/UI/HeadlessDriver.h"

namespace gorvane::app {

// `words` is the whole command, "store" first.
ui::HeadlessResult RunStoreCommand(const std::vector<std::string>& words);

}  // namespace gorvane::app
