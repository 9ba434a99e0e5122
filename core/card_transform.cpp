/*
 * Applies one row transform to a list of files in two passes. The planning pass reads each file,
 * runs the transform in memory and keeps only the counts, not the bytes, so the writing pass must
 * read and transform each file again. A file may have changed in between, which is why the second
 * pass repeats the range and no-change checks. Both passes poll the stop token before each file
 * and report through the same progress counters; the text helpers turn a plan or a refusal into
 * messages.
 */
#include "core/card_transform.hpp"

#include "core/files.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace core {
namespace {

std::string outOfRangeText(int note, std::size_t row) {
    return "the transpose would take note " + std::to_string(note) + " of row " +
           std::to_string(row + 1) + " out of 0..127";
}

// The done count is cleared before the new total is set, so a window reading between the two
// stores never sees an earlier run's count against a smaller total.
void startProgress(CardProgress& progress, std::size_t files) {
    progress.files_done = 0;
    progress.files_total = files;
}

} // namespace

// A refusal or a stop leaves the files and rows gathered so far in the plan, so check both fields
// before using it as complete.
TransformPlan planFileTransform(std::span<const TreeKey> files, const midi::RowTransform& transform,
                                CardProgress& progress, std::stop_token stop) {
    TransformPlan plan;
    startProgress(progress, files.size());
    for (const TreeKey& file : files) {
        if (stop.stop_requested()) {
            plan.stopped = true;
            break;
        }
        // Only a regular file is opened: a named pipe would never answer.
        auto content = readWholeFile(file);
        if (auto* error = std::get_if<FileError>(&content)) {
            plan.skipped.push_back(std::move(*error));
        } else {
            const auto outcome = midi::transformBytes(std::get<FileBytes>(content), transform);
            if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome)) {
                plan.refusal = NoteRefusal{file, refused->offset, refused->note};
                break;
            }
            const std::size_t rows = std::get<midi::TransformedBytes>(outcome).changed;
            // Files without changes are dropped here, so the writing pass never reads or rewrites
            // them.
            if (rows > 0) {
                plan.files.push_back(FileChange{file, rows});
                plan.rows += rows;
            }
        }
        ++progress.files_done;
    }
    return plan;
}

std::string previewText(const TransformPlan& plan, const TreeKey& root) {
    std::string text = countedText(plan.files.size(), "file") + ", " +
                       countedText(plan.rows, "row") + " will change";
    // With 7 files, 5 get a line and the last line reads "and 2 more files"; the row total above
    // still covers all 7.
    const std::size_t named = std::min(plan.files.size(), PREVIEW_FILE_LINES);
    for (std::size_t at = 0; at < named; ++at) {
        text += '\n' + pathBelow(root, plan.files[at].file) + ": " +
                countedText(plan.files[at].rows, "row");
    }
    if (plan.files.size() > named) {
        text += "\nand " + countedText(plan.files.size() - named, "more file");
    }
    return text;
}

std::string refusalText(const NoteRefusal& refusal, const TreeKey& root) {
    return "The transpose takes the note " + std::to_string(refusal.note) + " of " +
           pathBelow(root, refusal.file) + " row " + std::to_string(refusal.row + 1) +
           " out of 0..127: nothing was changed";
}

// Each planned file ends up in exactly one of done, left_out, error or not_done.
TransformFilesResult transformFiles(std::span<const FileChange> files,
                                    const midi::RowTransform& transform, CardProgress& progress,
                                    std::stop_token stop, const FileReplace& replace) {
    TransformFilesResult result;
    startProgress(progress, files.size());
    const auto notDone = [&](std::size_t from) {
        for (std::size_t at = from; at < files.size(); ++at) {
            result.not_done.push_back(files[at].file);
        }
    };
    for (std::size_t at = 0; at < files.size(); ++at) {
        const TreeKey& file = files[at].file;
        if (stop.stop_requested()) {
            result.stopped = true;
            // The current file has not been touched yet, so it counts as not done too.
            notDone(at);
            break;
        }
        auto content = readWholeFile(file);
        if (auto* error = std::get_if<FileError>(&content)) {
            result.left_out.push_back(std::move(*error));
            ++progress.files_done;
            continue;
        }
        const auto outcome = midi::transformBytes(std::get<FileBytes>(content), transform);
        if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome)) {
            result.left_out.push_back(FileError{file.text(),
                                                "Changed since the preview: " +
                                                    outOfRangeText(refused->note, refused->offset),
                                                {}});
            ++progress.files_done;
            continue;
        }
        const auto& changed = std::get<midi::TransformedBytes>(outcome);
        if (changed.changed == 0) {
            // Written by something else since the plan: nothing of it to change now.
            result.left_out.push_back(
                FileError{file.text(), "Changed since the preview: no row changes now", {}});
            ++progress.files_done;
            continue;
        }
        // An empty replace, the default, tests false and selects replaceFile.
        FileResult written =
            replace ? replace(file, changed.bytes) : replaceFile(file, changed.bytes);
        // A FileResult holds a value only on failure. The failed file is reported in error, so
        // not_done starts with the one after it.
        if (written) {
            result.error = std::move(*written);
            notDone(at + 1);
            break;
        }
        // Records the count from this run, which can differ from the planned one.
        result.done.push_back(FileChange{file, changed.changed});
        ++progress.files_done;
    }
    return result;
}

} // namespace core
