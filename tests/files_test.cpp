/*
 * Tests the file side of the core library: reading a file whole, parsing one into MIDI rows,
 * naming hidden temporaries and checking names a user types. The read and parse tests put real
 * entries on disk in temporary folders and compare the rows or the exact refusal text that comes
 * back. The naming tests touch no disk: they pass plain paths and strings, and a callback stands
 * in for the file system when a name is claimed. The temporary-name tests depend on one another's
 * rules, since the names made must be recognised and their longest form follows from the limit on
 * attempts.
 */
#include "core/files.hpp"
#include "core/typed_names.hpp"
#include "midi_test_support.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Folds both outcomes into one string, so a test needs a single comparison and a failure prints
// what really happened. A refusal gives the error's own text, and three bytes read give "read 3
// bytes".
std::string refusal(const std::variant<core::FileBytes, core::FileError>& read) {
    if (const auto* error = std::get_if<core::FileError>(&read)) {
        return error->text();
    }
    // Appended, not concatenated: GCC 12 warns falsely on a literal put before a temporary.
    std::string text = "read ";
    text += std::to_string(std::get<core::FileBytes>(read).size());
    text += " bytes";
    return text;
}

// What the read came to (its refusal, or how many bytes it read), in a time limit of its own: a
// read that opened a pipe or a device would wait for good or never end, and no test may hang. Past
// the limit the run ends at once, as the blocked thread cannot be stopped.
std::string readWithin(const std::string& path) {
    auto read =
        std::async(std::launch::async, [path] { return refusal(core::readWholeFile(path)); });
    // The future of std::async waits for its thread when destroyed, so returning or throwing here
    // would hang just as the read does. std::_Exit runs no destructors and no exit handlers, which
    // is what lets the process end while the thread is still blocked.
    if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        std::fprintf(stderr, "readWholeFile(%s) still blocked after 30 s\n", path.c_str());
        std::_Exit(1);
    }
    return read.get();
}

// Entries that exist but hold no file contents. Opening a pipe for reading waits for a writer, and
// /dev/zero never reaches an end. The two links check that the refusal goes by what a link leads
// to, not by the link itself.
enum class Entry { Pipe, Socket, LinkToDevZero, LinkToPipe };

struct EntryCase {
    const char* name;
    Entry entry;
};

class NotARegularFile : public testing::TestWithParam<EntryCase> {};

TEST_P(NotARegularFile, IsRefusedWithoutBeingOpened) {
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    // Compiled only off Windows, because mkfifo and the Unix socket headers are included only
    // there.
    const TempCard card;
    const std::string path = card.path("entry.srq");
    switch (GetParam().entry) {
    case Entry::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Entry::LinkToPipe:
        // The pipe gets a name of its own and the link takes the tested path, so the message
        // expected below names the link and not the pipe.
        ASSERT_EQ(mkfifo(card.path("pipe").c_str(), 0600), 0);
        std::filesystem::create_symlink(card.path("pipe"), path);
        break;
    case Entry::LinkToDevZero:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case Entry::Socket: {
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, and the copy below writes no terminator. Strictly less leaves
        // at least one byte of the zeroed address as the closing null: with the 108 bytes Linux
        // has, a path may be 107 long.
        ASSERT_LT(path.size(), sizeof address.sun_path) << "the temporary folder's path is long";
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // bind has already made the entry on disk, and closing the descriptor does not remove it,
        // so the path still names a socket when it is read.
        close(listener);
        break;
    }
    }
    // The path appears in the message exactly as it was passed in. A read that opened the entry
    // would instead run into the time limit of readWithin.
    EXPECT_EQ(readWithin(path), "Not a regular file: " + path);
#endif
}

INSTANTIATE_TEST_SUITE_P(Entries, NotARegularFile,
                         testing::Values(EntryCase{"named_pipe", Entry::Pipe},
                                         EntryCase{"socket", Entry::Socket},
                                         EntryCase{"link_to_dev_zero", Entry::LinkToDevZero},
                                         EntryCase{"link_to_a_pipe", Entry::LinkToPipe}),
                         [](const testing::TestParamInfo<EntryCase>& entry) {
                             // GoogleTest makes this the end of the test's name, so each case
                             // needs a unique one of letters, digits and underscores.
                             return std::string(entry.param.name);
                         });

TEST(ReadWholeFile, RefusesAFileOverTheLimitBeforeReadingIt) {
    const TempCard card;
    // The file must exist before resize_file can stretch it. One byte past the limit is the
    // smallest size that has to be refused.
    const std::string huge = card.file("huge.srq");
    // Sparse where the file system allows: no disk space is taken.
    std::filesystem::resize_file(core::pathFromText(huge), core::MAX_FILE_BYTES + 1);
    EXPECT_EQ(readWithin(huge), "Larger than 256 MiB: " + huge);

    const std::string small = card.file("small.srq", {0x90, 0x3c, 0x64});
    EXPECT_EQ(readWithin(small), "read 3 bytes");
    const std::string link = card.path("link.srq");
    // With an error code passed in, create_symlink reports failure instead of throwing, so a
    // system that does not let the user make links skips the last check and still passes.
    std::error_code no_links;
    std::filesystem::create_symlink(core::pathFromText(small), core::pathFromText(link), no_links);
    if (!no_links) { // a link to a regular file is read as the file
        EXPECT_EQ(readWithin(link), "read 3 bytes");
    }
}

class ParseMidiFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The seed and the test's name keep the tests of this fixture out of each other's folders.
        // The same name can come up again in a later run, so whatever an earlier one left is
        // removed before the folder is made.
        folder_ = std::filesystem::temp_directory_path() /
                  ("midi_reader_test_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    // GoogleTest calls this even after a failed ASSERT has ended the test's body, so the folder
    // does not outlive a failing test.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_ / name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is returned to be read. Binary mode keeps Windows
        // from turning a byte 10 into 13 10.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder_;
};

// Six bytes make three rows. 144 60 100 is a whole Note On and 248 a one-byte Clock. 62 90 has no
// status byte and takes 144 again, because a real-time message such as Clock does not end running
// status.
TEST_F(ParseMidiFileTest, ReadsTheWholeFileAndCountsEveryRow) {
    const auto result = core::parseMidiFile(write("song.srq", {144, 60, 100, 248, 62, 90}));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(describe(result.rows),
              (std::vector<std::string>{"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "Clock",
                                        "NoteOn:62 D3 90 CH:0 [144 62 90 0]"}));
}

// A file of no bytes is a success with no rows, which callers can tell from a failure by the unset
// error.
TEST_F(ParseMidiFileTest, EmptyFileReadsZeroRows) {
    const auto result = core::parseMidiFile(write("empty.srq", {}));
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.rows.empty());
}

TEST_F(ParseMidiFileTest, MissingFileReportsTheSystemMessageAndPath) {
    const std::string path = (folder_ / "gone.srq").string();
    const auto result = core::parseMidiFile(path);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text(), "No such file or directory: " + path);
    EXPECT_TRUE(result.rows.empty());
}

// POSIX lets a directory be opened for reading, so a successful open does not prove there is a
// file. The extension is that of a command file, so the name gives no hint either.
TEST_F(ParseMidiFileTest, DirectoryReportsThatItIsOne) {
    std::filesystem::create_directory(folder_ / "folder.srq");
    const std::string path = (folder_ / "folder.srq").string();
    const auto result = core::parseMidiFile(path);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->text(), "Is a directory: " + path);
    EXPECT_TRUE(result.rows.empty());
}

// ---- the hidden temporaries' names

// Every name the writes and renames take is one the predicate knows, short, and in the target's
// folder however long the target's own name is.
TEST(HiddenTemporaryName, IsShortOfOneFormAndInTheTargetsFolder) {
    const std::filesystem::path folder = core::pathFromText("card/Songs");
    // 255 characters is the longest name many file systems take, so a temporary made by adding to
    // the target's name would not fit.
    const std::filesystem::path target = folder / std::string(255, 'n');
    std::set<std::string> names;
    for (const auto use : {core::TemporaryUse::Saving, core::TemporaryUse::Writing,
                           core::TemporaryUse::Copying, core::TemporaryUse::Moving,
                           core::TemporaryUse::Renaming, core::TemporaryUse::BackingUp}) {
        for (const int attempt : {0, 7, 999}) {
            const std::filesystem::path temporary = core::hiddenNameBeside(target, use, attempt);
            const std::string name = core::textFromPath(temporary.filename());
            EXPECT_EQ(temporary.parent_path(), folder) << name;
            EXPECT_TRUE(core::isHiddenTemporaryName(name)) << name;
            // The longest is .sorvane-renaming-999: 9 characters up to the first dash, 8 for the
            // use, a dash and 3 digits make 21.
            EXPECT_LE(name.size(), 21u) << name;
            names.insert(name);
        }
    }
    // The set drops duplicates, so 6 uses times 3 attempts give 18 only if all the names differ.
    EXPECT_EQ(names.size(), 18u); // no two uses or attempts share a name
    EXPECT_EQ(core::hiddenNameBeside(target, core::TemporaryUse::Moving, 12).filename(),
              core::pathFromText(".sorvane-moving-12"));
}

// The tries go on past taken names only: the first name claimed is the one used, another failure
// ends them at once, and past the limit a name taken without an error is file_exists.
TEST(ClaimHiddenName, GoesOnPastTakenNamesOnly) {
    const std::filesystem::path target = core::pathFromText("card/a.srq");
    const auto taken = std::make_error_code(std::errc::file_exists);
    const auto denied = std::make_error_code(std::errc::permission_denied);
    std::vector<std::string> tried;
    // Plays a folder where the first first_free names are taken and the next try ends with the
    // given failure, an empty code meaning success. The name is recorded before the count is
    // compared, so with first_free 3 the tries numbered 0, 1 and 2 are taken and the fourth,
    // numbered 3, is free.
    const auto claimFrom = [&](int first_free, std::error_code failure) {
        tried.clear();
        return core::claimHiddenName(
            target, core::TemporaryUse::Writing, [&](const std::filesystem::path& name) {
                tried.push_back(core::textFromPath(name.filename()));
                const bool free = static_cast<int>(tried.size()) > first_free;
                return free ? core::NameClaim{failure, false} : core::NameClaim{taken, true};
            });
    };

    EXPECT_EQ(std::get<std::filesystem::path>(claimFrom(3, {})),
              target.parent_path() / ".sorvane-writing-3");
    EXPECT_EQ(tried.size(), 4u);

    // The second try fails for another reason than a taken name, so its code comes back unchanged
    // and no third name is tried.
    EXPECT_EQ(std::get<std::error_code>(claimFrom(1, denied)), denied);
    EXPECT_EQ(tried, (std::vector<std::string>{".sorvane-writing-0", ".sorvane-writing-1"}));

    tried.clear();
    // Here each name is reported taken with no error code, so the file_exists expected below has
    // to come from claimHiddenName itself.
    const auto none = core::claimHiddenName(target, core::TemporaryUse::Writing,
                                            [&](const std::filesystem::path& name) {
                                                tried.push_back(core::textFromPath(name));
                                                return core::NameClaim{{}, true};
                                            });
    EXPECT_EQ(std::get<std::error_code>(none), taken);
    // Attempts run from 0 to 999, so a name never needs more than the three digits counted in the
    // length test above.
    EXPECT_EQ(tried.size(), 1000u);
}

struct TemporaryNameCase {
    std::string name;
    std::string entry;
    bool temporary;
};

// The refused rows are mostly near misses that break one part of the form: the prefix, the use,
// the number or the end. The number must be written as the names made carry it, so 0 and 10 pass
// but 01 does not.
const TemporaryNameCase TEMPORARY_NAME_CASES[] = {
    {"saving", ".sorvane-saving-0", true},
    {"writing", ".sorvane-writing-3", true},
    {"copying", ".sorvane-copying-10", true},
    {"moving", ".sorvane-moving-999", true},
    {"renaming", ".sorvane-renaming-0", true},
    {"backing_up", ".sorvane-backup-2", true},
    {"the_old_form_beside_the_target", ".a.srq.saving-0", false},
    {"a_use_no_write_has", ".sorvane-editing-0", false},
    {"no_attempt", ".sorvane-saving-", false},
    {"no_use", ".sorvane--0", false},
    {"attempt_with_a_leading_zero", ".sorvane-saving-01", false},
    {"more_after_the_attempt", ".sorvane-saving-0.srq", false},
    {"not_hidden", "sorvane-saving-0", false},
    {"other_letter_case", ".Sorvane-Saving-0", false},
    {"a_path_rather_than_a_name", "Songs/.sorvane-saving-0", false},
    {"a_file_of_the_user", "saving-0.srq", false},
};

class TemporaryNameTest : public testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryNameTest, IsRecognisedByItsFormAlone) {
    EXPECT_EQ(core::isHiddenTemporaryName(GetParam().entry), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(Names, TemporaryNameTest, testing::ValuesIn(TEMPORARY_NAME_CASES),
                         caseName<TemporaryNameCase>);

// ---- the rules of a typed name

struct TypedNameCase {
    std::string name;
    std::string typed;
    core::NameFor use;
    std::optional<std::string> to_use; // nothing: refused
    // The name before renaming, which lends its extension to a typed name that has none. Only the
    // RenamedFile rows set it.
    std::string old_name = {};
};

// Extensions are treated differently by use. A command file does not count SRQ in capitals as its
// extension and gets .srq added, while a dump keeps SYX. An empty name is accepted for a folder or
// command file but refused for a dump. The null byte row passes its length, 7, because a plain
// literal would end at the null.
const TypedNameCase TYPED_NAME_CASES[] = {
    {"folder_as_typed", "a.b", core::NameFor::Folder, "a.b"},
    {"folder_empty", "", core::NameFor::Folder, ""},
    {"slash", "../out", core::NameFor::Folder, std::nullopt},
    {"backslash", "a\\b", core::NameFor::CommandFile, std::nullopt},
    {"null_byte", std::string("a\0b.srq", 7), core::NameFor::RenamedFile, std::nullopt, "old.srq"},
    {"command_file_without_extension", "song", core::NameFor::CommandFile, "song.srq"},
    {"command_file_capital_extension", "song.SRQ", core::NameFor::CommandFile, "song.SRQ.srq"},
    {"command_file_empty", "", core::NameFor::CommandFile, ".srq"},
    {"renamed_file_takes_the_old_extension", "song", core::NameFor::RenamedFile, "song.syx",
     "old.syx"},
    {"renamed_file_keeps_its_own", "song.mid", core::NameFor::RenamedFile, "song.mid", "old.syx"},
    {"renamed_file_of_no_extension", "song", core::NameFor::RenamedFile, "song", "old"},
    {"dump_without_extension", "dump", core::NameFor::SysexDump, "dump.syx"},
    {"dump_capital_extension", "dump.SYX", core::NameFor::SysexDump, "dump.SYX"},
    {"dump_other_extension", "dump.mid", core::NameFor::SysexDump, "dump.mid.syx"},
    {"dump_empty", "", core::NameFor::SysexDump, std::nullopt},
    {"dump_slash", "a/dump", core::NameFor::SysexDump, std::nullopt},
};

class TypedNameTest : public testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedNameTest, IsTakenWithItsExtensionOrRefused) {
    const TypedNameCase& name = GetParam();
    const auto to_use = core::nameToUse(name.typed, name.use, name.old_name);
    // Tests whether a name is expected at all, not whether it is empty: folder_empty expects an
    // accepted empty string, which differs from nullopt.
    if (name.to_use) {
        EXPECT_EQ(std::get<std::string>(to_use), *name.to_use);
    } else {
        ASSERT_TRUE(std::holds_alternative<core::NameRefusal>(to_use));
        // The refusal repeats the name as typed, with no extension added. Both sides are compared
        // at full length, so a null byte inside the name does not cut the comparison short.
        EXPECT_EQ(std::get<core::NameRefusal>(to_use).text, "Not a valid name: " + name.typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TypedNameTest, testing::ValuesIn(TYPED_NAME_CASES),
                         caseName<TypedNameCase>);

} // namespace
