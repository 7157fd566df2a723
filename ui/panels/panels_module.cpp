/*
 * Returns a qrc URL, so the panels load from resources built into the program.
 */
#include "ui/panels/panels_module.h"

namespace halvorn {

QUrl panelsModuleUrl() {
    return QUrl(QStringLiteral("qrc:/Halvorn/panels"));
}

}  // namespace halvorn
