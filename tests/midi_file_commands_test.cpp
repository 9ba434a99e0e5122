/*
 * Drives MIDI import, export and file drops through the application's events and checks what they
 * leave on disk, on the console, in the popups and in the tree. Each test prepares files, selects
 * an entry, queues the answers the file choosers will give and then presses the command or
 * dispatches a drop. The answers have to be queued before the press, one for each chooser that
 * opens. The fixture keeps two folders, the card the application works on and a second one for
 * files that come from or go to other places.
 */
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "midi/midi_file.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace events = core::events;

// A format 0 file: a track name, a note with running status, a sysex, a program change. Its two
// meta events are the name and the end of the track.
Bytes smallMidiFile() {
    // Each event starts with its delta time. The second note has no status byte and takes over
    // 0x90, so as a command file it is written out as 90 3E 64.
    const Bytes track = {0x00, 0xFF, 0x03, 0x01, 'x',  // track name
                         0x00, 0x90, 0x3C, 0x64,       // note on
                         0x10, 0x3E, 0x64,             // running status
                         0x00, 0xF0, 0x02, 0x01, 0xF7, // sysex
                         0x00, 0xC1, 0x05,             // program change
                         0x00, 0xFF, 0x2F, 0x00};      // end of track
    // The header gives format 0, one track and 0x01E0 = 480 ticks a quarter note. The track length
    // is big-endian in four bytes of which only the last is filled, so the track, 24 bytes now,
    // must stay below 256.
    Bytes file = {
        'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    // Not insert(): GCC 12 then warns of a copy out of bounds that does not happen.
    std::copy(track.begin(), track.end(), std::back_inserter(file));
    return file;
}

// What the file above holds, as a command file.
const Bytes SMALL_FILE_ROWS = {0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64, 0xC1, 0x05};

class MidiFileCommandsTest : public testing::Test, protected CommandHarness {
protected:
    // Sources kept here stay out of the card's listings, so those show only what a command wrote.
    TempCard elsewhere{"_elsewhere"};

    // The folder and the file are made before start(), so they are already on the card when the
    // application comes up.
    void SetUp() override {
        card.folder("Songs");
        card.file("Songs/a.srq", {0x90, 0x3C, 0x64});
        start();
    }
};

// ---- import

struct ImportPlace {
    // The imported file keeps the source's base name and takes the .srq extension; a case changes
    // only the folder it lands in.
    std::string name;
    std::string selected; // relative to the root; empty for the root
    std::string lands_in; // relative to the root
};

const ImportPlace IMPORT_PLACES[] = {
    {"selected_folder", "Songs", "Songs/song.srq"},
    {"folder_of_the_selected_file", "Songs/a.srq", "Songs/song.srq"},
    {"root_when_nothing_is_selected", "", "song.srq"},
};

// The base already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ImportPlaceTest : public MidiFileCommandsTest,
                        public testing::WithParamInterface<ImportPlace> {};

TEST_P(ImportPlaceTest, WritesTheChannelMessagesAsANewCommandFileAndSelectsIt) {
    const std::string source = elsewhere.file("song.mid", smallMidiFile());
    select(GetParam().selected);
    // The console text, the popup calls and the selections are compared whole below, so traces of
    // starting and selecting must not be among them.
    forget();
    popups.answers = {source};
    press(events::IMPORT_MIDI_FILE);
    const std::string destination = card.formed(GetParam().lands_in);
    const core::TreeKey key = card.key(GetParam().lands_in);
    EXPECT_EQ(card.bytes(GetParam().lands_in), SMALL_FILE_ROWS);
    // The two notes and the program change are the three commands. The track name and the end of
    // track are the two meta events.
    EXPECT_EQ(console.str(), "Import MIDI file " + source + " " + destination +
                                 "\nLeft out: 2 meta events, 1 system exclusive messages\n"
                                 "MIDI commands read: 3\n");
    EXPECT_EQ(views.tree_nodes_selected_later, std::vector<std::string>{key.text()});
    EXPECT_NE(state.treedata.find(key), nullptr) << "the tree was rebuilt";
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"open file", "Import MIDI File"}}));
}

INSTANTIATE_TEST_SUITE_P(Places, ImportPlaceTest, testing::ValuesIn(IMPORT_PLACES),
                         caseName<ImportPlace>);

// An import ends by selecting its file, which would load it in place of the rows: rows changed
// and not saved keep their place, their undo and their note, and the new file is only shown.
// Once they are saved, the next import selects its file again.
TEST_F(MidiFileCommandsTest, ImportKeepsRowsNotSavedAndShowsTheNewFileOnly) {
    // A file added after start() needs the tree reloaded before it can be selected.
    card.file("Songs/two.srq", {0x90, 0x3C, 0x64, 0xC0, 0x05});
    core::reloadTree(context);
    select("Songs/two.srq");
    // Moving row 0 down swaps the two rows in the list and leaves the file as it was, which is the
    // unsaved change that the import must respect.
    press(events::MOVE_ROW_DOWN, {0});
    const Bytes moved = {0xC0, 0x05, 0x90, 0x3C, 0x64};
    // Without a changed list the rest of the test would show nothing, so it stops here if the move
    // did not happen.
    ASSERT_EQ(midi::encodeRows(state.listbox_data), moved);
    popups.answers = {elsewhere.file("song.mid", smallMidiFile())};
    console.str("");
    press(events::IMPORT_MIDI_FILE);

    EXPECT_EQ(card.bytes("Songs/song.srq"), SMALL_FILE_ROWS);
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
    EXPECT_EQ(views.tree_nodes_revealed_later,
              std::vector<std::string>{card.path("Songs/song.srq")});
    EXPECT_EQ(state.selected_path, card.key("Songs/two.srq"));
    EXPECT_EQ(midi::encodeRows(state.listbox_data), moved);
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("Songs/two.srq"));
    // Only the end is compared, because the import's own report is printed before this line.
    EXPECT_TRUE(console.str().ends_with("Not opened, to keep the unsaved changes of two.srq: " +
                                        card.path("Songs/song.srq") + "\n"))
        << console.str();

    // Saving writes the moved rows and ends the unsaved state. The second source has another name,
    // as song.srq is already taken.
    press(events::SAVE_FILE);
    EXPECT_EQ(card.bytes("Songs/two.srq"), moved);
    popups.answers = {elsewhere.file("other.mid", smallMidiFile())};
    press(events::IMPORT_MIDI_FILE);
    EXPECT_EQ(views.tree_nodes_selected_later,
              std::vector<std::string>{card.path("Songs/other.srq")});
    EXPECT_EQ(state.selected_path, card.key("Songs/other.srq"));
    EXPECT_EQ(midi::encodeRows(state.listbox_data), SMALL_FILE_ROWS);
}

// Four presses use up four answers: a name already taken on the card, a file that starts with
// MTrk, a path that does not exist and a cancelled chooser.
TEST_F(MidiFileCommandsTest, ImportRefusesWithoutWritingAnything) {
    const std::string taken = elsewhere.file("a.mid", smallMidiFile());
    const std::string damaged = elsewhere.file("b.mid", {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    const std::string missing = elsewhere.path("c.mid");
    select("Songs");
    popups.answers = {taken, damaged, missing, std::nullopt};
    for (int i = 0; i < 4; ++i) {
        press(events::IMPORT_MIDI_FILE);
    }
    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"});
    EXPECT_EQ(card.bytes("Songs/a.srq"), (Bytes{0x90, 0x3C, 0x64}));
    // Three choosers are each followed by a message, and the cancelled one by none: 3 * 2 + 1 = 7.
    // The messages are therefore at the odd indices 1, 3 and 5.
    ASSERT_EQ(popups.calls.size(), 7U);
    EXPECT_EQ(popups.calls[1].text, card.formed("Songs/a.srq") + " already exists.");
    EXPECT_EQ(popups.calls[3].text, "Not a readable MIDI file: no MThd header: " + damaged);
    // Only the path at the end is compared; the wording before it is left open.
    EXPECT_TRUE(popups.calls[5].text.ends_with(missing)) << popups.calls[5].text;
    EXPECT_EQ(console.str(), "");
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
}

// A named pipe or a device would keep the window waiting for good, or never end: refused before
// it is opened, by Import and by a drop alike, and nothing is written.
TEST_F(MidiFileCommandsTest, EntriesThatAreNotRegularFilesAreRefusedWithoutWritingAnything) {
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    // mkfifo makes a pipe with no writer, and opening one for reading blocks until a writer comes.
    // The #ifndef is needed besides the skip, because mkfifo is declared only where sys/stat.h is
    // included.
    const std::string pipe = elsewhere.path("stream.mid");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string dropped_pipe = elsewhere.path("live.srq");
    ASSERT_EQ(mkfifo(dropped_pipe.c_str(), 0600), 0);
    select("Songs");
    popups.answers = {pipe, std::string("/dev/zero")};
    press(events::IMPORT_MIDI_FILE);
    press(events::IMPORT_MIDI_FILE);
    core::Event drop{std::string(events::DROP_FILES), {}, {}, {}};
    // One path ends in .mid and the other in .srq, so the drop meets both kinds it treats
    // differently, the one it imports and the one it copies.
    drop.drop.paths = {pipe, dropped_pipe};
    drop.drop.target_key = card.key("Songs");
    dispatch(drop);

    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"});
    std::vector<std::string> messages;
    // The choosers are recorded as calls too, so only the messages are picked out for the
    // comparison.
    for (const PopupCall& call : popups.calls) {
        if (call.kind == "message") {
            messages.push_back(call.text);
        }
    }
    // A drop checks what it was given first, in the drop's own words.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Not a regular file: " + pipe, "Not a regular file: /dev/zero",
                            pipe + " is not a file: only files can be copied",
                            dropped_pipe + " is not a file: only files can be copied"}));
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
#endif
}

TEST_F(MidiFileCommandsTest, MidiFilesDroppedOnAFolderAreImportedAndOtherFilesCopied) {
    // The extension in capitals shows that a drop recognises MIDI files whatever the case of the
    // letters.
    const std::string midi_file = elsewhere.file("drum.MID", smallMidiFile());
    const std::string command_file = elsewhere.file("b.srq", {0xC0, 0x01});
    core::Event drop{std::string(events::DROP_FILES), {}, {}, {}};
    drop.drop.paths = {midi_file, command_file};
    drop.drop.target_key = card.key("Songs");
    dispatch(drop);
    EXPECT_EQ(card.bytes("Songs/drum.srq"), SMALL_FILE_ROWS);
    EXPECT_EQ(card.bytes("Songs/b.srq"), (Bytes{0xC0, 0x01}));
    EXPECT_TRUE(popups.calls.empty());
}

// ---- export

TEST_F(MidiFileCommandsTest, ExportWritesTheRowsInTheListBesideTheCommandFile) {
    // Two channel messages with a clock byte between them: the export counts 2 commands and leaves
    // 1 marker row out.
    const Bytes rows = {0x90, 0x3C, 0x64, 0xF8, 0xB0, 0x07, 0x5A};
    card.file("Songs/a.srq", rows);
    select("Songs/a.srq");
    forget();
    // The file now differs from the list read from it, so a list saved into it would show.
    const Bytes on_card = {0xC0, 0x05};
    card.file("Songs/a.srq", on_card);
    const std::string destination = card.path("Songs/a.mid");
    popups.answers = {destination};
    press(events::EXPORT_MIDI_FILE);
    // The chooser is offered the command file's folder and base name with the extension .mid.
    EXPECT_EQ(popups.save_proposals, std::vector<std::string>{card.formed("Songs/a.mid")});
    // The track name is the command file's name without its extension, here "a".
    EXPECT_EQ(card.bytes("Songs/a.mid"), midi::writeMidiFile(state.listbox_data, "a").bytes);
    EXPECT_EQ(console.str(), "Export MIDI file " + destination +
                                 "\nNumber of commands: 2\nLeft out: 1 marker rows\n");
    EXPECT_NE(state.treedata.find(core::TreeKey(destination)), nullptr)
        << "the tree shows the new file";
    EXPECT_EQ(card.bytes("Songs/a.srq"), on_card) << "nothing else written";
}

TEST_F(MidiFileCommandsTest, ExportReplacesWhatTheChooserAgreedToReplaceAndRefusesWithoutAFile) {
    const std::string destination = elsewhere.file("out.mid", {1, 2, 3});
    // Nothing is selected yet, so this press gives only the message checked at the end, and no
    // answer is used up.
    press(events::EXPORT_MIDI_FILE);
    card.file("Songs/a.srq", {0xC0, 0x05});
    select("Songs/a.srq");
    // The first answer cancels and must leave the old three bytes; the second names the same
    // existing file, which is then replaced.
    popups.answers = {std::nullopt, destination};
    press(events::EXPORT_MIDI_FILE);
    EXPECT_EQ(elsewhere.bytes("out.mid"), (Bytes{1, 2, 3})) << "cancelled";
    press(events::EXPORT_MIDI_FILE);
    EXPECT_EQ(elsewhere.bytes("out.mid"), midi::writeMidiFile(state.listbox_data, "a").bytes);
    EXPECT_EQ(elsewhere.listing(), std::vector<std::string>{"out.mid"}) << "no temporary left";
    EXPECT_EQ(popups.calls.front(), (PopupCall{"message", "You must first select a .srq file."}));
}

TEST_F(MidiFileCommandsTest, AnExportedListImportsBackAsTheSameChannelRows) {
    // The bytes hold the seven channel commands, each on its own channel, and the markers 0xFA and
    // 0xF2.
    const Bytes bytes = {0x80, 0x3C, 0x00, 0xA1, 0x3C, 0x10, 0xB2, 0x07, 0x64, 0xFA, 0xC3, 0x05,
                         0xD4, 0x40, 0xE5, 0x00, 0x40, 0xF2, 0x00, 0x00, 0x9F, 0x7F, 0x7F};
    card.file("Songs/a.srq", bytes);
    select("Songs/a.srq");
    const std::string exported = elsewhere.path("round.mid");
    // The same path answers twice, first as the place to save and then as the file to open.
    popups.answers = {exported, exported};
    press(events::EXPORT_MIDI_FILE);
    // With the root selected the import lands beside the Songs folder, as round.srq.
    select("");
    press(events::IMPORT_MIDI_FILE);
    midi::RowList channel_rows = midi::parseMidiData(bytes);
    // An export leaves marker rows out, so they are taken from the expected rows before the
    // comparison.
    std::erase_if(channel_rows, [](const midi::Row& row) {
        return std::holds_alternative<midi::MarkerRow>(row);
    });
    EXPECT_EQ(describe(midi::parseMidiData(card.bytes("round.srq"))), describe(channel_rows));
}

} // namespace
