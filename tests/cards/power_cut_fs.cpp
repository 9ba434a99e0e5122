// A file system in which the power can go at any operation, for tests/power_cut_test.cpp. It
// serves a lower folder as it was at mount, and changes that folder only as far as a device keeps
// what it was asked to keep: a file's written bytes once the file is flushed (fsync), its name in
// a folder at once or, with --folders-wait, once that folder is flushed too (fsync of the folder,
// as a card's FAT file system writes one folder's entries at a time). Readers see everything as
// done. At operation --cut the power goes: that operation and every later one fail with EIO, and
// nothing more reaches the lower folder, so what was never flushed is lost at unmount. With
// --fold-case, names compare without regard to ASCII letter case, as a card's do, each kept as it
// was spelled when it was made or renamed.
//
// Operations are counted from the first look at the name CONTROL_START in the root (which is no
// entry, and is never listed), so that the test's own reading of the card before a command is not
// among them. Every operation is counted but two: the look at an entry's attributes, which the
// system makes before nearly every other operation and which changes nothing (the power still
// goes at the operation it comes before), and the last close of a file, which the system sends
// when it chooses. The count is written to --report when the file system ends.
//
//   power_cut_fs --lower DIR [--folders-wait] [--fold-case] [--cut N] [--report FILE]
//                [--ready-fd FD] MOUNTPOINT
//   power_cut_fs --probe MOUNTPOINT      mounts and unmounts at once; fails with the reason
#define FUSE_USE_VERSION 31

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <fuse.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;
using Id = std::uint64_t;

constexpr std::string_view CONTROL_START = "/.power-cut-start";
constexpr Id ROOT = 1;

struct Node {
    bool folder = false;
    mode_t mode = 0644;
    timespec changed{};
    Bytes bytes;                               // what readers see
    Bytes synced;                              // what the last fsync made the device keep
    std::map<std::string, Id> entries;         // a folder's names as readers see them
    std::map<std::string, Id> durable_entries; // and as the device keeps them
};

struct PowerCutFs {
    fs::path lower;
    bool folders_wait = false;
    bool fold_case = false;
    std::uint64_t cut_at = 0; // 0: the power stays on until unmount
    int ready_fd = -1;

    std::vector<Node> nodes{2}; // by Id; 0 is none
    bool counting = false;
    std::uint64_t counted = 0;
    bool power_gone = false;
    std::vector<std::string> faults; // of this file system itself, reported
};

PowerCutFs& state() {
    return *static_cast<PowerCutFs*>(fuse_get_context()->private_data);
}

timespec now() {
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

// Every operation passes here first: counted, where it is, once counting started; refused from
// the cut on.
int powered(bool counted = true) {
    PowerCutFs& fs = state();
    if (fs.power_gone) {
        return -EIO;
    }
    if (counted && fs.counting && ++fs.counted == fs.cut_at) {
        fs.power_gone = true;
        return -EIO;
    }
    return 0;
}

// ---- the lower folder, made to hold exactly what the device keeps

Bytes readLower(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Id loadLower(PowerCutFs& fs, const fs::path& path) {
    const Id id = fs.nodes.size();
    fs.nodes.emplace_back();
    Node loaded;
    const auto status = fs::status(path);
    loaded.mode = static_cast<mode_t>(status.permissions()) & 07777;
    loaded.changed = now();
    if (fs::is_directory(status)) {
        loaded.folder = true;
        for (const auto& entry : fs::directory_iterator(path)) {
            const Id child = loadLower(fs, entry.path());
            loaded.entries.emplace(entry.path().filename().string(), child);
        }
        loaded.durable_entries = loaded.entries;
    } else {
        loaded.bytes = readLower(path);
        loaded.synced = loaded.bytes;
    }
    fs.nodes[id] = std::move(loaded);
    return id;
}

// The lower folder at path made to match what the device keeps of folder, recursively. A folder
// reached twice (a folder's name kept in two folders) is written once.
void writeLowerFolder(PowerCutFs& fs, const fs::path& path, Id folder, std::set<Id>& written) {
    if (!written.insert(folder).second) {
        return;
    }
    const auto& keeps = fs.nodes[folder].durable_entries;
    for (const auto& entry : fs::directory_iterator(path)) {
        const auto kept = keeps.find(entry.path().filename().string());
        if (kept == keeps.end() || fs.nodes[kept->second].folder != entry.is_directory()) {
            fs::remove_all(entry.path());
        }
    }
    for (const auto& [name, id] : keeps) {
        const Node& node = fs.nodes[id];
        const fs::path at = path / name;
        if (node.folder) {
            fs::create_directory(at);
            writeLowerFolder(fs, at, id, written);
        } else if (!fs::exists(at) || readLower(at) != node.synced) {
            std::ofstream(at, std::ios::binary | std::ios::trunc)
                .write(node.synced.data(), static_cast<std::streamsize>(node.synced.size()));
        }
    }
}

void writeLower(PowerCutFs& fs) {
    std::set<Id> written;
    try {
        writeLowerFolder(fs, fs.lower, ROOT, written);
    } catch (const fs::filesystem_error& error) {
        fs.faults.push_back(std::string("the lower folder could not be written: ") + error.what());
    }
}

// A folder's names as readers see them become what the device keeps of it.
void keepFolder(PowerCutFs& fs, Id folder) {
    fs.nodes[folder].durable_entries = fs.nodes[folder].entries;
    writeLower(fs);
}

// A change of names in these folders: kept at once, or left for their flush.
void folderChanged(PowerCutFs& fs, std::initializer_list<Id> folders) {
    if (fs.folders_wait) {
        return;
    }
    for (const Id folder : folders) {
        fs.nodes[folder].durable_entries = fs.nodes[folder].entries;
    }
    writeLower(fs);
}

// ---- paths as readers see them

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entry a name finds in a folder: its own spelling, or with --fold-case any other.
std::map<std::string, Id>::const_iterator lookUp(const PowerCutFs& fs, const Node& folder,
                                                 const std::string& name) {
    const auto exact = folder.entries.find(name);
    if (exact != folder.entries.end() || !fs.fold_case) {
        return exact;
    }
    return std::find_if(folder.entries.begin(), folder.entries.end(), [&](const auto& entry) {
        return std::ranges::equal(entry.first, name, {}, lowerAscii, lowerAscii);
    });
}

struct Found {
    Id id = 0;
    int error = 0;
};

Found find(const PowerCutFs& fs, std::string_view path) {
    Id at = ROOT;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) {
            continue;
        }
        const Node& node = fs.nodes[at];
        if (!node.folder) {
            return {0, -ENOTDIR};
        }
        const auto entry = lookUp(fs, node, std::string(name));
        if (entry == node.entries.end()) {
            return {0, -ENOENT};
        }
        at = entry->second;
    }
    return {at, 0};
}

// The folder that holds path's last name, and that name.
struct Place {
    Id folder = 0;
    std::string name;
    int error = 0;
};

Place placeOf(const PowerCutFs& fs, std::string_view path) {
    const auto slash = path.rfind('/');
    const Found folder = find(fs, path.substr(0, slash));
    if (folder.error != 0) {
        return {0, {}, folder.error};
    }
    if (!fs.nodes[folder.id].folder) {
        return {0, {}, -ENOTDIR};
    }
    return {folder.id, std::string(path.substr(slash + 1)), 0};
}

Id entryAt(const PowerCutFs& fs, const Place& place) {
    const Node& folder = fs.nodes[place.folder];
    const auto entry = lookUp(fs, folder, place.name);
    return entry == folder.entries.end() ? 0 : entry->second;
}

// Removes the entry the place's name finds, however it is spelled.
void removeAt(PowerCutFs& fs, const Place& place) {
    Node& folder = fs.nodes[place.folder];
    folder.entries.erase(lookUp(fs, folder, place.name));
}

// The open file's or folder's node where there is one, which may have been renamed or removed
// since.
Found nodeOf(const PowerCutFs& fs, const char* path, const fuse_file_info* file) {
    if (file != nullptr && file->fh != 0) {
        return {file->fh, 0};
    }
    if (path == nullptr) {
        return {0, -ENOENT};
    }
    return find(fs, path);
}

Id newNode(PowerCutFs& fs, bool folder, mode_t mode) {
    Node node;
    node.folder = folder;
    node.mode = mode & 07777;
    node.changed = now();
    fs.nodes.push_back(std::move(node));
    return fs.nodes.size() - 1;
}

void describe(const PowerCutFs& fs, Id id, struct stat* status) {
    const Node& node = fs.nodes[id];
    *status = {};
    status->st_ino = id;
    status->st_mode = (node.folder ? S_IFDIR : S_IFREG) | node.mode;
    status->st_nlink = node.folder ? 2 : 1;
    status->st_uid = getuid();
    status->st_gid = getgid();
    status->st_size = static_cast<off_t>(node.bytes.size());
    status->st_blocks = (status->st_size + 511) / 512;
    status->st_blksize = 4096;
    status->st_atim = status->st_mtim = status->st_ctim = node.changed;
}

// ---- the operations

void* initialise(fuse_conn_info* /*connection*/, fuse_config* config) {
    // Every look goes to this file system, which sees each operation and numbers them alike in
    // every run.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->auto_cache = 0;
    // A removed file that is still open is removed, not renamed to a hidden name.
    config->hard_remove = 1;
    config->nullpath_ok = 1;
    PowerCutFs& fs = state();
    if (fs.ready_fd >= 0) {
        const char ready = 'r';
        if (write(fs.ready_fd, &ready, 1) != 1) {
            fs.faults.emplace_back("could not say that the file system is ready");
        }
        close(fs.ready_fd);
        fs.ready_fd = -1;
    }
    return &fs;
}

int getAttributes(const char* path, struct stat* status, fuse_file_info* file) {
    PowerCutFs& fs = state();
    if (path != nullptr && path == CONTROL_START && file == nullptr) {
        fs.counting = true;
        fs.counted = 0;
        return -ENOENT;
    }
    if (const int refused = powered(false)) {
        return refused;
    }
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    describe(fs, found.id, status);
    return 0;
}

int openFolder(const char* path, fuse_file_info* folder) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = find(fs, path);
    if (found.error != 0) {
        return found.error;
    }
    if (!fs.nodes[found.id].folder) {
        return -ENOTDIR;
    }
    folder->fh = found.id;
    return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
               fuse_file_info* folder, fuse_readdir_flags /*flags*/) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, folder);
    if (found.error != 0) {
        return found.error;
    }
    if (!fs.nodes[found.id].folder) {
        return -ENOTDIR;
    }
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const auto& [name, id] : fs.nodes[found.id].entries) {
        struct stat status {};
        describe(fs, id, &status);
        fill(buffer, name.c_str(), &status, 0, fuse_fill_dir_flags{});
    }
    return 0;
}

int makeFolder(const char* path, mode_t mode) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Place place = placeOf(fs, path);
    if (place.error != 0) {
        return place.error;
    }
    if (entryAt(fs, place) != 0) {
        return -EEXIST;
    }
    const Id id = newNode(fs, true, mode);
    fs.nodes[place.folder].entries[place.name] = id;
    fs.nodes[place.folder].changed = now();
    folderChanged(fs, {place.folder});
    return 0;
}

int createFile(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Place place = placeOf(fs, path);
    if (place.error != 0) {
        return place.error;
    }
    if (entryAt(fs, place) != 0) {
        return -EEXIST;
    }
    const Id id = newNode(fs, false, mode);
    fs.nodes[place.folder].entries[place.name] = id;
    fs.nodes[place.folder].changed = now();
    file->fh = id;
    file->direct_io = 1;
    folderChanged(fs, {place.folder});
    return 0;
}

int openFile(const char* path, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = find(fs, path);
    if (found.error != 0) {
        return found.error;
    }
    if (fs.nodes[found.id].folder) {
        return -EISDIR;
    }
    if ((file->flags & O_TRUNC) != 0) {
        fs.nodes[found.id].bytes.clear();
    }
    file->fh = found.id;
    file->direct_io = 1;
    return 0;
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    const Bytes& bytes = fs.nodes[found.id].bytes;
    const auto from = std::min(static_cast<size_t>(offset), bytes.size());
    const auto count = std::min(size, bytes.size() - from);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, buffer);
    return static_cast<int>(count);
}

int writeFile(const char* path, const char* buffer, size_t size, off_t offset,
              fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    Node& node = fs.nodes[found.id];
    const auto end = static_cast<size_t>(offset) + size;
    if (node.bytes.size() < end) {
        node.bytes.resize(end);
    }
    std::copy_n(buffer, size, node.bytes.begin() + offset);
    node.changed = now();
    return static_cast<int>(size);
}

int truncateFile(const char* path, off_t size, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    if (fs.nodes[found.id].folder) {
        return -EISDIR;
    }
    fs.nodes[found.id].bytes.resize(static_cast<size_t>(size));
    fs.nodes[found.id].changed = now();
    return 0;
}

// The bytes written so far are what the device keeps of the file, under whatever names the
// device keeps for it.
int flushFile(const char* path, int /*data_only*/, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    fs.nodes[found.id].synced = fs.nodes[found.id].bytes;
    writeLower(fs);
    return 0;
}

int flushFolder(const char* path, int /*data_only*/, fuse_file_info* folder) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, folder);
    if (found.error != 0) {
        return found.error;
    }
    keepFolder(fs, found.id);
    return 0;
}

// close(): a step that fails once the power is gone, and keeps nothing.
int closing(const char* /*path*/, fuse_file_info* /*file*/) {
    return powered();
}

// The system sends the last close of a file on a thread of its own, at a moment of its own
// choosing: not counted, so that the numbers stay the same in every run.
int released(const char* /*path*/, fuse_file_info* /*file*/) {
    return 0;
}

int removeEntry(const char* path, bool folder) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Place place = placeOf(fs, path);
    if (place.error != 0) {
        return place.error;
    }
    const Id id = entryAt(fs, place);
    if (id == 0) {
        return -ENOENT;
    }
    if (fs.nodes[id].folder != folder) {
        return folder ? -ENOTDIR : -EISDIR;
    }
    if (folder && !fs.nodes[id].entries.empty()) {
        return -ENOTEMPTY;
    }
    removeAt(fs, place);
    fs.nodes[place.folder].changed = now();
    folderChanged(fs, {place.folder});
    return 0;
}

int removeFile(const char* path) {
    return removeEntry(path, false);
}

int removeFolder(const char* path) {
    return removeEntry(path, true);
}

bool holds(const PowerCutFs& fs, Id folder, Id inner) {
    if (folder == inner) {
        return true;
    }
    const auto& entries = fs.nodes[folder].entries;
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
        return fs.nodes[entry.second].folder && holds(fs, entry.second, inner);
    });
}

int renameEntry(const char* from, const char* to, unsigned int flags) {
    if (const int refused = powered()) {
        return refused;
    }
    if ((flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) {
        return -EINVAL;
    }
    PowerCutFs& fs = state();
    const Place source = placeOf(fs, from);
    const Place target = placeOf(fs, to);
    if (source.error != 0 || target.error != 0) {
        return source.error != 0 ? source.error : target.error;
    }
    const Id moved = entryAt(fs, source);
    if (moved == 0) {
        return -ENOENT;
    }
    const Id replaced = entryAt(fs, target);
    if (replaced == moved && (!fs.fold_case || source.folder != target.folder)) {
        return 0;
    }
    if (fs.nodes[moved].folder && holds(fs, moved, target.folder)) {
        return -EINVAL;
    }
    if (replaced != 0 && replaced != moved) {
        if ((flags & RENAME_NOREPLACE) != 0) {
            return -EEXIST;
        }
        const Node& there = fs.nodes[replaced];
        if (there.folder != fs.nodes[moved].folder) {
            return there.folder ? -EISDIR : -ENOTDIR;
        }
        if (there.folder && !there.entries.empty()) {
            return -ENOTEMPTY;
        }
    }
    // Another spelling of the entry itself takes the new one.
    removeAt(fs, source);
    if (replaced != 0 && replaced != moved) {
        removeAt(fs, target);
    }
    fs.nodes[target.folder].entries[target.name] = moved;
    fs.nodes[source.folder].changed = fs.nodes[target.folder].changed = now();
    folderChanged(fs, {source.folder, target.folder});
    return 0;
}

// Permission bits and times are not what the tests look at: taken, and kept with the bytes.
int changeMode(const char* path, mode_t mode, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error != 0) {
        return found.error;
    }
    fs.nodes[found.id].mode = mode & 07777;
    return 0;
}

int changeOwner(const char* path, uid_t /*user*/, gid_t /*group*/, fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    return nodeOf(state(), path, file).error;
}

int changeTimes(const char* path, const timespec times[2], fuse_file_info* file) {
    if (const int refused = powered()) {
        return refused;
    }
    PowerCutFs& fs = state();
    const Found found = nodeOf(fs, path, file);
    if (found.error == 0) {
        fs.nodes[found.id].changed = times[1];
    }
    return found.error;
}

int describeVolume(const char* /*path*/, struct statvfs* volume) {
    if (const int refused = powered()) {
        return refused;
    }
    return statvfs(state().lower.c_str(), volume) == 0 ? 0 : -errno;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.init = initialise;
    ops.getattr = getAttributes;
    ops.opendir = openFolder;
    ops.readdir = readFolder;
    ops.releasedir = released;
    ops.mkdir = makeFolder;
    ops.create = createFile;
    ops.open = openFile;
    ops.read = readFile;
    ops.write = writeFile;
    ops.truncate = truncateFile;
    ops.fsync = flushFile;
    ops.fsyncdir = flushFolder;
    ops.flush = closing;
    ops.release = released;
    ops.unlink = removeFile;
    ops.rmdir = removeFolder;
    ops.rename = renameEntry;
    ops.chmod = changeMode;
    ops.chown = changeOwner;
    ops.utimens = changeTimes;
    ops.statfs = describeVolume;
    return ops;
}

int usage(const char* message) {
    std::fprintf(stderr,
                 "power_cut_fs: %s\n"
                 "usage: power_cut_fs --lower DIR [--folders-wait] [--fold-case] [--cut N] "
                 "[--report FILE] [--ready-fd FD] MOUNTPOINT\n"
                 "       power_cut_fs --probe MOUNTPOINT\n",
                 message);
    return 2;
}

template <typename Number> bool parse(const char* text, Number& number) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, number);
    return error == std::errc() && at == end;
}

} // namespace

int main(int argc, char** argv) {
    PowerCutFs fs;
    fs::path report;
    fs::path mount_point;
    bool probe = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--lower" && has_value) {
            fs.lower = argv[++i];
        } else if (option == "--folders-wait") {
            fs.folders_wait = true;
        } else if (option == "--fold-case") {
            fs.fold_case = true;
        } else if (option == "--cut" && has_value) {
            if (!parse(argv[++i], fs.cut_at)) {
                return usage("--cut takes a number");
            }
        } else if (option == "--report" && has_value) {
            report = argv[++i];
        } else if (option == "--ready-fd" && has_value) {
            if (!parse(argv[++i], fs.ready_fd)) {
                return usage("--ready-fd takes a number");
            }
        } else if (option == "--probe") {
            probe = true;
        } else if (!option.starts_with("-") && mount_point.empty()) {
            mount_point = option;
        } else {
            return usage(("unknown option " + std::string(option)).c_str());
        }
    }
    if (mount_point.empty() || (!probe && fs.lower.empty())) {
        return usage("a mount point and a lower folder are needed");
    }
    if (!probe) {
        std::error_code code;
        if (!fs::is_directory(fs.lower, code)) {
            return usage("the lower folder is no folder");
        }
        fs.nodes.resize(1);
        if (loadLower(fs, fs.lower) != ROOT) {
            return usage("the lower folder could not be read");
        }
    }

    const fuse_operations ops = operations();
    char* program = argv[0];
    fuse_args args = FUSE_ARGS_INIT(1, &program);
    fuse* session = fuse_new(&args, &ops, sizeof(ops), &fs);
    if (session == nullptr) {
        std::fputs("power_cut_fs: FUSE did not start\n", stderr);
        fuse_opt_free_args(&args);
        return 1;
    }
    if (fuse_mount(session, mount_point.c_str()) != 0) {
        std::fprintf(stderr, "power_cut_fs: cannot mount %s\n", mount_point.c_str());
        fuse_destroy(session);
        fuse_opt_free_args(&args);
        return 1;
    }
    int status = 0;
    if (!probe) {
        // SIGTERM ends the loop; the file system then unmounts itself, also when the test that
        // started it ends without unmounting it.
        fuse_set_signal_handlers(fuse_get_session(session));
        if (fs.ready_fd >= 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        }
        status = fuse_loop(session);
        fuse_remove_signal_handlers(fuse_get_session(session));
    }
    fuse_unmount(session);
    fuse_destroy(session);
    fuse_opt_free_args(&args);
    if (!report.empty()) {
        std::ofstream out(report);
        out << "operations " << fs.counted << '\n';
        for (const auto& fault : fs.faults) {
            out << "fault " << fault << '\n';
        }
    }
    return status == 0 && fs.faults.empty() ? 0 : 1;
}
