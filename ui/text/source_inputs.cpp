/*
 * Pairs each fixed input key with its label and tooltip, looked up in the given language when
 * called, so a language change needs a new call.
 */
#include "ui/text/source_inputs.h"

#include "ui/text/text_table.h"

namespace halvorn {

std::array<SourceInput, 3> sourceInputs(std::string_view language) {
    auto input = [language](std::string key, std::string_view labelKey, std::string_view titleKey) {
        // The texts are owned copies.
        return SourceInput{std::move(key), lookupText(language, labelKey), lookupText(language, titleKey)};
    };
    return {
        input("sourceFolder", "input.folder", "input.folderTitle"),
        input("diskImage", "input.image", "input.imageTitle"),
        input("outputFolder", "input.output", "input.outputTitle"),
    };
}

}  // namespace halvorn
