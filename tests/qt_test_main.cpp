#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// The main of every test of Qt widgets: one application object for the whole run, and no
// display needed. The platform is set here because ctest's environment property does not
// reach gtest_discover_tests' discovery run, which starts this program too. The first line, on
// standard error, tells scripts/wine-run.sh that wine started the program.
int main(int argc, char* argv[]) {
    std::fputs("test main started\n", stderr);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
