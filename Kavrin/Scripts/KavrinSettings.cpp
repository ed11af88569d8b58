/*
 * Checks the settings before the client runs and throws for the first rule they break, without
 * changing them.
 */
#include "Kavrin/Scripts/KavrinSettings.h"

#include <stdexcept>
#include <string_view>

#include "Kavrin/Scripts/KavrinUtils.h"
#include "Platform/Engine/Engine.h"

namespace gorvane::kavrin {

namespace {

// Marked noreturn because each check below relies on it to leave the function.
[[noreturn]] void InvalidConfiguration(std::string_view reason) {
    throw std::invalid_argument("KavrinSDK: Invalid Configuration. " + std::string(reason));
}

}  // namespace

bool IsDevelopmentEditorRun() {
    // With no current engine the answer is false, so EDITOR is then refused.
    engine::Engine* current = engine::Engine::Current();
    return current && current->application().isEditor;
}

void KavrinSettings::ValidateConfiguration() const {
    if (_environment == Environment::EDITOR && !IsDevelopmentEditorRun()) {
        InvalidConfiguration(
            "Environment EDITOR can only be used in the editor. You must switch to PRODUCTION "
            "before building.");
    }
    if (_kavrinApiUrl.empty()) {
        InvalidConfiguration("Kavrin Api URL is required");
    }
    // The loopback setting decides here, as it does for each authorised request, whether plain
    // http is accepted.
    if (!KavrinUtils::IsUrlValid(_kavrinApiUrl, _allowLoopbackHttp)) {
        InvalidConfiguration("Kavrin Api URL invalid");
    }
    if (_apiKey.empty()) {
        InvalidConfiguration("Api Key is required");
    }
    // Only the POPUP login needs the client id and the scheme; SLIDEOUT passes with both empty.
    if (_loginMode == LoginBehavior::POPUP) {
        if (_clientId.empty()) {
            InvalidConfiguration("Client Id is required");
        }
        if (_scheme.empty()) {
            InvalidConfiguration("Scheme is required");
        }
    }
}

}  // namespace gorvane::kavrin
