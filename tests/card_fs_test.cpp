// Save File, the file commands and Back Up Card on a real card file system (FAT32 or exFAT),
// mounted by tests/cards/card_images.sh, which names the mounted card in CARD_ROOT and the FUSE
// driver that mounted it in CARD_DRIVER. Names there compare without regard to letter case, and
// files keep no permission bits.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "card_commands.hpp"
#include "command_harness.hpp"
#include "core/card_backup.hpp"
#include "core/durable_files.hpp"
#include "core/events.hpp"
#include "ports/fake_ports.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <stop_token>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class CardFileSystemTest : public testing::Test, protected CommandHarness {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the FAT32 and exFAT card images are mounted through FUSE, on Linux only";
#endif
        const char* mounted = std::getenv("CARD_ROOT");
        if (mounted == nullptr) {
            GTEST_SKIP() << "CARD_ROOT is not set: run through tests/cards/card_images.sh";
        }
        root_ = fs::path(mounted) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "Songs");
        fs::create_directories(root_ / "Other");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        if (!beside_.empty()) {
            fs::remove_all(beside_, ignored);
        }
    }
    std::string path(const std::string& relative) const {
        return (root_ / relative).string();
    }
    void write(const std::string& relative, const Bytes& bytes) const {
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> names(const std::string& relative) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root_ / relative)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    bool anyMessage() const {
        return std::any_of(popups.calls.begin(), popups.calls.end(),
                           [](const PopupCall& call) { return call.kind == "message"; });
    }

    fs::path root_;   // a folder at the top of the card, as its syx folder is
    fs::path beside_; // another one at the top, when a test makes it
};

TEST_F(CardFileSystemTest, RenameThatChangesOnlyLetterCaseRenames) {
    write("Songs/song.srq", {0x90, 60, 100});
    start(root_.string());
    select("Songs/song.srq");
    popups.answers = {"Song"};
    press("_RenameFile_");
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    EXPECT_EQ(names("Songs"), std::vector<std::string>{"Song.srq"});
    EXPECT_EQ(read("Songs/Song.srq"), (Bytes{0x90, 60, 100}));
}

// The rename replaces the file with a copy of itself under the new spelling where the card has
// room for one, and goes through a temporary name where it has not.
TEST_F(CardFileSystemTest, RenameThatChangesOnlyLetterCaseRenamesOnAFullCard) {
    write("Songs/song.srq", {0x90, 60, 100});
    start(root_.string());
    select("Songs/song.srq");
    {
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    popups.answers = {"Song"};
    press("_RenameFile_");
    fs::remove(root_ / "filler");
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    EXPECT_EQ(names("Songs"), std::vector<std::string>{"Song.srq"});
    EXPECT_EQ(read("Songs/Song.srq"), (Bytes{0x90, 60, 100}));
}

TEST_F(CardFileSystemTest, RenameOntoAnotherFileIsRefused) {
    write("Songs/a.srq", {1});
    write("Songs/b.srq", {2});
    start(root_.string());
    select("Songs/a.srq");
    popups.answers = {"B"}; // another file, whatever its letter case
    press("_RenameFile_");
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", path("Songs") + "/B.srq already exists."}));
    EXPECT_EQ(read("Songs/a.srq"), Bytes{1});
    EXPECT_EQ(read("Songs/b.srq"), Bytes{2});
}

TEST_F(CardFileSystemTest, CopyWithoutPermissionBitsIsDone) {
    write("Songs/a.srq", {0x90, 60, 100});
    start(root_.string());
    select("Songs/a.srq");
    popups.answers = {path("Other")};
    press("_CopyFile_");
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    EXPECT_EQ(read("Other/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(names("Other"), std::vector<std::string>{"a.srq"});
}

TEST_F(CardFileSystemTest, SaveOnAFullCardKeepsTheOldBytes) {
    write("Songs/a.srq", {0x90, 60, 100});
    start(root_.string());
    select("Songs/a.srq");
    {
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    for (int i = 0; i < 20000; ++i) {
        state.listbox_data.push_back(state.listbox_data.front());
    }
    press("Save File");
    ASSERT_TRUE(anyMessage());
    EXPECT_TRUE(popups.calls.back().text.ends_with(": " + path("Songs/a.srq")))
        << popups.calls.back();
    EXPECT_EQ(read("Songs/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(names("Songs"), std::vector<std::string>{"a.srq"});
    fs::remove(root_ / "filler");
}

// ---- names of the most the card takes, 255 UTF-16 units: the hidden temporary's name is short
// whatever the file's, so every write still has room for it

struct LongNameKind {
    std::string name;
    std::string stem; // 251 UTF-16 units: 255 with ".srq"
};

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

const LongNameKind LONG_NAME_KINDS[] = {
    {"ascii", std::string(251, 'n')},
    // 505 bytes of UTF-8: "é" is two bytes and one UTF-16 unit.
    {"beyond_ascii", "n" + repeated("\xC3\xA9", 250)},
};

const Bytes LONG_NAME_HOLDS{0x90, 60, 100, 0xB0, 7, 90};

// The name with its first letter in upper case.
std::string capitalOf(const std::string& name) {
    return "N" + name.substr(1);
}

// The name without its extension.
std::string stemOf(const std::string& name) {
    return name.substr(0, name.size() - std::string(".srq").size());
}

struct CardLongNameCase {
    std::string name;
    // Works on Songs/<long name>, which holds LONG_NAME_HOLDS, beside the empty folder Other,
    // with the editor started on the test's folder; gives the messages shown or the error, ""
    // when there was none.
    std::function<std::string(CommandHarness& editor, const std::string& long_name)> run;
    // The entries afterwards, "Songs/" or "Other/a.srq", with {long} for the long name and
    // {capital} for it with its first letter in upper case.
    std::vector<std::string> after;
};

class CardLongNameTest
    : public CardFileSystemTest,
      public testing::WithParamInterface<std::tuple<CardLongNameCase, LongNameKind>> {
public:
    std::string longName() const { return std::get<1>(GetParam()).stem + ".srq"; }
    std::string capitalName() const { return capitalOf(longName()); }

    using CardFileSystemTest::path;

    // Every entry under the test's folder: "Songs/" or "Songs/a.srq=<bytes>".
    std::vector<std::string> snapshot() const {
        std::vector<std::string> lines;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            const std::string relative = entry.path().lexically_relative(root_).generic_string();
            if (entry.is_directory()) {
                lines.push_back(relative + "/");
            } else {
                const Bytes bytes = read(relative);
                lines.push_back(relative + "=" + std::string(bytes.begin(), bytes.end()));
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

const std::string LONG_NAME_TEXT(LONG_NAME_HOLDS.begin(), LONG_NAME_HOLDS.end());

const CardLongNameCase CARD_LONG_NAME_CASES[] = {
    {"new_file",
     [](CommandHarness& editor, const std::string& long_name) {
         editor.select("Other");
         editor.popups.answers = {stemOf(long_name)};
         editor.press("_NewFile_");
         return messagesShown(editor.popups);
     },
     {"Other/", "Other/{long}=", "Songs/", "Songs/{long}=" + LONG_NAME_TEXT}},
    {"save_file_of_rows",
     [](CommandHarness& editor, const std::string& long_name) {
         editor.select("Songs/" + long_name);
         editor.popups.answers = {"Yes"};
         editor.press("_DeleteRow_", {0});
         editor.press("Save File");
         return messagesShown(editor.popups);
     },
     {"Other/", "Songs/", "Songs/{long}=" + LONG_NAME_TEXT.substr(3)}},
    {"copy_into_another_folder",
     [](CommandHarness& editor, const std::string& long_name) {
         editor.select("Songs/" + long_name);
         editor.popups.answers = {editor.key("Other").text()};
         editor.press("_CopyFile_");
         return messagesShown(editor.popups);
     },
     {"Other/", "Other/{long}=" + LONG_NAME_TEXT, "Songs/", "Songs/{long}=" + LONG_NAME_TEXT}},
    {"move_to_another_drive_by_copy",
     [](CommandHarness& editor, const std::string& long_name) {
         return errorText(core::moveFileByCopy(editor.key("Songs/" + long_name).text(),
                                               editor.key("Other/" + long_name).text()));
     },
     {"Other/", "Other/{long}=" + LONG_NAME_TEXT, "Songs/"}},
    // The card takes both spellings for one name: the rename goes through a hidden name.
    {"rename_changing_only_letter_case",
     [](CommandHarness& editor, const std::string& long_name) {
         editor.select("Songs/" + long_name);
         editor.popups.answers = {stemOf(capitalOf(long_name))};
         editor.press("_RenameFile_");
         return messagesShown(editor.popups);
     },
     {"Other/", "Songs/", "Songs/{capital}=" + LONG_NAME_TEXT}},
};

void PrintTo(const CardLongNameCase& work, std::ostream* out) {
    *out << work.name;
}

void PrintTo(const LongNameKind& kind, std::ostream* out) {
    *out << kind.name;
}

TEST_P(CardLongNameTest, WorksAndLeavesNoTemporary) {
    const auto& [work, kind] = GetParam();
    // fusefat refuses every name beyond ASCII, exFAT takes them.
    const bool beyond_ascii =
        std::any_of(kind.stem.begin(), kind.stem.end(), [](char c) { return (c & 0x80) != 0; });
    if (beyond_ascii) {
        if (!std::ofstream(root_ / "\xC3\xA9")) {
            GTEST_SKIP() << "this card file system takes no name beyond ASCII";
        }
        fs::remove(root_ / "\xC3\xA9");
    }
    write("Songs/" + longName(), LONG_NAME_HOLDS);
    ASSERT_EQ(read("Songs/" + longName()), LONG_NAME_HOLDS) << "the card refused the name";

    start(root_.string());
    EXPECT_EQ(work.run(*this, longName()), "");

    std::vector<std::string> after;
    for (std::string line : work.after) {
        if (const auto at = line.find("{long}"); at != std::string::npos) {
            line.replace(at, 6, longName());
        } else if (const auto capital = line.find("{capital}"); capital != std::string::npos) {
            line.replace(capital, 9, capitalName());
        }
        after.push_back(line);
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(popups.answers.empty()) << "a scripted answer was never asked for";
}

INSTANTIATE_TEST_SUITE_P(Names, CardLongNameTest,
                         testing::Combine(testing::ValuesIn(CARD_LONG_NAME_CASES),
                                          testing::ValuesIn(LONG_NAME_KINDS)),
                         [](const testing::TestParamInfo<CardLongNameTest::ParamType>& names) {
                             return std::get<0>(names.param).name + "_" +
                                    std::get<1>(names.param).name;
                         });

TEST_F(CardFileSystemTest, BackupAnywhereOnTheCardIsRefusedWhateverTheLetterCase) {
    start(root_.string());
    const fs::path mounted = root_.parent_path();
    beside_ = mounted / (root_.filename().string() + " beside");
    fs::create_directories(beside_ / "Backups");
    std::string shouted = root_.filename().string();
    for (char& c : shouted) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string other_spelling = (mounted / shouted / "SONGS").string();
    const std::string elsewhere = (beside_ / "Backups").string();
    popups.answers = {elsewhere, other_spelling};
    press(core::events::BACK_UP_CARD);
    press(core::events::BACK_UP_CARD);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "A backup cannot go inside the card: " + elsewhere},
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "A backup cannot go inside the card: " + other_spelling}}));
    EXPECT_EQ(names("Songs"), std::vector<std::string>{});
    EXPECT_EQ(names((beside_ / "Backups").string()), std::vector<std::string>{});
    EXPECT_EQ(console.str(), "");
}

TEST_F(CardFileSystemTest, BackupOfTheCardLeavesOutAFileThatCannotBeReadAndKeepsTheRest) {
    write("a.srq", {0x90, 60, 100});
    write("Songs/b.srq", {0xC0, 5});
    write("Songs/c.srq", {0xB0, 7, 90});
    TempCard disk;
    const std::string copy = disk.path("syx backup");
    const core::BackupFileCopy copy_file = [&](std::string_view file,
                                               std::string_view to) -> core::FileResult {
        if (file == path("Songs/b.srq")) { // as a worn card's sector that no longer reads
            return core::fileError(file, std::make_error_code(std::errc::io_error));
        }
        return core::copyAndCompare(file, to);
    };
    core::BackupProgress progress;
    const auto result =
        core::backUpFolder(root_.string(), copy, progress, std::stop_token(), copy_file);
    ASSERT_FALSE(result.error) << result.error->text();
    ASSERT_EQ(result.missing.size(), 1U);
    EXPECT_EQ(result.missing.front().text(), "Input/output error: " + path("Songs/b.srq"));
    EXPECT_EQ(result.files, 2U);
    EXPECT_EQ(result.folder.text(), copy + " (incomplete)");
    EXPECT_EQ(disk.listing(), std::vector<std::string>{"syx backup (incomplete)"});
    auto top = disk.listing("syx backup (incomplete)");
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Other", "Songs", "a.srq"}));
    EXPECT_EQ(disk.listing("syx backup (incomplete)/Songs"), std::vector<std::string>{"c.srq"});
    EXPECT_EQ(disk.bytes("syx backup (incomplete)/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(disk.bytes("syx backup (incomplete)/Songs/c.srq"), (Bytes{0xB0, 7, 90}));
    EXPECT_EQ(read("Songs/b.srq"), (Bytes{0xC0, 5})) << "the card is only read";
}

// A folder on the computer's disk, where letter case tells two names apart, backed up onto the
// card, where it does not: the one spelling the card cannot hold beside the other is left out.
TEST_F(CardFileSystemTest, BackupOntoTheCardKeepsWhatItsNamesCanHoldAsIncomplete) {
    const char* driver = std::getenv("CARD_DRIVER");
    if (driver != nullptr && std::string(driver) == "fusefat") {
        GTEST_SKIP() << "fusefat 0.1a empties a folder it renames, the incomplete copy's too";
    }
    TempCard disk;
    disk.file("syx/song.srq", {0x90, 60, 100});
    disk.file("syx/SONG.srq", {0x80, 60, 0});
    disk.file("syx/Songs/deep.srq", {0xC0, 5});
    start(disk.path("syx"));
    popups.answers = {path("Other")};
    press(core::events::BACK_UP_CARD);

    const auto made = names("Other");
    ASSERT_EQ(made.size(), 1U);
    const std::string& name = made.front();
    ASSERT_TRUE(name.starts_with("syx backup ") && name.ends_with(" (incomplete)")) << name;
    const std::string copy = "Other/" + name;
    const auto held = names(copy);
    ASSERT_EQ(held.size(), 2U);
    const std::string kept = held[0] == "Songs" ? held[1] : held[0];
    const std::string lost = kept == "song.srq" ? "SONG.srq" : "song.srq";
    EXPECT_EQ(read(copy + "/" + kept), disk.bytes("syx/" + kept));
    EXPECT_EQ(read(copy + "/Songs/deep.srq"), (Bytes{0xC0, 5}));
    EXPECT_EQ(names(copy + "/Songs"), std::vector<std::string>{"deep.srq"});

    const std::string plain_name =
        name.substr(0, name.size() - std::string(" (incomplete)").size());
    const std::string summary = "Incomplete backup in " + path("Other") + "/" + name +
                                ": 2 files, 5 bytes copied, 1 missing";
    const std::string missing = "File exists: " + path(copy + "/" + lost);
    EXPECT_EQ(console.str(), "Back up card " + disk.path("syx") + " " + path("Other") + "/" +
                                 plain_name + "\n" + summary + "\nMissing: " + missing + "\n");
    EXPECT_EQ(popups.calls.back(), (PopupCall{"message", summary + "\n" + missing}));
}

// Receive SYX File... with an input "in" chosen, into the Songs folder.
class CardReceiveTest : public CardFileSystemTest {
protected:
    ports::FakePorts fake;

    void SetUp() override {
        CardFileSystemTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        fake.inputs = {"in"};
        context.ports = &fake;
        start(root_.string());
        state.midi.chosen.input = "in";
        select("Songs");
    }
};

// FAT and exFAT take no ':' in a name: refused before the instrument plays, nothing left.
TEST_F(CardReceiveTest, ANameTheCardRefusesIsRefusedBeforeListening) {
    popups.answers = {"a:b"};
    press("_ReceiveSyxFile_");
    ASSERT_EQ(popups.calls.size(), 2U) << popups.calls.back();
    EXPECT_EQ(popups.calls[0], (PopupCall{"prompt", "Name for new SYX file in Songs"}));
    // Each driver in words of its own: fusefat's EPERM, exfat-fuse's ENOENT.
    const std::string refused = path("Songs") + "/a:b.syx";
    const PopupCall& said = popups.calls[1];
    EXPECT_TRUE((said == PopupCall{"message", "Operation not permitted: " + refused} ||
                 said == PopupCall{"message", "No such file or directory: " + refused}))
        << said;
    EXPECT_TRUE(names("Songs").empty());
}

// The card fills up while the instrument plays: the empty file that held the name goes, and the
// messages go where the person says.
TEST_F(CardReceiveTest, ACardThatFillsUpKeepsTheDumpForAnotherPlace) {
    const TempCard elsewhere;
    popups.answers = {"dump", elsewhere.path("dump.syx")};
    // Larger than the filler's blocks, which may leave less than one free.
    Bytes dump(100 * 1024, 0x01);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    popups.until_done_steps = {[&] {
        ASSERT_TRUE(fake.play("in", dump));
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }};
    popups.until_done_answers = {true};
    press("_ReceiveSyxFile_");
    fs::remove(root_ / "filler");

    ASSERT_EQ(popups.calls.size(), 4U) << popups.calls.back();
    // fusefat says EPERM where exfat-fuse says ENOSPC: the system's words, whichever.
    EXPECT_EQ(popups.calls[2].kind, "message");
    EXPECT_TRUE(popups.calls[2].text.ends_with(": " + path("Songs") + "/dump.syx"))
        << popups.calls[2];
    EXPECT_EQ(popups.calls[3], (PopupCall{"save file", "Save the received SYX file"}));
    EXPECT_EQ(elsewhere.bytes("dump.syx"), dump);
    EXPECT_TRUE(names("Songs").empty());
}

} // namespace
