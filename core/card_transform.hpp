#pragma once

#include "core/card_search.hpp"
#include "core/durable_files.hpp"
#include "core/paths.hpp"
#include "midi/transform.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// Transform Rows' changes made to every command file under a folder: worked out first, over
// every file, then written file by file through the durable writer.
namespace core {

struct FileChange {
    TreeKey file;
    std::size_t rows = 0; // rows whose bytes change
    friend bool operator==(const FileChange&, const FileChange&) = default;
};

// The first row, in file order, whose note the transpose would take out of 0..127: nothing is
// written then.
struct NoteRefusal {
    TreeKey file;
    std::size_t row = 0; // its position in the file's rows, from 0
    int note = 0;        // the note as it is
    friend bool operator==(const NoteRefusal&, const NoteRefusal&) = default;
};

struct TransformPlan {
    std::vector<FileChange> files;  // only those with rows that change, in the files' order
    std::size_t rows = 0;           // rows that change in all
    std::vector<FileError> skipped; // files that could not be read
    std::optional<NoteRefusal> refusal;
    bool stopped = false;
};

// Reads every file and works out what the transform would change, writing nothing. Stops at
// the first note out of range, and between files once stop is requested.
TransformPlan planFileTransform(std::span<const TreeKey> files, const midi::RowTransform& transform,
                                CardProgress& progress, std::stop_token stop);

// The most files a preview names; the rest are counted.
inline constexpr std::size_t PREVIEW_FILE_LINES = 5;

// "3 files, 42 rows will change", then one line per file up to PREVIEW_FILE_LINES
// ("Songs/verse.srq: 12 rows") and "and 4 more files" past them; paths below root.
std::string previewText(const TransformPlan& plan, const TreeKey& root);

// "The transpose takes the note 120 of Songs/verse.srq row 4 out of 0..127: nothing was
// changed" (the row as the list numbers it, from 1).
std::string refusalText(const NoteRefusal& refusal, const TreeKey& root);

// Writes one file's new bytes: replaceFile by default; tests put a failing step in its place.
using FileReplace =
    std::function<FileResult(std::string_view path, std::span<const std::uint8_t> bytes)>;

struct TransformFilesResult {
    std::vector<FileChange> done;    // replaced, in order
    std::vector<FileError> left_out; // could not be read again, or changed since the plan
    // The write that failed, which ends the run: the files after it stay as they were.
    std::optional<FileError> error;
    std::vector<TreeKey> not_done; // planned, and not reached (a failure or stop)
    bool stopped = false;
};

// Reads each planned file again and replaces it with its transformed bytes through replace,
// one file at a time; every byte outside the messages that change stays as it is. A file that
// can no longer be read, or whose notes the transpose would now take out of range, is left out
// and the run goes on; a failed write ends it. Stops after the file under way once stop is
// requested.
TransformFilesResult transformFiles(std::span<const FileChange> files,
                                    const midi::RowTransform& transform, CardProgress& progress,
                                    std::stop_token stop, const FileReplace& replace = nullptr);

} // namespace core
