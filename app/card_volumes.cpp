#include "app/card_volumes.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {
namespace {

constexpr std::array<std::string_view, 3> REMOVABLE_ROOTS = {"/media/", "/run/media/", "/mnt/"};

// The mount table writes blanks, tabs, newlines and backslashes in paths as octal escapes.
std::string unescapeMountPath(std::string_view field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto digit = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
            if (digit(i + 1) && digit(i + 2) && digit(i + 3)) {
                path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                          (field[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return path;
}

bool onRemovableRoot(const std::string& mount_point) {
    for (const auto root : REMOVABLE_ROOTS) {
        if (mount_point.size() > root.size() && mount_point.starts_with(root)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string>
syxFoldersOnVolumes(std::string_view mount_table,
                    const std::function<bool(const std::string&)>& is_folder) {
    std::vector<std::string> folders;
    std::istringstream lines{std::string(mount_table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mount_point;
        if (!(fields >> device >> mount_point)) {
            continue;
        }
        mount_point = unescapeMountPath(mount_point);
        if (!onRemovableRoot(mount_point)) {
            continue;
        }
        std::string syx = mount_point + "/syx";
        if (is_folder(syx) && std::find(folders.begin(), folders.end(), syx) == folders.end()) {
            folders.push_back(std::move(syx));
        }
    }
    return folders;
}

std::vector<std::string> syxFoldersOnThisMachine() {
    const auto is_folder = [](const std::string& path) {
        std::error_code code;
        return std::filesystem::is_directory(path, code);
    };
#ifdef __APPLE__
    std::vector<std::string> folders;
    std::error_code code;
    for (const auto& volume : std::filesystem::directory_iterator("/Volumes", code)) {
        std::string syx = volume.path().string() + "/syx";
        if (is_folder(syx)) {
            folders.push_back(std::move(syx));
        }
    }
    return folders;
#else
    std::ifstream mounts("/proc/self/mounts");
    std::stringstream table;
    table << mounts.rdbuf();
    return syxFoldersOnVolumes(table.str(), is_folder);
#endif
}

} // namespace app
