#pragma once
// The container browser window for the screenshot program: the mock disk
// loaded in the main window, the browser detached, a container expanded and
// a node selected, in the given language.

#include <QString>
#include <functional>
#include <map>

namespace halvorn {

// Writes OUTDIR/NAME.png; false (with a message on stderr) when the window
// could not be opened or grabbed. Needs a running QApplication.
using WindowShot = std::function<bool(const QString& outDir, const QString& name)>;

// browser-en, browser-ru.
std::map<QString, WindowShot> browserAndBootShots();

}  // namespace halvorn
