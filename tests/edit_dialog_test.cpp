/*
 * Drives rows::EditDialog through its widgets and checks what the user sees and what the caller
 * gets back. Some tests build the dialog directly and read or type into it. The modal ones call
 * rows::runEditDialog, which blocks until the dialog ends, so a zero-delay timer queued beforehand
 * does the typing and clicking from inside its event loop. A table of typed values, and one test
 * that changes the choices in turn, check that the number field's hint depends on command, channel
 * and text together.
 */
#include "dialog_harness.hpp"
#include "midi_test_support.hpp"
#include "rows/edit_dialog.hpp"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(EditDialogTest, OpensWithTheRowsValuesAndItsSixRows) {
    // 192 (0xC0) is the Program Change status, so the command box must start there. The second
    // data value is nullopt and has to show as an empty field, not as 0.
    rows::EditDialog dialog("CC7: Volume: 100 CH:0", 192, {5, std::nullopt, 3});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(dialog.size(), QSize(400, 250));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(child<QLabel>(dialog, "heading")->text(), QStringLiteral("CC7: Volume: 100 CH:0"));
    EXPECT_EQ(child<QComboBox>(dialog, "command")->currentText(), QStringLiteral("Program Change"));
    EXPECT_EQ(child<QLineEdit>(dialog, "data1")->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(dialog, "data2")->text(), QString());
    EXPECT_EQ(child<QComboBox>(dialog, "channel")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(dialog, "-errormsg-")->text(), QStringLiteral(" "));
    EXPECT_FALSE(child<QComboBox>(dialog, "command")->isEditable());
    EXPECT_FALSE(child<QComboBox>(dialog, "channel")->isEditable());
}

TEST(EditDialogTest, SaveOutOfRangeStaysOpenThenSavesTheRow) {
    std::optional<midi::CommandRow> row;
    // The timer has to be queued before runEditDialog, which does not return while the dialog is
    // open; the lambda runs once the dialog's own loop turns.
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* data1 = child<QLineEdit>(*dialog, "data1");
        // 128 is one past the largest MIDI data byte, so the first Save must leave the dialog open
        // with the message; 127 is the last value taken.
        data1->setText(QStringLiteral("128"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Save"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(child<QLabel>(*dialog, "-errormsg-")->text(),
                  QStringLiteral("must be between 0 and 127"));
        data1->setText(QStringLiteral("127"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Save"), Qt::LeftButton);
    });
    row = rows::runEditDialog("new", 144, {0, 0, 1});
    ASSERT_TRUE(row);
    // Channel 1 adds 0 to the status, so 144 stays 144, and the second byte is the 127 typed after
    // the refusal, not the 0 passed in.
    EXPECT_EQ(describe(midi::Row{*row}), "NoteON: 127 V:0 CH:1 [144 127 0 0]");
}

TEST(EditDialogTest, CloseReturnsNoRow) {
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // A valid value is typed first, so a Close that saved by mistake would return a row and
        // fail the test.
        child<QLineEdit>(*dialog, "data1")->setText(QStringLiteral("60"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Close"), Qt::LeftButton);
    });
    EXPECT_EQ(rows::runEditDialog("new", 176, {0, 0, 1}), std::nullopt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(EditDialogTest, EnterSavesAndEscapeCloses) {
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(child<QLineEdit>(*dialog, "data1"), Qt::Key_Return);
    });
    // Return is pressed in the line edit itself, so this also shows that the key reaches the
    // dialog's save from there; Escape below is sent from the other field.
    EXPECT_TRUE(rows::runEditDialog("new", 176, {0, 0, 1}));
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(child<QLineEdit>(*dialog, "data2"), Qt::Key_Escape);
    });
    EXPECT_EQ(rows::runEditDialog("new", 176, {0, 0, 1}), std::nullopt);
}

// The Note/Number field's tooltip and what a screen reader hears as its description.
using TipAndDescription = std::pair<std::string, std::string>;

// An expected hint is the same text in both places, and "" means neither place has one.
TipAndDescription both(const char* text) {
    return {text, text};
}

TipAndDescription numberHint(QWidget& dialog) {
    auto* data1 = child<QLineEdit>(dialog, "data1");
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(data1);
    // Without an accessible interface the text is one that no case expects, so the comparison
    // fails readably instead of a null pointer being used.
    return {data1->toolTip().toStdString(),
            access == nullptr ? "(no interface)"
                              : access->text(QAccessible::Description).toStdString()};
}

struct HintCase {
    const char* name;
    int cmd;
    int channel; // 1..16
    const char* typed;
    const char* expected;
};

// A program shows as the typed number plus one: 0 gives 1, 127 gives 128. A note's octave is
// number / 12 - 2: 60 gives 5 - 2, so C3, and 38 = 3 * 12 + 2 gives D1. The drum line needs
// channel 10 and a key the drum map holds; 34 has a note name alone.
const HintCase HINT_CASES[] = {
    {"first_program", 192, 1, "0", "General MIDI program 1: Acoustic Grand Piano"},
    {"last_program_with_blanks_and_zeros", 192, 10, " 0127 ", "General MIDI program 128: Gunshot"},
    {"program_past_the_range", 192, 1, "128", ""},
    {"program_not_a_number", 192, 1, "5x", ""},
    {"note_on_channel_1", 144, 1, "60", "Note name: C3"},
    {"note_on_channel_9_is_no_drum", 144, 9, "38", "Note name: D1"},
    {"note_on_channel_10", 144, 10, "38", "Note name: D1\nGeneral MIDI drum: Acoustic Snare"},
    {"note_off_key_34_below_the_drum_map", 128, 10, "34", "Note name: A#0"},
    {"aftertouch_last_drum", 160, 10, "81", "Note name: A4\nGeneral MIDI drum: Open Triangle"},
    {"note_past_the_range", 144, 10, "-1", ""},
    {"controller", 176, 10, "38", ""},
    {"channel_pressure", 208, 1, "5", ""},
};

class EditDialogNumberHint : public testing::TestWithParam<HintCase> {};

TEST_P(EditDialogNumberHint, NamesWhatIsTyped) {
    const HintCase& c = GetParam();
    rows::EditDialog dialog("new", c.cmd, {std::nullopt, std::nullopt, c.channel});
    EXPECT_EQ(numberHint(dialog), both(""));
    // Keys are typed one by one, as a user would, so the hint is compared after the field has
    // followed each change.
    QTest::keyClicks(child<QLineEdit>(dialog, "data1"), QString::fromLatin1(c.typed));
    EXPECT_EQ(numberHint(dialog), both(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Typed, EditDialogNumberHint, testing::ValuesIn(HINT_CASES),
                         caseName<HintCase>);

TEST(EditDialogTest, NumberHintFollowsTheRowAndEachChoice) {
    rows::EditDialog dialog("Program Change: 38 CH:9", 192, {38, std::nullopt, 9});
    const auto both = [](const char* text) {
        return std::pair<std::string, std::string>(text, text);
    };
    EXPECT_EQ(numberHint(dialog), both("General MIDI program 39: Synth Bass 1"));
    child<QComboBox>(dialog, "command")->setCurrentText(QStringLiteral("NoteOn"));
    EXPECT_EQ(numberHint(dialog), both("Note name: D1"));
    child<QComboBox>(dialog, "channel")->setCurrentText(QStringLiteral("10"));
    EXPECT_EQ(numberHint(dialog), both("Note name: D1\nGeneral MIDI drum: Acoustic Snare"));
    // Backspace turns "38" into "3", and 3 / 12 - 2 is -2, so D#-2. Key 3 has no drum, so the
    // second line goes although the channel is still 10.
    QTest::keyClick(child<QLineEdit>(dialog, "data1"), Qt::Key_Backspace);
    EXPECT_EQ(numberHint(dialog), both("Note name: D#-2"));
    child<QComboBox>(dialog, "command")->setCurrentText(QStringLiteral("CC Control Change"));
    EXPECT_EQ(numberHint(dialog), both(""));
}

} // namespace
