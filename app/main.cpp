// The halvorn executable: builds the application object and runs it.

#include <QApplication>
#include <exception>
#include <iostream>
#include <optional>

#include "app/halvorn_application.h"

int main(int argc, char** argv) {
    // Nothing is taken from the command line: Qt sees the program name only.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("halvorn"), nullptr};
    try {
        QApplication app(qtArgc, qtArgv);
        halvorn::applyAppIdentity();
        halvorn::loadBundledFonts(app);

        halvorn::HalvornApplication halvorn;
        std::optional<QString> failure;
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
