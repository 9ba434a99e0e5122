#include "tree/file_commands.hpp"

#include "core/durable_files.hpp"
#include "core/files.hpp"
#include "core/paths.hpp"
#include "core/typed_names.hpp"
#include "midi/midi_file.hpp"
#include "midi/writer.hpp"
#include "tree/file_ops.hpp"
#include "tree/tree_event.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tree {
namespace {

constexpr std::string_view MIDI_FILE_FILTER = "MIDI files (*.mid *.midi *.rmi)";

// The name to use, or nothing when the prompt was cancelled or the name refused.
std::optional<std::string> askName(core::Context& context, const std::string& question,
                                   core::NameFor use) {
    const auto typed = context.popups.prompt(question);
    return typed ? core::acceptName(context.popups, *typed, use) : std::nullopt;
}

// The change itself was made, so a folder the rebuild cannot list is no popup: the console
// names it.
void rebuildTree(core::Context& context) {
    for (const auto& error : reloadTree(context)) {
        context.console << error.text() << '\n';
    }
}

// The root may be named by a relative path and still be the folder a node leads to.
bool isRootSelected(const core::EditorState& state) {
    return state.selected_path == state.STARTING_PATH ||
           sameEntry(state.selected_path, state.STARTING_PATH);
}

bool refuseRoot(core::Context& context) {
    if (!isRootSelected(context.state)) {
        return false;
    }
    context.popups.message("The root folder cannot be renamed or deleted");
    return true;
}

// FAT and exFAT compare names without regard to case; ASCII letters are the ones that matter on
// a card, and any other difference still ends in the "already exists" refusal.
bool differsOnlyInCase(std::string_view first, std::string_view second) {
    return first != second && core::equalIgnoringAsciiCase(first, second);
}

std::string nameOf(std::string_view path) {
    return std::string(core::baseName(path));
}

// Move's steps once the file and the folder are known. Never overwrites; the file's own folder
// holds the file itself under that name.
void moveFileInto(core::Context& context, const core::TreeKey& file, std::string_view folder) {
    const core::PathText destination = core::joinPath(folder, nameOf(file));
    if (core::nameTaken(destination)) {
        context.popups.message(destination + " already exists.");
        return;
    }
    context.console << "Move file " << file << ' ' << folder << '\n';
    if (const auto error = moveFileTo(file, destination)) {
        context.popups.message(error->text());
        return;
    }
    rebuildTree(context);
}

// Copy's steps once the destination is known; true when the copy was made.
bool copyFileReporting(core::Context& context, std::string_view file,
                       const core::PathText& destination, core::ExistingEntry existing) {
    context.console << "Copy file " << file << ' ' << destination << '\n';
    if (const auto error = core::copyFile(file, destination, existing)) {
        context.popups.message(error->text());
        return false;
    }
    return true;
}

// The folder a drop lands in: the folder under the pointer, the folder of the file under it,
// or the root for the tree's empty space; nothing when the node is no longer in the tree.
std::optional<core::TreeKey> dropFolder(const core::EditorState& state,
                                        const core::TreeKey& target_key) {
    if (target_key.empty()) {
        return state.STARTING_PATH;
    }
    const core::Node* node = state.treedata.find(target_key);
    if (node == nullptr || node->type.empty()) {
        return std::nullopt;
    }
    if (node->isDir()) {
        return node->key;
    }
    return node->parent_key.empty() ? state.STARTING_PATH : node->parent_key;
}

// One entry dropped from another program: copied into the folder unless something there has
// its name. True when the copy was made.
bool copyDroppedEntry(core::Context& context, const std::string& path,
                      const core::TreeKey& folder) {
    if (isFolder(path)) {
        context.popups.message(path + " is a folder: only files can be copied");
        return false;
    }
    if (!isRegularFile(path)) {
        context.popups.message(path + " is not a file: only files can be copied");
        return false;
    }
    const core::PathText destination = core::joinPath(folder, nameOf(path));
    if (core::nameTaken(destination)) {
        context.popups.message(destination + " already exists.");
        return false;
    }
    return copyFileReporting(context, path, destination, core::ExistingEntry::Keep);
}

bool isStandardMidiFile(std::string_view path) {
    const std::string extension = core::asciiLower(core::extensionOf(core::baseName(path)));
    constexpr std::array EXTENSIONS = {".mid", ".midi", ".rmi"};
    return std::find(EXTENSIONS.begin(), EXTENSIONS.end(), extension) != EXTENSIONS.end();
}

// "song.mid" becomes "song.srq".
std::string commandFileName(std::string_view source) {
    const std::string_view name = core::baseName(source);
    const std::string_view extension = core::extensionOf(name);
    return std::string(name.substr(0, name.size() - extension.size())) +
           std::string(core::COMMAND_EXTENSION);
}

// Reads the Standard MIDI File at source and writes its rows as a new command file in the
// folder, never in the place of another. The new file's path, or nothing after a popup that
// says why.
std::optional<core::PathText> importInto(core::Context& context, const std::string& source,
                                         const core::TreeKey& folder) {
    auto read = core::readWholeFile(source);
    if (const auto* error = std::get_if<core::FileError>(&read)) {
        context.popups.message(error->text());
        return std::nullopt;
    }
    auto parsed = midi::readMidiFile(std::get<core::FileBytes>(read));
    if (const auto* refusal = std::get_if<midi::MidiFileRefusal>(&parsed)) {
        context.popups.message("Not a readable MIDI file: " + refusal->reason + ": " + source);
        return std::nullopt;
    }
    const auto& content = std::get<midi::MidiFileContent>(parsed);
    const core::PathText destination = core::joinPath(folder, commandFileName(source));
    if (core::nameTaken(destination)) {
        context.popups.message(destination + " already exists.");
        return std::nullopt;
    }
    context.console << "Import MIDI file " << source << ' ' << destination << '\n';
    if (content.meta_events > 0 || content.sysex_messages > 0) {
        context.console << "Left out: " << content.meta_events << " meta events, "
                        << content.sysex_messages << " system exclusive messages\n";
    }
    if (content.damage) {
        context.console << "Imported what was complete: " << *content.damage << '\n';
    }
    const std::vector<std::uint8_t> bytes = midi::encodeRows(content.rows);
    if (const auto error = core::writeNewFile(destination, bytes)) {
        context.popups.message(error->text());
        return std::nullopt;
    }
    return destination;
}

} // namespace

void importMidiFile(core::Context& context, const core::Event& /*event*/) {
    const core::TreeKey folder = core::folderOfSelection(context.state);
    const auto source = context.popups.chooseFileToOpen("Import MIDI File", MIDI_FILE_FILTER);
    if (!source) {
        return;
    }
    if (const auto imported = importInto(context, *source, folder)) {
        rebuildTree(context);
        // By the tree's key, which is joined as the system joins paths.
        core::selectNewFile(context, core::childKey(folder, core::baseName(*imported)));
    }
}

void newFolder(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    const core::TreeKey& parent =
        core::isDirSelected(state) ? state.selected_path : state.STARTING_PATH;
    const auto name =
        askName(context, "Name for new folder in " + nameOf(parent), core::NameFor::Folder);
    if (!name) {
        return;
    }
    const core::PathText new_path = core::joinPath(parent, *name);
    if (isFolder(new_path)) {
        context.popups.message(new_path + " already exists.");
        return;
    }
    context.console << "Create Folder " << new_path << '\n';
    if (const auto error = makeFolder(new_path)) {
        context.console << error->text() << '\n';
        return;
    }
    rebuildTree(context);
}

void newFile(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    if (!core::isDirSelected(state)) {
        context.popups.message("You must select a folder to contain the new file first");
        return;
    }
    const auto name = askName(context, "Name for new file in " + nameOf(state.selected_path),
                              core::NameFor::CommandFile);
    if (!name) {
        return;
    }
    const core::PathText new_path = core::joinPath(state.selected_path, *name);
    context.console << "Create file " << new_path << '\n';
    if (isFile(new_path)) {
        return; // an existing file keeps its bytes
    }
    if (const auto error = core::writeNewFile(new_path, {})) {
        context.popups.message(error->text());
        return;
    }
    rebuildTree(context);
}

void renameFile(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    if (refuseRoot(context)) {
        return;
    }
    const core::TreeKey& old_path = state.selected_path;
    const bool file = core::isFileSelected(state);
    if (!file && !core::isDirSelected(state)) {
        return;
    }
    const auto typed = context.popups.prompt("New name for:" + old_path);
    if (!typed) {
        return;
    }
    const auto name = core::acceptName(context.popups, *typed,
                                       file ? core::NameFor::RenamedFile : core::NameFor::Folder,
                                       core::baseName(old_path));
    if (!name) {
        return;
    }
    if (file) {
        const std::string_view extension = core::extensionOf(*typed);
        context.console << std::string_view(*typed).substr(0, typed->size() - extension.size())
                        << " extension: " << extension << '\n';
    }
    const core::PathText new_path = core::joinPath(core::containingFolder(old_path), *name);
    // On a card "Song.srq" is found where "song.srq" stands: the same entry, not another one.
    // FUSE drivers for FAT give each spelling its own inode number, so the folder's listing
    // decides: no entry spelled exactly so means the name found is the entry itself.
    const bool case_only = differsOnlyInCase(core::baseName(old_path), *name) &&
                           (sameEntry(new_path, old_path) ||
                            !folderListsExactName(core::containingFolder(old_path), *name));
    if (core::nameTaken(new_path) && !case_only) {
        context.popups.message(new_path + " already exists.");
        return;
    }
    context.console << "Rename: " << old_path << ' ' << new_path << '\n';
    const auto error =
        case_only ? changeLetterCase(old_path, new_path) : renameEntry(old_path, new_path);
    if (error) {
        context.popups.message(error->text());
        return;
    }
    rebuildTree(context);
}

void moveFile(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    getFolders(context);
    if (!core::isFileSelected(state)) {
        context.popups.message("You must select a file to move first");
        return;
    }
    const std::string name = nameOf(state.selected_path);
    const auto folder =
        context.popups.chooseFolder("Destination folder for :" + name, state.STARTING_PATH);
    if (!folder || !isFolder(*folder)) {
        context.popups.message("You must provide an existing destination folder");
        return;
    }
    moveFileInto(context, state.selected_path, *folder);
}

void copyFile(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    if (!core::isFileSelected(state)) {
        context.popups.message("You must select a file to copy first");
        return;
    }
    const std::string name = nameOf(state.selected_path);
    const auto folder =
        context.popups.chooseFolder("Destination folder for: " + name, state.STARTING_PATH);
    if (!folder || !isFolder(*folder)) {
        context.popups.message("You must select a destination for the copy");
        return;
    }
    const core::PathText destination = core::joinPath(*folder, name);
    if (sameEntry(destination, state.selected_path)) {
        context.popups.message(destination + " already exists.");
        return;
    }
    if (copyFileReporting(context, state.selected_path, destination,
                          core::ExistingEntry::Replace)) {
        rebuildTree(context);
    }
}

void dropFile(core::Context& context, const core::Event& event) {
    const auto& state = context.state;
    const core::Node* node = state.treedata.find(event.drop.dragged_key);
    if (node == nullptr || node->isDir() || node->type.empty()) {
        context.popups.message("You must select a file to move first");
        return;
    }
    const auto folder = dropFolder(state, event.drop.target_key);
    if (!folder || !isFolder(*folder)) {
        context.popups.message("You must provide an existing destination folder");
        return;
    }
    moveFileInto(context, event.drop.dragged_key, *folder);
}

void dropFiles(core::Context& context, const core::Event& event) {
    const auto folder = dropFolder(context.state, event.drop.target_key);
    if (!folder || !isFolder(*folder)) {
        context.popups.message("You must select a destination for the copy");
        return;
    }
    bool changed = false;
    for (const std::string& path : event.drop.paths) {
        if (isStandardMidiFile(path) && isRegularFile(path)) {
            changed = importInto(context, path, *folder).has_value() || changed;
        } else {
            changed = copyDroppedEntry(context, path, *folder) || changed;
        }
    }
    if (changed) {
        rebuildTree(context);
    }
}

void deleteFile(core::Context& context, const core::Event& /*event*/) {
    const auto& state = context.state;
    if (refuseRoot(context)) {
        return;
    }
    const core::TreeKey& path = state.selected_path;
    const bool file = core::isFileSelected(state);
    if (!file && !core::isDirSelected(state)) {
        return;
    }
    if (context.popups.yesNo("Delete:" + nameOf(path)) != "Yes") {
        return;
    }
    if (file ? !isFile(path) : !isFolder(path)) {
        return; // gone since it was selected
    }
    context.console << (file ? "Delete file " : "Delete folder ") << path << '\n';
    if (const auto error = file ? removeFile(path) : removeEmptyFolder(path)) {
        context.console << error->text() << '\n';
        return;
    }
    rebuildTree(context);
}

} // namespace tree
