#pragma once
// Where the style singleton lives: views import it by this directory URL.

#include <QUrl>

namespace halvorn {

QUrl styleModuleUrl();

}  // namespace halvorn
