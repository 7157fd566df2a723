#pragma once
// Where each window's view lives inside the compiled-in resources.

#include <QUrl>

namespace halvorn {

QUrl mainWindowView();
QUrl containerBrowserView();

}  // namespace halvorn
