/*
 * Drives the MIDI ports dialog with synthetic keys and clicks and checks the choice it gives back.
 * Some tests build the dialog directly and read it without running it; others register a callback
 * with whenDialogOpens, then call a function that returns once the dialog is finished. An empty
 * string in a PortChoice stands for None, while an empty optional means that the user gave no
 * answer. The last test goes the whole way from a core request through the popups to the dialog.
 */
#include "app/feature_dialogs.hpp"
#include "dialog_harness.hpp"
#include "midi_test_support.hpp"
#include "ports/ports_dialog.hpp"
#include "ui/qt_popups.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Failed checks print a choice as its two names. Static: other test files may print it too.
namespace core {
// Lives in core so that argument-dependent lookup finds it for PortChoice.
[[maybe_unused]] static void PrintTo(const PortChoice& choice, std::ostream* out) {
    *out << "{\"" << choice.output << "\", \"" << choice.input << "\"}";
}
} // namespace core

namespace {

// The order matters to the key presses below: with None at index 0, the chosen Port 2 is at index
// 2, and one step up gives Port 1.
const std::vector<std::string> OUTPUTS = {"Synth:Port 1", "Synth:Port 2"};
const std::vector<std::string> INPUTS = {"Keys:In"};
const core::PortChoice CHOSEN = {"Synth:Port 2", "Keys:In"};

QComboBox& outputCombo(QWidget& dialog) {
    return *child<QComboBox>(dialog, "portsOutput");
}

QComboBox& inputCombo(QWidget& dialog) {
    return *child<QComboBox>(dialog, "portsInput");
}

QStringList itemsOf(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        items << combo.itemText(i);
    }
    return items;
}

// Finds a field's label through the form layout, so the test also proves that the two share a row.
// ASSERT can't be used in a function that returns a value; an empty string on failure lets the
// caller's comparison fail without a null access.
QString labelOf(QWidget& dialog, QWidget& field) {
    auto* form = dialog.findChild<QFormLayout*>();
    EXPECT_NE(form, nullptr);
    auto* label = form != nullptr ? qobject_cast<QLabel*>(form->labelForField(&field)) : nullptr;
    return label != nullptr ? label->text() : QString();
}

class PortsDialogTest : public testing::Test {
protected:
    // Runs after each test body, when its local dialogs are already destroyed, so a window still
    // visible here was left behind by the code under test.
    void TearDown() override {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible())
                << "left open: " << widget->windowTitle().toStdString();
        }
    }
};

TEST_F(PortsDialogTest, HasItsTitleLabelsAndButtons) {
    ports::PortsDialog dialog(OUTPUTS, INPUTS, CHOSEN);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MIDI Ports"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(labelOf(dialog, outputCombo(dialog)), QStringLiteral("Output:"));
    EXPECT_EQ(labelOf(dialog, inputCombo(dialog)), QStringLiteral("Input:"));
    EXPECT_FALSE(outputCombo(dialog).isEditable());
    EXPECT_FALSE(inputCombo(dialog).isEditable());
    auto* ok = child<QPushButton>(dialog, "popupOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    auto* cancel = child<QPushButton>(dialog, "popupCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
}

// output and input are the texts on screen, shown holds the values. They differ for None, which is
// displayed as a word but returned as an empty string.
struct PreselectionCase {
    std::string name;
    core::PortChoice current;
    const char* output; // the item shown
    const char* input;
    core::PortChoice shown; // what OK gives without a change
};

// A port that is no longer listed falls back to None, and its old name isn't returned: Gone:Out
// gives an empty string.
const PreselectionCase PRESELECTION_CASES[] = {
    {"ports_listed", CHOSEN, "Synth:Port 2", "Keys:In", CHOSEN},
    {"first_port_listed", {"Synth:Port 1", ""}, "Synth:Port 1", "None", {"Synth:Port 1", ""}},
    {"ports_no_longer_listed", {"Gone:Out", "Gone:In"}, "None", "None", {"", ""}},
    {"none_chosen", {"", ""}, "None", "None", {"", ""}},
};

class PortsDialogPreselection : public PortsDialogTest,
                                public testing::WithParamInterface<PreselectionCase> {};

TEST_P(PortsDialogPreselection, ListsNoneThenThePortsOnTheCurrentChoice) {
    const PreselectionCase& preselection = GetParam();
    ports::PortsDialog dialog(OUTPUTS, INPUTS, preselection.current);
    EXPECT_EQ(itemsOf(outputCombo(dialog)),
              (QStringList{QStringLiteral("None"), QStringLiteral("Synth:Port 1"),
                           QStringLiteral("Synth:Port 2")}));
    EXPECT_EQ(itemsOf(inputCombo(dialog)),
              (QStringList{QStringLiteral("None"), QStringLiteral("Keys:In")}));
    EXPECT_EQ(outputCombo(dialog).currentText(), QString::fromUtf8(preselection.output));
    EXPECT_EQ(inputCombo(dialog).currentText(), QString::fromUtf8(preselection.input));
    // Read without pressing a button: choice() reflects the combo boxes as they stand.
    EXPECT_EQ(dialog.choice(), preselection.shown);
}

INSTANTIATE_TEST_SUITE_P(Current, PortsDialogPreselection, testing::ValuesIn(PRESELECTION_CASES),
                         caseName<PreselectionCase>);

TEST_F(PortsDialogTest, WithoutPortsListsOnlyNone) {
    // CHOSEN names ports that are absent from both empty lists, so both sides have to fall back to
    // None.
    ports::PortsDialog dialog({}, {}, CHOSEN);
    EXPECT_EQ(itemsOf(outputCombo(dialog)), QStringList{QStringLiteral("None")});
    EXPECT_EQ(itemsOf(inputCombo(dialog)), QStringList{QStringLiteral("None")});
    EXPECT_EQ(dialog.choice(), (core::PortChoice{"", ""}));
}

// A name that is not UTF-8 comes back byte for byte; an empty name is no port.
TEST_F(PortsDialogTest, NamesComeBackAsGivenAndEmptyNamesAreLeftOut) {
    // The byte 0xFF can't occur in UTF-8, so the third name is displayed with a replacement
    // character. The empty name is dropped, which puts the second one at index 1 behind None.
    const std::vector<std::string> outputs = {"", "Caf\xc3\xa9", "Raw \xff"};
    ports::PortsDialog dialog(outputs, {"", "In"}, {"Raw \xff", ""});
    EXPECT_EQ(itemsOf(outputCombo(dialog)),
              (QStringList{QStringLiteral("None"), QStringLiteral("Caf\u00e9"),
                           QStringLiteral("Raw \ufffd")}));
    EXPECT_EQ(itemsOf(inputCombo(dialog)),
              (QStringList{QStringLiteral("None"), QStringLiteral("In")}));
    // The displayed text has lost the original byte, so the value must come from the name as given
    // and not from the text of the item.
    EXPECT_EQ(dialog.choice(), (core::PortChoice{"Raw \xff", ""}));
    outputCombo(dialog).setCurrentIndex(1);
    EXPECT_EQ(dialog.choice(), (core::PortChoice{"Caf\xc3\xa9", ""}));
}

// answer acts as the user inside the open dialog. expected tells None on both sides, a choice of
// two empty strings, from a dialog dismissed without a choice, which is nullopt.
struct AnswerCase {
    std::string name;
    std::function<void(QWidget& dialog)> answer;
    std::optional<core::PortChoice> expected;
};

void clickOn(QWidget& dialog, const char* button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

const AnswerCase ANSWER_CASES[] = {
    {"ok_keeps_the_current_choice", [](QWidget& dialog) { clickOn(dialog, "popupOk"); }, CHOSEN},
    {"ok_gives_the_ports_picked",
     [](QWidget& dialog) {
         // Up moves the output from index 2 to 1, Port 1, and Home moves the input to None.
         QTest::keyClick(&outputCombo(dialog), Qt::Key_Up);
         QTest::keyClick(&inputCombo(dialog), Qt::Key_Home);
         clickOn(dialog, "popupOk");
     },
     core::PortChoice{"Synth:Port 1", ""}},
    {"return_is_ok",
     [](QWidget& dialog) {
         QTest::keyClick(&outputCombo(dialog), Qt::Key_Home);
         // Return is sent to the combo box, not to a button, and must still reach the default
         // button OK.
         QTest::keyClick(&outputCombo(dialog), Qt::Key_Return);
     },
     core::PortChoice{"", "Keys:In"}},
    {"cancel",
     [](QWidget& dialog) {
         // The selection is changed before cancelling, to show that an edit is dropped and not
         // returned.
         QTest::keyClick(&outputCombo(dialog), Qt::Key_Home);
         clickOn(dialog, "popupCancel");
     },
     std::nullopt},
    {"escape",
     [](QWidget& dialog) {
         QTest::keyClick(&inputCombo(dialog), Qt::Key_Home);
         QTest::keyClick(&inputCombo(dialog), Qt::Key_Escape);
     },
     std::nullopt},
    {"closed", [](QWidget& dialog) { dialog.close(); }, std::nullopt},
};

class PortsDialogAnswers : public PortsDialogTest,
                           public testing::WithParamInterface<AnswerCase> {};

TEST_P(PortsDialogAnswers, GiveTheChoiceOnOkAndNothingOtherwise) {
    // Must come before runPortsDialog, which doesn't return until the dialog is finished;
    // registered later, the answer would come too late.
    whenDialogOpens(GetParam().answer);
    EXPECT_EQ(ports::runPortsDialog(OUTPUTS, INPUTS, CHOSEN), GetParam().expected);
    // The dialog must no longer be modal once the call returns, or it would go on blocking the
    // other windows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortsDialogAnswers, testing::ValuesIn(ANSWER_CASES),
                         caseName<AnswerCase>);

TEST_F(PortsDialogTest, OpensOnTheOutputAndTabGoesToTheInputThenTheButtons) {
    whenDialogOpens([](QWidget& dialog) {
        EXPECT_EQ(dialog.focusWidget(), &outputCombo(dialog));
        QTest::keyClick(&outputCombo(dialog), Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), &inputCombo(dialog));
        QTest::keyClick(&inputCombo(dialog), Qt::Key_Tab);
        QWidget* button = dialog.focusWidget();
        ASSERT_NE(button, nullptr);
        // Checks only that the focus is on some button of the box, because platforms order OK and
        // Cancel differently.
        EXPECT_NE(qobject_cast<QDialogButtonBox*>(button->parentWidget()), nullptr)
            << button->objectName().toStdString();
        // Shift and Tab go back the same way, from the button to the input.
        QTest::keyClick(button, Qt::Key_Backtab);
        EXPECT_EQ(dialog.focusWidget(), &inputCombo(dialog));
    });
    // The callback only moves the focus and accepts nothing, so no choice may come back.
    EXPECT_EQ(ports::runPortsDialog(OUTPUTS, INPUTS, CHOSEN), std::nullopt);
}

// The editor's popups open this dialog for a ports request, through the one entry of every
// feature dialog, and give back its choice as the request's own answer.
TEST_F(PortsDialogTest, APortsRequestOpensItAndGetsItsChoice) {
    ui::QtPopups popups;
    // Asked before any handler is set, so the request has to come back unanswered at once, without
    // opening a dialog that nobody would close.
    EXPECT_EQ(core::ask(popups, core::PortsRequest{OUTPUTS, INPUTS, CHOSEN}), std::nullopt)
        << "no dialog without the feature dialogs given";
    // The handler passes each request on with a null parent, as this test has no main window.
    popups.setFeatureDialogs(
        [](const core::Request& request) { return app::runFeatureDialog(request, nullptr); });
    // Registered anew before each of the two requests, since each opens its own dialog.
    whenDialogOpens([](QWidget& dialog) {
        QTest::keyClick(&outputCombo(dialog), Qt::Key_Up);
        clickOn(dialog, "popupOk");
    });
    // Only the output was moved, one step up from Port 2; the input keeps the value passed in the
    // request.
    EXPECT_EQ(core::ask(popups, core::PortsRequest{OUTPUTS, INPUTS, CHOSEN}),
              (core::PortChoice{"Synth:Port 1", "Keys:In"}));
    whenDialogOpens([](QWidget& dialog) { clickOn(dialog, "popupCancel"); });
    // Cancel gives the same empty answer as having no handler, so a caller needs to deal with only
    // one kind of missing choice.
    EXPECT_EQ(core::ask(popups, core::PortsRequest{OUTPUTS, INPUTS, CHOSEN}), std::nullopt);
}

} // namespace
