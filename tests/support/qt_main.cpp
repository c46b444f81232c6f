// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: a QApplication on the offscreen platform (or the one that
// KR_TEST_PLATFORM names for the program), then every test.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

#ifndef KR_TEST_PLATFORM
#define KR_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", KR_TEST_PLATFORM);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
