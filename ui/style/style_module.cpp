/*
 * Keeps the style directory's qrc address in one place for its callers.
 */
#include "ui/style/style_module.h"

namespace halvorn {

QUrl styleModuleUrl() {
    return QUrl(QStringLiteral("qrc:/Halvorn/style"));
}

}  // namespace halvorn
