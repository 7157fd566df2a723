/*
 * Looks up one activity text in the interface text table, without placeholder values.
 */
#include "ui/main_window/activity_text.h"

#include "ui/text/text_table.h"

namespace halvorn {

std::string activityText(std::string_view language, std::string_view textKey) {
    return lookupText(language, textKey);
}

}  // namespace halvorn
