#include <QApplication>
#include <gtest/gtest.h>

// The main of every test of Qt widgets: one application object for the whole run, and no
// display needed. The platform is set here because ctest's environment property does not
// reach gtest_discover_tests' discovery run, which starts this program too.
int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
