#include <gtest/gtest.h>

#include <QApplication>

// The pages are real Qt Quick items in a window, and the controller's queued
// answers need an application object on this thread.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
