// Copy Rows and Paste Rows in the real window over the system clipboard, by keys alone.
#include "core/files.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "window_harness.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

class ClipboardWindow : public testing::Test {
public:
    void SetUp() override {
        editor.copySampleCard();
        editor.start();
    }
    midi::RowList fileRows(const std::string& relative) {
        return midi::parseMidiData(editor.card.bytes(relative));
    }

    WindowHarness editor;
};

// Rows 2 to 4 of one file after the first row of another, and saved there.
TEST_F(ClipboardWindow, CopiesAndPastesBetweenFiles) {
    const midi::RowList verse = fileRows("Songs/verse.srq");
    midi::RowList expected = fileRows("Songs/intro.srq");
    expected.insert(expected.begin() + 1, verse.begin() + 1, verse.begin() + 4);

    editor.select("Songs/verse.srq");
    editor.selectRow(1);
    editor.keys("Shift+Down");
    editor.keys("Shift+Down");
    editor.keys("Ctrl+C");
    editor.select("Songs/intro.srq");
    editor.selectRow(0);
    editor.keys("Ctrl+V");
    EXPECT_EQ(editor.window().selectedRows(), (std::vector<std::size_t>{1, 2, 3}));
    editor.keys("Ctrl+S");
    EXPECT_EQ(editor.card.bytes("Songs/intro.srq"), midi::encodeRows(expected));
    EXPECT_EQ(editor.popups.calls, std::vector<PopupCall>{});
}

// Another program's copy is text: its hex pastes as the row the reader makes of it.
TEST_F(ClipboardWindow, PastesHexThatAnotherProgramCopied) {
    QGuiApplication::clipboard()->setText(QStringLiteral("B0 07 64"));
    editor.select("Songs/intro.srq");
    editor.selectRow(0);
    editor.keys("Ctrl+V");
    ASSERT_GE(editor.state.listbox_data.size(), 2U);
    EXPECT_EQ(describe(editor.state.listbox_data[1]), "CC7: Volume: 100 CH:0 [176 7 100 0]");
    EXPECT_EQ(editor.window().selectedRows(), (std::vector<std::size_t>{1}));
}

} // namespace
