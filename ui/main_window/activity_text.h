#pragma once
// The one place the activity model reaches the interface text table.

#include <string>
#include <string_view>

namespace halvorn {

std::string activityText(std::string_view language, std::string_view textKey);

}  // namespace halvorn
