#include "core/common/shared_text.h"

#include <mutex>
#include <set>

namespace halvorn {

namespace {

// Set nodes never move, so a stored text's address stays valid for the
// process's life.
const std::string* stored(std::string_view text) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> texts;
    const std::lock_guard lock(mutex);
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return &*it;
}

}  // namespace

SharedText::SharedText() : text_(stored({})) {}

SharedText::SharedText(std::string_view text) : text_(stored(text)) {}

}  // namespace halvorn
