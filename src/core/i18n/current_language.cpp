#include "core/i18n/current_language.h"

#include <atomic>

namespace savdix {

namespace {
// An index into appLanguages(): lookups may come from any thread and never take a lock.
std::atomic<std::size_t> currentIndex{0};
}  // namespace

const LangDef& currentLanguage() {
    return appLanguages().at(currentIndex.load(std::memory_order_acquire));
}

QString currentLanguageCode() { return currentLanguage().code; }

void setCurrentLanguage(const QString& code) {
    const auto& languages = appLanguages();
    const LangDef& lang = langByCode(code);
    currentIndex.store(static_cast<std::size_t>(&lang - languages.data()),
                       std::memory_order_release);
}

}  // namespace savdix
