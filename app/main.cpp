// The halvorn executable: builds the application object and runs it.

#include <QApplication>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/halvorn_application.h"
#include "app/reduced_motion.h"

// Sets up Qt, the identity, the fonts and the motion preference in that order, then starts the
// application and hands control to the event loop. A start that fails, by returned reason or by
// exception, exits with 101; an exception elsewhere exits with 1, and otherwise the event loop's
// status is returned.
int main(int argc, char** argv) {
    // Qt sees the program name only; our one switch is read here.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // QApplication keeps a reference to the count and uses the array for its whole life, so both
    // are static.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("halvorn"), nullptr};
    try {
        QApplication app(qtArgc, qtArgv);
        halvorn::applyAppIdentity();
        halvorn::loadBundledFonts(app);

        halvorn::HalvornApplication halvorn;
        halvorn.setReducedMotion(
            halvorn::wantsReducedMotion(args, halvorn::host::processEnvironment(), halvorn::readCommandOutput));
        std::optional<QString> failure;
        // This inner catch keeps a throwing start() from reaching the outer handlers, which would
        // report a run failure.
        try {
            failure = halvorn.start();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure) {
            std::cerr << halvorn::kContextBuildFailed << ": " << failure->toStdString() << '\n';
            return halvorn::kContextBuildExitStatus;
        }
        const int status = QApplication::exec();
        if (status != 0) std::cerr << halvorn::kRunFailed << ": the event loop ended with status " << status << '\n';
        return status;
    } catch (const std::exception& error) {
        std::cerr << halvorn::kRunFailed << ": " << error.what() << '\n';
    } catch (...) {
        std::cerr << halvorn::kRunFailed << '\n';
    }
    return 1;
}
