#include "app/parent_console.hpp"

#include <cstdio>
#include <windows.h>

namespace app {

void writeLogToParentConsole() {
    // Output sent to a file or a pipe reaches the program as its standard output already.
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE &&
        GetFileType(given) != FILE_TYPE_UNKNOWN) {
        return;
    }
    // Started from Explorer or the Start menu: no console, and none is made.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) == 0) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) == 0) {
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

} // namespace app
