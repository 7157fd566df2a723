#pragma once
// The application's fixed configuration, built into the program, and the two
// windows it can show.

#include <QSize>
#include <QString>
#include <QUrl>

namespace halvorn {

struct AppConfig {
    static constexpr const char* productName = "Halvorn";
    static constexpr const char* version = "1.0.0";
    static constexpr const char* makerLabel = "halvornworks";
    static constexpr const char* bundleIdentifier = "com.halvornworks.halvorn";
    static constexpr const char* packageName = "halvorn";
    static constexpr const char* description = "Native shell for Halvorn";
    static constexpr const char* authors = "Halvorn contributors";
};

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kContainerBrowserLabel = "container-browser";

// The start-up sound, bundled with the program.
inline constexpr const char* kReadySoundUrl = "qrc:/audio/startup-ready.wav";

// Failure texts of the start-up.
inline constexpr const char* kContextBuildFailed = "error while building Halvorn";
inline constexpr const char* kRunFailed = "error while running Halvorn";
inline constexpr int kContextBuildExitStatus = 101;

struct WindowSpec {
    QString label;
    QString title;
    QUrl view;
    QSize size;
    QSize minimumSize;
    bool resizable = true;
    bool maximizable = true;
};

WindowSpec mainWindowSpec();
WindowSpec containerBrowserWindowSpec();

}  // namespace halvorn
