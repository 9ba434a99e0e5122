// The Transform Rows dialog, alone and inside the real window over a copy of the sample card, and
// the Transform Files dialog, which offers the same changes.
#include "app/feature_dialogs.hpp"
#include "dialog_harness.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "rows/transform_dialog.hpp"
#include "temp_card.hpp"
#include "window_harness.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ProposalCase {
    std::string name;
    core::TransformChoice proposed; // over 20 rows
    // What the dialog shows: the channels from and to, the transpose and whether OK is offered.
    const char* from_channel;
    const char* to_channel;
    const char* semitones;
    bool ok_offered;
};

const ProposalCase PROPOSAL_CASES[] = {
    {"every_row_nothing_chosen", {1, 20, {}}, "any", "1", "0", false},
    {"channel_one_to_three_as_the_user_counts",
     {2, 19, {midi::ChannelMove{0, 2}, 0, {}}},
     "1",
     "3",
     "0",
     true},
    {"any_channel_to_sixteen",
     {1, 20, {midi::ChannelMove{std::nullopt, 15}, 0, {}}},
     "any",
     "16",
     "0",
     true},
    {"transpose_up_shows_its_sign", {1, 20, {std::nullopt, 12, {}}}, "any", "1", "+12", true},
    {"transpose_down", {1, 20, {std::nullopt, -5, {}}}, "any", "1", "-5", true},
    {"velocity_set", {1, 20, {std::nullopt, 0, midi::SetVelocity{64}}}, "any", "1", "0", true},
    {"velocity_scale_and_the_rest",
     {5, 5, {midi::ChannelMove{15, 0}, 127, midi::ScaleVelocity{80}}},
     "16",
     "1",
     "+127",
     true},
};

class TransformDialogProposal : public testing::TestWithParam<ProposalCase> {};

// Channels shown 1..16 come back as the rows hold them, 0..15; a choice left as it opened is
// the proposal itself.
TEST_P(TransformDialogProposal, ShowsItInTheUsersNumbersAndGivesItBack) {
    const ProposalCase& given = GetParam();
    rows::TransformDialog dialog(given.proposed, 20);
    EXPECT_EQ(child<QComboBox>(dialog, "transformFromChannel")->currentText().toStdString(),
              given.from_channel);
    EXPECT_EQ(child<QComboBox>(dialog, "transformToChannel")->currentText().toStdString(),
              given.to_channel);
    EXPECT_EQ(child<QSpinBox>(dialog, "transformSemitones")->text().toStdString(), given.semitones);
    EXPECT_EQ(child<QPushButton>(dialog, "popupOk")->isEnabled(), given.ok_offered);
    EXPECT_EQ(dialog.choice(), given.proposed);
}

INSTANTIATE_TEST_SUITE_P(Proposals, TransformDialogProposal, testing::ValuesIn(PROPOSAL_CASES),
                         caseName<ProposalCase>);

// With rows apart selected, a check box keeps the change to them, checked as it opens; without,
// the dialog is as it always was.
TEST(TransformDialogSelection, OffersSelectedRowsOnlyWhereRowsApartAreSelected) {
    const core::TransformChoice proposed{3, 9, {std::nullopt, 12, {}}, true};
    rows::TransformDialog offered(core::TransformRequest{proposed, 20, true});
    auto* only = child<QCheckBox>(offered, "transformSelectedOnly");
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->text(), QStringLiteral("Selected rows &only"));
    EXPECT_TRUE(only->isChecked());
    EXPECT_EQ(offered.choice(), proposed);
    only->setChecked(false);
    EXPECT_FALSE(offered.choice().selected_only);

    const rows::TransformDialog plain(core::TransformRequest{{3, 9, {}}, 20, false});
    EXPECT_EQ(plain.findChild<QCheckBox*>(QStringLiteral("transformSelectedOnly")), nullptr);
}

TEST(TransformDialog, OffersOnlyTheValuesOfWhatIsChecked) {
    rows::TransformDialog dialog({1, 20, {}}, 20);
    auto* velocity = child<QCheckBox>(dialog, "transformVelocity");
    auto* value = child<QSpinBox>(dialog, "transformVelocityValue");
    auto* percent = child<QSpinBox>(dialog, "transformVelocityPercent");
    EXPECT_FALSE(child<QComboBox>(dialog, "transformFromChannel")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(dialog, "transformSemitones")->isEnabled());
    EXPECT_FALSE(value->isEnabled());

    velocity->setChecked(true);
    EXPECT_TRUE(value->isEnabled());
    EXPECT_FALSE(percent->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "popupOk")->isEnabled());
    child<QRadioButton>(dialog, "transformScaleVelocity")->setChecked(true);
    EXPECT_FALSE(value->isEnabled());
    EXPECT_TRUE(percent->isEnabled());
    percent->setValue(150);
    EXPECT_EQ(dialog.choice().transform.velocity, midi::VelocityChange{midi::ScaleVelocity{150}});
}

TEST(TransformDialog, TheFirstRowNeverComesAfterTheLast) {
    rows::TransformDialog dialog({1, 20, {}}, 20);
    auto* from = child<QSpinBox>(dialog, "transformFromRow");
    auto* to = child<QSpinBox>(dialog, "transformToRow");
    EXPECT_EQ(to->maximum(), 20);
    to->setValue(7);
    from->setValue(9);
    EXPECT_EQ(from->value(), 7);
    to->setValue(3);
    EXPECT_EQ(to->value(), 7);
    EXPECT_EQ(dialog.choice().from_row, 7U);
    EXPECT_EQ(dialog.choice().to_row, 7U);
}

// Tab goes as the dialog reads, each value after its check box. The two velocity buttons are one
// stop, at the one chosen (the arrow keys choose the other), and a value not chosen is no stop.
TEST(TransformDialog, TabGoesThroughEveryFieldInReadingOrder) {
    rows::TransformDialog dialog(
        {1, 20, {midi::ChannelMove{std::nullopt, 0}, 1, midi::SetVelocity{64}}}, 20);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(tabThrough(13, order));
    EXPECT_EQ(order, (std::vector<std::string>{
                         "transformFromRow", "transformToRow", "transformChannel",
                         "transformFromChannel", "transformToChannel", "transformTranspose",
                         "transformSemitones", "transformVelocity", "transformSetVelocity",
                         "transformVelocityValue", "popupOk", "popupCancel", "transformFromRow"}));
    // The other velocity button and its value, by the keyboard.
    auto* set = child<QRadioButton>(dialog, "transformSetVelocity");
    set->setFocus();
    QTest::keyClick(set, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("transformScaleVelocity"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(),
              QStringLiteral("transformVelocityPercent"));
    EXPECT_EQ(dialog.choice().transform.velocity, midi::VelocityChange{midi::ScaleVelocity{100}});
    dialog.hide();
}

// ---- the whole way, keys to bytes

// Fills in the dialog once it is open as a person would, and presses OK.
void answerTransformDialog(const std::function<void(QWidget&)>& fill) {
    whenDialogOpens([fill](QWidget& dialog) {
        fill(dialog);
        child<QPushButton>(dialog, "popupOk")->click();
    });
}

// verse.srq moved from the user's channel 1 to 3 and up an octave, saved; undone, saved again.
TEST(TransformRowsEndToEnd, VerseOnChannelThreeAnOctaveUpThenCtrlZGivesItsRowsBack) {
    WindowHarness editor;
    const TempCard& card = editor.card;
    editor.copySampleCard();
    const Bytes original = card.bytes("Songs/verse.srq");
    editor.start(WindowPopups::Real);
    editor.select("Songs/verse.srq");
    const midi::RowList loaded = editor.state.listbox_data;
    ASSERT_EQ(loaded.size(), 12U);
    editor.console.str("");

    answerTransformDialog([](QWidget& dialog) {
        child<QCheckBox>(dialog, "transformChannel")->click();
        child<QComboBox>(dialog, "transformFromChannel")->setCurrentText(QStringLiteral("1"));
        child<QComboBox>(dialog, "transformToChannel")->setCurrentText(QStringLiteral("3"));
        child<QCheckBox>(dialog, "transformTranspose")->click();
        child<QSpinBox>(dialog, "transformSemitones")->setValue(12);
    });
    editor.keys("Ctrl+Shift+E");
    EXPECT_EQ(editor.console.str(), "Transform rows 1-12: 5 rows changed\n");
    editor.keys("Ctrl+S");
    // Channel 0 is the user's 1; both notes (on another channel) go up by 12.
    EXPECT_EQ(card.bytes("Songs/verse.srq"),
              (Bytes{0xC2, 5,  0xC1, 33,   0xB2, 7,    100,  0xB2, 10,   64,   0xB1,
                     7,    90, 0xB1, 64,   127,  0x91, 52,   96,   0xE1, 0,    64,
                     0xE1, 0,  80,   0x81, 52,   0,    0xB1, 64,   0,    0xD2, 70}));

    editor.keys("Ctrl+Z");
    editor.keys("Ctrl+S");
    EXPECT_EQ(editor.state.listbox_data, loaded);
    // Save File writes each message whole: the one message the sample card holds under running
    // status gets its status byte, and nothing else differs.
    EXPECT_EQ(card.bytes("Songs/verse.srq"), midi::encodeRows(midi::parseMidiData(original)));
    EXPECT_EQ(card.bytes("Songs/verse.srq").size(), original.size() + 1);
    EXPECT_EQ(midi::parseMidiData(card.bytes("Songs/verse.srq")), loaded);
}

// ---- Transform Files

core::TransformFilesRequest filesRequest(const TempCard& card, const std::string& folder) {
    return {card.rootKey(), folder.empty() ? card.rootKey() : card.key(folder), {}};
}

// The folder is named by its path below the root, the root by its own name; OK waits for a
// change, as in Transform Rows, and the back-up is proposed.
TEST(TransformFilesDialog, NamesTheFolderAndOffersOkOnceAChangeIsChecked) {
    TempCard card;
    card.folder("Songs/Live");
    rows::TransformFilesDialog dialog(filesRequest(card, "Songs/Live"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Transform Files"));
    EXPECT_EQ(child<QLabel>(dialog, "transformFolder")->text(),
              QStringLiteral("Every command file in Songs/Live"));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("transformFromRow")), nullptr);
    auto* back_up = child<QCheckBox>(dialog, "transformBackUpFirst");
    EXPECT_EQ(back_up->text(), QStringLiteral("Back up the card &first"));
    EXPECT_TRUE(back_up->isChecked());
    auto* ok = child<QPushButton>(dialog, "popupOk");
    EXPECT_FALSE(ok->isEnabled());
    child<QCheckBox>(dialog, "transformTranspose")->setChecked(true);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(child<QSpinBox>(dialog, "transformSemitones")->isEnabled());
    child<QCheckBox>(dialog, "transformTranspose")->setChecked(false);
    EXPECT_FALSE(ok->isEnabled());

    rows::TransformFilesDialog root(filesRequest(card, ""));
    EXPECT_EQ(child<QLabel>(root, "transformFolder")->text().toStdString(),
              "Every command file in " + std::string(core::baseName(card.root())));
}

// The proposal is shown as it is and given back, the back-up box with it.
TEST(TransformFilesDialog, ShowsTheProposalAndGivesItBack) {
    TempCard card;
    core::TransformFilesRequest request = filesRequest(card, "");
    request.proposed = {{midi::ChannelMove{std::nullopt, 9}, -7, midi::ScaleVelocity{80}}, false};
    rows::TransformFilesDialog dialog(request);
    EXPECT_EQ(child<QComboBox>(dialog, "transformToChannel")->currentText(), QStringLiteral("10"));
    EXPECT_EQ(child<QSpinBox>(dialog, "transformSemitones")->text(), QStringLiteral("-7"));
    EXPECT_FALSE(child<QCheckBox>(dialog, "transformBackUpFirst")->isChecked());
    EXPECT_TRUE(child<QPushButton>(dialog, "popupOk")->isEnabled());
    EXPECT_EQ(dialog.choice(), request.proposed);
}

// As the window opens it: channel 1 moved to 3 with the back-up unticked, by OK.
TEST(TransformFilesDialog, AnswersTheChangeChosenAndTheBackUpUnticked) {
    TempCard card;
    card.folder("Songs");
    answerTransformDialog([](QWidget& dialog) {
        child<QCheckBox>(dialog, "transformChannel")->click();
        child<QComboBox>(dialog, "transformFromChannel")->setCurrentText(QStringLiteral("1"));
        child<QComboBox>(dialog, "transformToChannel")->setCurrentText(QStringLiteral("3"));
        child<QCheckBox>(dialog, "transformBackUpFirst")->click();
    });
    const std::optional<core::Answer> answer =
        app::runFeatureDialog(core::Request(filesRequest(card, "Songs")), nullptr);
    ASSERT_TRUE(answer.has_value());
    const auto* chosen = std::get_if<core::TransformFilesChoice>(&*answer);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (core::TransformFilesChoice{{midi::ChannelMove{0, 2}, 0, {}}, false}));

    whenDialogOpens([](QWidget& dialog) { child<QPushButton>(dialog, "popupCancel")->click(); });
    EXPECT_EQ(rows::runTransformFilesDialog(filesRequest(card, "Songs")), std::nullopt);
}

// Tab goes through the changes as in Transform Rows, then the back-up box and the buttons.
TEST(TransformFilesDialog, TabGoesThroughTheChangesTheBackUpAndTheButtons) {
    TempCard card;
    core::TransformFilesRequest request = filesRequest(card, "");
    request.proposed.transform = {midi::ChannelMove{std::nullopt, 0}, 1, midi::SetVelocity{64}};
    rows::TransformFilesDialog dialog(request);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(tabThrough(12, order));
    EXPECT_EQ(order, (std::vector<std::string>{
                         "transformChannel", "transformFromChannel", "transformToChannel",
                         "transformTranspose", "transformSemitones", "transformVelocity",
                         "transformSetVelocity", "transformVelocityValue", "transformBackUpFirst",
                         "popupOk", "popupCancel", "transformChannel"}));
    dialog.hide();
}

} // namespace
