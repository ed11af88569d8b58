#include "Platform/Text/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstdlib>
#include <memory>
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

struct SharedCollator {
    std::mutex mutex;  // a collator's compare is not to be shared between threads unguarded
    std::unique_ptr<icu::Collator> collator;
};

SharedCollator& Shared() {
    static SharedCollator shared;
    static std::once_flag made;
    std::call_once(made, [] {
        UErrorCode status = U_ZERO_ERROR;
        const std::string language = CollationLanguage();
        const icu::Locale locale =
            language.empty() ? icu::Locale::getRoot() : icu::Locale(language.c_str());
        shared.collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status))
            shared.collator.reset();
    });
    return shared;
}

}  // namespace

int CompareCollated(std::string_view a, std::string_view b) {
    SharedCollator& shared = Shared();
    if (shared.collator) {
        std::lock_guard lock(shared.mutex);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = shared.collator->compareUTF8(
            icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
        if (U_SUCCESS(status))
            return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    }
    return CompareOrdinal(a, b);
}

}  // namespace gorvane::text
