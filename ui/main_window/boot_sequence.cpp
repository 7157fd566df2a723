/*
 * Turns a boot step into the four texts of its LCD screen, some looked up in the text table and
 * some fixed in every language. It keeps no state and runs no timers.
 */
#include "ui/main_window/boot_sequence.h"

#include <algorithm>

#include "ui/text/text_table.h"

namespace halvorn {

BootScreen bootScreenFor(int step, std::string_view language) {
    const auto text = [language](std::string_view key, const TextValues& values = {}) {
        return lookupText(language, key, values);
    };
    // Clamping turns -3 into 0 and 9 into 5, so the default branch serves step 5 alone.
    switch (std::clamp(step, 0, kLastBootStep)) {
        case 0:
            return {"HALVORN", "", text("boot.powerOn"), "00"};
        case 1:
            return {"ORVELLE WORKS", text("boot.systemCheck"), text("boot.lcd"), "01"};
        case 2:
            return {"YAMAHA SY-SERIES", text("boot.diskUtility"), text("boot.readOnly"), "02"};
        case 3:
            return {text("boot.readOnlyMode"), text("boot.safeBackupReady"), text("boot.mediaProtect"), "03"};
        case 4:
            return {text("boot.version", {{"version", kBootVersion}}), text("boot.build", {{"build", kBootBuild}}),
                    "Halvorn", "04"};
        default:
            return {text("boot.ready"), "", text("boot.standby"), "05"};
    }
}

}  // namespace halvorn
