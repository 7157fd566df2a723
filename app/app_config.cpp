#include "app/app_config.h"

#include <string_view>

#include "ui/qml/views.h"

namespace halvorn {

// The desktop entry, the icon and the package are named by the build's
// identifier and version; the window system matches the running program to its
// desktop entry by this one.
static_assert(std::string_view(AppConfig::bundleIdentifier) == HALVORN_APP_ID);
static_assert(std::string_view(AppConfig::version) == HALVORN_VERSION);

WindowSpec mainWindowSpec() {
    return {QString::fromLatin1(kMainWindowLabel),
            QStringLiteral("Halvorn"),
            mainWindowView(),
            QSize(1280, 760),
            QSize(820, 560),
            true,
            true};
}

WindowSpec containerBrowserWindowSpec() {
    return {QString::fromLatin1(kContainerBrowserLabel),
            QStringLiteral("Halvorn \u2014 Container Browser"),
            containerBrowserView(),
            QSize(1350, 860),
            QSize(900, 600),
            true,
            true};
}

}  // namespace halvorn
