/*
 * Searches and transforms the command files under the selected folder. A search ends by opening
 * the chosen hit at its row. A transform first reads the files into a plan, shows a preview, makes
 * a backup if wanted, and only then writes; the reading and the writing each run on a worker
 * thread while the window waits. The last query and the last transform stay in the state to fill
 * the next dialog. Unsaved rows in the list are protected in both: the search asks before dropping
 * them, the transform leaves their file out.
 */
#include "tree/card_commands.hpp"

#include "core/card_search.hpp"
#include "core/card_transform.hpp"
#include "tree/card_backup_command.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tree {
namespace {

// Positions count from 0 and the user's rows from 1, so position 0 reads "1".
std::string rowNumber(std::size_t position) {
    return std::to_string(position + 1);
}

// Runs work on a thread of its own while the window waits with text, progress and Cancel:
// false when the person cancelled, the work then asked to stop and waited for.
template <class Result>
bool runWhileWaiting(core::Context& context, std::string_view text, core::CardProgress& progress,
                     Result& result,
                     const std::function<Result(core::CardProgress&, std::stop_token)>& work) {
    // Declared before the worker, so it is destroyed after the join; result and progress belong to
    // the caller and outlive the thread too.
    std::atomic<bool> over{false};
    std::jthread worker([&](std::stop_token stop) {
        result = work(progress, std::move(stop));
        // Raised after the result is assigned, so the wait cannot end normally on a half-written
        // result.
        over = true;
    });
    const bool finished = context.popups.waitFor(text, [&]() -> std::optional<double> {
        if (over) {
            return std::nullopt;
        }
        // A total of 0 shows as no progress instead of dividing by it; 3 of 12 files gives 0.25.
        const std::size_t total = progress.files_total;
        return total == 0
                   ? 0.0
                   : static_cast<double>(progress.files_done.load()) / static_cast<double>(total);
    });
    if (!finished) {
        worker.request_stop();
    }
    // The worker is joined on the way out, so the caller may read the result even after a Cancel.
    return finished;
}

// A list of files for a popup, a screenful at most, paths below the root.
std::string fileLines(const core::TreeKey& root, const std::vector<core::TreeKey>& files) {
    // Each entry begins with its own line break, so the text can follow a heading directly, and an
    // empty list adds nothing.
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < TRANSFORM_POPUP_FILE_LINES; ++i) {
        text += '\n' + core::pathBelow(root, files[i]);
    }
    if (files.size() > TRANSFORM_POPUP_FILE_LINES) {
        text += "\nand " + std::to_string(files.size() - TRANSFORM_POPUP_FILE_LINES) +
                " more: the console lists them all";
    }
    return text;
}

// The question comes up even when the hit lies in the file already listed, because that file is
// read again and its unsaved rows would go. Any answer but "Yes" leaves list and selection alone.
void openHit(core::Context& context, const core::CardHit& hit) {
    auto& state = context.state;
    const std::string unsaved = core::unsavedChangesText(state);
    if (!unsaved.empty() &&
        context.popups.yesNo("Open " + core::pathBelow(state.STARTING_PATH, hit.file) + " at row " +
                             rowNumber(hit.row) + " and lose the unsaved changes of " +
                             std::string(core::baseName(state.rows_file_path)) + "?") != "Yes") {
        return;
    }
    // Set before either path below starts a load, so the row is known by the time the rows arrive.
    state.row_to_show = core::RowToShow{hit.file, hit.row};
    if (state.selected_path == hit.file) {
        // The tree raises nothing for the node already selected: the file is read here.
        core::loadRows(context, hit.file);
        return;
    }
    context.views.selectTreeNodeLater(hit.file);
}

} // namespace

void findInCard(core::Context& context, const core::Event& /*event*/) {
    auto& state = context.state;
    const core::TreeKey folder = core::folderOfSelection(state);
    auto choice = core::ask(context.popups,
                            core::FindInCardRequest{state.STARTING_PATH, folder,
                                                    core::commandFilesUnder(state.treedata, folder),
                                                    state.card_query});
    if (!choice) {
        return;
    }
    // Kept before the hit is opened, so the query survives when the user then refuses to lose
    // unsaved changes.
    state.card_query = choice->query;
    openHit(context, choice->hit);
}

void transformFiles(core::Context& context, const core::Event& /*event*/) {
    auto& state = context.state;
    const core::TreeKey& root = state.STARTING_PATH;
    const core::TreeKey folder = core::folderOfSelection(state);
    const auto choice =
        core::ask(context.popups, core::TransformFilesRequest{root, folder, state.file_transform});
    if (!choice) {
        return;
    }
    // Remembered as soon as it is chosen, even if the run is later cancelled or refused.
    state.file_transform = *choice;
    const midi::RowTransform& transform = choice->transform;

    std::vector<core::TreeKey> files = core::commandFilesUnder(state.treedata, folder);
    // Rows the user made are never replaced behind their back: that file waits for a save.
    std::optional<core::TreeKey> kept;
    if (!core::unsavedChangesText(state).empty()) {
        // The unsaved file may lie outside the chosen folder; then it is not in the list and
        // nothing is held back.
        const auto listed = std::find(files.begin(), files.end(), state.rows_file_path);
        if (listed != files.end()) {
            kept = *listed;
            files.erase(listed);
        }
    }

    core::CardProgress reading;
    core::TransformPlan plan;
    if (!runWhileWaiting<core::TransformPlan>(
            context, "Reading the command files...", reading, plan,
            [&](core::CardProgress& progress, std::stop_token stop) {
                return core::planFileTransform(files, transform, progress, std::move(stop));
            }) ||
        plan.stopped) {
        // True at this point because the first pass only plans; the writing starts further down.
        context.console << "Transform files cancelled: nothing was changed\n";
        return;
    }
    if (plan.refusal) {
        context.popups.message(core::refusalText(*plan.refusal, root));
        return;
    }
    // Gathers what was left out before the preview, for whichever popup comes next: the one saying
    // that no row would change, or the question.
    std::string notes;
    if (kept) {
        notes += "\nLeft out, its rows in the list unsaved: " + core::pathBelow(root, *kept);
    }
    if (!plan.skipped.empty()) {
        notes += "\nLeft out, " + core::countedText(plan.skipped.size(), "file") +
                 " that could not be read";
        for (const core::FileError& error : plan.skipped) {
            context.console << "Not read: " << error.text() << '\n';
        }
    }
    if (plan.files.empty()) {
        context.popups.message("No row of the command files in " + core::pathBelow(root, folder) +
                               " would change" + notes);
        return;
    }
    if (context.popups.yesNo(core::previewText(plan, root) + notes + "\nChange them?") != "Yes") {
        return;
    }
    // Asked for after the "Yes" and before the first write. An incomplete backup counts as none
    // here, although its copy is kept.
    if (choice->back_up_first && !backUpWholeCard(context)) {
        context.console << "Transform files: nothing was changed without a complete backup\n";
        return;
    }

    // A fresh counter, since the one for reading already holds the numbers of the first pass.
    core::CardProgress writing;
    core::TransformFilesResult result;
    // The returned flag is not needed: a Cancel may come after some files were changed, so the
    // result itself says what was done and what was not.
    runWhileWaiting<core::TransformFilesResult>(
        context, "Transforming the command files...", writing, result,
        [&](core::CardProgress& progress, std::stop_token stop) {
            return core::transformFiles(plan.files, transform, progress, std::move(stop));
        });

    std::size_t rows = 0;
    std::vector<core::TreeKey> done;
    for (const core::FileChange& change : result.done) {
        rows += change.rows;
        done.push_back(change.file);
    }
    context.console << "Transform files " << folder << ": "
                    << core::countedText(result.done.size(), "file") << ", "
                    << core::countedText(rows, "row") << " changed\n";
    for (const core::FileChange& change : result.done) {
        context.console << "Changed " << change.file << ": "
                        << core::countedText(change.rows, "row") << '\n';
    }
    for (const core::FileError& error : result.left_out) {
        context.console << "Left out: " << error.text() << '\n';
    }
    // Nothing unsaved is in the list of a changed file: that one was left out.
    if (std::find(done.begin(), done.end(), state.rows_file_path) != done.end()) {
        // Without this the list would go on showing the rows from before the transform, and a
        // later save could put them back.
        core::loadRows(context, state.rows_file_path);
    }

    // A full success has no popup, only the console lines. Files skipped while planning do not
    // count here, as the question already named them.
    if (!result.error && !result.stopped && result.left_out.empty()) {
        return;
    }
    std::string popup;
    // An error takes precedence over a Cancel, so the popup opens with the reason that needs
    // attention.
    if (result.error) {
        popup = result.error->text() + "\n";
    } else if (result.stopped) {
        popup = "Transform files cancelled.\n";
    }
    // The colon appears only when file names follow it.
    popup += core::countedText(result.done.size(), "file") + " changed" +
             (done.empty() ? "" : ":") + fileLines(root, done);
    if (!result.not_done.empty()) {
        popup += "\n" + core::countedText(result.not_done.size(), "file") +
                 (result.not_done.size() == 1 ? " left as it was:" : " left as they were:") +
                 fileLines(root, result.not_done);
    }
    if (!result.left_out.empty()) {
        popup += "\n" + core::countedText(result.left_out.size(), "file") + " left out:";
        for (std::size_t i = 0; i < result.left_out.size() && i < TRANSFORM_POPUP_FILE_LINES; ++i) {
            popup += '\n' + result.left_out[i].text();
        }
    }
    context.popups.message(popup);
}

} // namespace tree
