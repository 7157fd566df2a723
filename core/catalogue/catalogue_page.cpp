/*
 * Splices a JSON dump into a page template at its marker, copying it character by character so
 * that three of them can be escaped.
 */
#include "core/catalogue/catalogue_page.h"

namespace halvorn {

std::string fillCataloguePage(std::string_view pageTemplate, const Json& data) {
    const std::size_t at = pageTemplate.find(kCatalogueDataMarker);
    if (at == std::string_view::npos) return std::string(pageTemplate);
    std::string script;
    for (const char c : dumpJsonCompact(data)) {
        // Only ever inside JSON strings, where the escapes read back the same.
        if (c == '<') {
            script += "\\u003c";
        } else if (c == '>') {
            script += "\\u003e";
        } else if (c == '&') {
            script += "\\u0026";
        } else {
            script += c;
        }
    }
    std::string page(pageTemplate.substr(0, at));
    page += script;
    // The skip covers the marker's trailing null too, so the data replaces that value; a second
    // marker would stay.
    page += pageTemplate.substr(at + kCatalogueDataMarker.size());
    return page;
}

}  // namespace halvorn
