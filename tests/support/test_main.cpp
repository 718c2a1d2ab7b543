#include "support/screen_helpers.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Screens are tested headless; listing the tests needs no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test ever hands a file or a preview to the real desktop.
    sdelka::test::DesktopLog desktop;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
