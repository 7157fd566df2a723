#pragma once
// Where the panel components live: views import them by this directory URL.

#include <QUrl>

namespace halvorn {

QUrl panelsModuleUrl();

}  // namespace halvorn
