/*
 * Builds the descriptions of the two windows, pairing the fixed label by which the rest of the
 * program finds a window with its title, view, starting size and minimum size; both may be resized
 * and maximised.
 */
#include "app/app_config.h"

#include "ui/qml/views.h"

namespace halvorn {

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
