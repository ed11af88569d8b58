#pragma once
// The services a login creates, and those its catalogue and each of its matches create: one
// table, in the order they are created (app/LoginServices.cpp).
//
// Each row names its system, the event that creates it, the rows whose services it takes when
// it is created, and how it is made and registered. Every row is created under one guard: a
// row that throws is logged ("<name>: <what> could not start: <reason>") and the later rows are
// still created. The rows of one event are created in table order; a row may need only rows
// above it whose event comes no later than its own (CheckLoginServiceOrder).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"

namespace gorvane::app {

// How a row's service is made, by the event that makes it; the alternatives are in the order
// the events come (a sign-in, its catalogue loaded, a match joined).
using LoginServiceCreate =
    std::variant<std::function<void(const AfterLoginEvent&)>,
                 std::function<void(const AfterStartGlobalIniatilizationEvent&)>,
                 std::function<void(const AfterJoinMatchEvent&)>>;

struct LoginService {
    // The system, as its log lines name it.
    const char* name;
    // What the failure line calls its service ("the chat service").
    const char* what;
    // The rows whose services this one looks up when it is created (the start-up services,
    // there before any login, are not listed).
    std::vector<const char*> needs;
    LoginServiceCreate create;
};

// Every per-login and per-match service of the client, in creation order.
const std::vector<LoginService>& LoginServices();

// What is wrong with the order of `rows` (a need that is no row above, or one whose event comes
// later; rows not sorted by their event); empty when the order holds.
std::string CheckLoginServiceOrder(const std::vector<LoginService>& rows);

// Start-up phase 2: subscribes every row of LoginServices() to its event on the current bus
// (nothing without a bus), in table order.
void InstallLoginServices();
// The same for `rows`.
void InstallLoginServices(const std::vector<LoginService>& rows);
// The same for the named rows only (tests that need a few services).
void InstallLoginServices(std::initializer_list<std::string_view> names);

}  // namespace gorvane::app
