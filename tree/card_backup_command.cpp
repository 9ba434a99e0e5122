#include "tree/card_backup_command.hpp"

#include "core/card_backup.hpp"
#include "tree/file_ops.hpp"

#include <ctime>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tree {
namespace {

// The window's thread is the only one that asks the time of day.
std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    return *std::localtime(&now); // NOLINT(concurrency-mt-unsafe)
}

} // namespace

void backUpCard(core::Context& context, const core::Event& /*event*/) {
    const core::TreeKey& root = context.state.STARTING_PATH;
    const auto folder = context.popups.chooseFolder("Folder to put the backup of the card in", "");
    if (!folder) {
        return;
    }
    if (!isFolder(*folder)) {
        context.popups.message("You must provide an existing destination folder");
        return;
    }
    if (core::isInsideFolder(*folder, root)) {
        context.popups.message("A backup cannot go inside the card: " + *folder);
        return;
    }
    const core::PathText copy = core::freeBackupPath(*folder, core::backupFolderName(localNow()));
    context.console << "Back up card " << root << ' ' << copy << '\n';
    context.console.flush();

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
        return;
    }
    if (result.stopped) {
        context.console << "Back-up cancelled: nothing was kept\n";
        return;
    }
    context.console << "Backed up: " << result.files << " files, " << result.bytes << " bytes\n";
    if (result.left_out > 0) {
        context.console << "Left out: " << result.left_out
                        << " entries that are neither files nor folders\n";
    }
}

} // namespace tree
