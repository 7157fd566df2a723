#pragma once
// Shots of the screenshot program that need more than one main window state:
// the container browser window beside a loaded main window, and the LCD's
// power-up sequence taken at chosen moments of a clock moved by hand.

#include <QString>
#include <functional>
#include <map>

namespace halvorn {

// Writes OUTDIR/NAME.png; false (with a message on stderr) when the window
// could not be opened or grabbed. Needs a running QApplication.
using WindowShot = std::function<bool(const QString& outDir, const QString& name)>;

// browser-en, browser-ru, browser-voices-en; boot-step0 … boot-step5,
// boot-welcome, boot-welcome-reduced.
std::map<QString, WindowShot> browserAndBootShots();

// Writes into `folder` two voice dumps as an SY77 sends them (DUMPS/LEADS.SYX,
// whole, and DUMPS/PADS.SYX, one frame damaged), for the shots that show a
// bank's voice names. Returns the DUMPS folder.
QString writeVoiceDumpFolder(const QString& folder);

}  // namespace halvorn
