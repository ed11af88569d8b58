#include "Platform/Text/Collation.h"

#include <dlfcn.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "Platform/Text/Strings.h"

namespace gorvane::text {

namespace {

// The language of the process's collation settings ("de_DE.UTF-8" -> "de_DE"); "" for C/POSIX.
std::string CollationLanguage() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of(".@"));
        return language == "C" || language == "POSIX" ? std::string() : language;
    }
    return {};
}

// ICU's names carry its version ("ucol_open" is ucol_open_72): the headers' renaming gives them.
#define GORVANE_ICU_NAME_TEXT(name) #name
#define GORVANE_ICU_NAME(name) GORVANE_ICU_NAME_TEXT(name)

// ICU is loaded (dlopen) by the first comparison, not with the process: most runs and every
// start-up compare no names, and the libraries cost the loader about a millisecond.
struct SharedCollator {
    std::mutex mutex;  // a collator's compare is not to be shared between threads unguarded
    UCollator* collator = nullptr;
    decltype(&::ucol_strcollUTF8) compare = nullptr;
};

SharedCollator& Shared() {
    static SharedCollator shared;
    static std::once_flag made;
    std::call_once(made, [] {
        void* library = ::dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        auto open =
            reinterpret_cast<decltype(&::ucol_open)>(::dlsym(library, GORVANE_ICU_NAME(ucol_open)));
        auto compare = reinterpret_cast<decltype(&::ucol_strcollUTF8)>(
            ::dlsym(library, GORVANE_ICU_NAME(ucol_strcollUTF8)));
        if (!open || !compare)
            return;
        UErrorCode status = U_ZERO_ERROR;
        // The root order when the settings name no language.
        UCollator* collator = open(CollationLanguage().c_str(), &status);
        if (U_FAILURE(status) || !collator)
            return;
        shared.collator = collator;
        shared.compare = compare;
    });
    return shared;
}

}  // namespace

int CompareCollated(std::string_view a, std::string_view b) {
    SharedCollator& shared = Shared();
    if (shared.collator) {
        std::lock_guard lock(shared.mutex);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            shared.compare(shared.collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                           static_cast<std::int32_t>(b.size()), &status);
        if (U_SUCCESS(status))
            return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    }
    return CompareOrdinal(a, b);
}

}  // namespace gorvane::text
