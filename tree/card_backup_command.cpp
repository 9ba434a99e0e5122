/*
 * Copies the whole card into a new folder at a place the user chooses, and reports how that went.
 * Questions and refusals come first, so the copy starts only once the destination has passed. A
 * worker thread then copies while the window's thread waits in a popup; they share the progress
 * object meanwhile, and the result is read after the join. The returned flag tells a caller
 * whether a complete copy stands.
 */
#include "tree/card_backup_command.hpp"

#include "core/card_backup.hpp"
#include "tree/file_ops.hpp"

#include <cstddef>
#include <ctime>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tree {
namespace {

// The window's thread is the only one that asks the time of day.
std::tm localNow() {
    // localtime returns a pointer to storage it reuses between calls, so the value is copied out
    // at once.
    const std::time_t now = std::time(nullptr);
    return *std::localtime(&now); // NOLINT(concurrency-mt-unsafe)
}

// The copy is kept without what could not be read: the console lists every entry missing, and the
// popup, returned, says so too, listing them up to a screenful.
std::string reportIncomplete(core::Context& context, const core::BackupResult& result) {
    const std::string summary = "Incomplete backup in " + result.folder + ": " +
                                std::to_string(result.files) + " files, " +
                                std::to_string(result.bytes) + " bytes copied, " +
                                std::to_string(result.missing.size()) + " missing";
    context.console << summary << '\n';
    std::string popup = summary;
    // The loop runs past the popup's limit because the console gets them all: with 12 missing, the
    // popup shows 10 and then "and 2 more".
    for (std::size_t i = 0; i < result.missing.size(); ++i) {
        const std::string line = result.missing[i].text();
        context.console << "Missing: " << line << '\n';
        if (i < BACKUP_POPUP_MISSING_LINES) {
            popup += '\n' + line;
        }
    }
    if (result.missing.size() > BACKUP_POPUP_MISSING_LINES) {
        popup += "\nand " + std::to_string(result.missing.size() - BACKUP_POPUP_MISSING_LINES) +
                 " more: the console lists them all";
    }
    if (result.not_renamed) {
        context.console << "Could not add \"(incomplete)\" to its name: "
                        << result.not_renamed->text() << '\n';
    }
    // Returned rather than shown, so that the caller can finish its console lines before the popup
    // opens.
    return popup;
}

} // namespace

bool backUpWholeCard(core::Context& context) {
    const core::TreeKey& root = context.state.STARTING_PATH;
    const auto folder = context.popups.chooseFolder("Folder to put the backup of the card in", "");
    if (!folder) {
        return false;
    }
    if (!isFolder(*folder)) {
        context.popups.message("You must provide an existing destination folder");
        return false;
    }
    if (core::isInsideFolder(*folder, core::wholeCard(root))) {
        context.popups.message("A backup cannot go inside the card: " + *folder);
        return false;
    }
    const core::PathText copy = core::freeBackupPath(*folder, core::backupFolderName(localNow()));
    context.console << "Back up card " << root << ' ' << copy << '\n';
    context.console.flush();

    // Both stand outside the block because the worker uses them by reference and must be joined
    // before they go.
    core::BackupProgress progress;
    core::BackupResult result;
    {
        std::jthread worker([&](std::stop_token stop) {
            result = core::backUpFolder(root, copy.text(), progress, std::move(stop));
        });
        const bool finished =
            context.popups.waitFor("Backing up the card...", [&]() -> std::optional<double> {
                if (progress.over) {
                    return std::nullopt;
                }
                // Read once, so that the test for 0 and the division see the same value: 50 of 200
                // bytes gives 0.25.
                const auto total = progress.bytes_total.load();
                return total == 0 ? 0.0
                                  : static_cast<double>(progress.bytes_done.load()) /
                                        static_cast<double>(total);
            });
        if (!finished) {
            worker.request_stop();
        }
    } // the worker is joined here, its copy removed when it stopped
    if (result.error) {
        context.popups.message(result.error->text());
        return false;
    }
    // Judged by the copy's own outcome, not by finished: a Cancel that comes too late to stop the
    // copy is reported as a normal end.
    if (result.stopped) {
        context.console << "Back-up cancelled: nothing was kept\n";
        return false;
    }
    std::string incomplete;
    if (result.missing.empty()) {
        context.console << "Backed up: " << result.files << " files, " << result.bytes
                        << " bytes\n";
    } else {
        incomplete = reportIncomplete(context, result);
    }
    // These entries do not count as missing, so the backup can still return true.
    if (result.left_out > 0) {
        context.console << "Left out: " << result.left_out
                        << " entries that are neither files nor folders\n";
    }
    if (!incomplete.empty()) {
        context.popups.message(incomplete);
    }
    return incomplete.empty();
}

void backUpCard(core::Context& context, const core::Event& /*event*/) {
    backUpWholeCard(context);
}

} // namespace tree
