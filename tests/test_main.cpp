#include <cstdio>
#include <gtest/gtest.h>

// The main of every GoogleTest program but the Qt one. Its first line, on standard error, which
// nothing buffers, tells scripts/wine-run.sh that the program started: a program that never
// wrote it was not started by wine and is tried again, while one that crashed after it failed.
int main(int argc, char** argv) {
    std::fputs("test main started\n", stderr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
