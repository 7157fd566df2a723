#include <gtest/gtest.h>

#include <QGuiApplication>

// The components are real Qt Quick items in a window: they need a GUI
// application object (offscreen platform in tests).
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
