/*
 * Checks, with real Qt widgets, that the editor can be worked by keyboard and read by a screen
 * reader. The shortcut cases send keys to a shown main window and compare the events its handler
 * receives, and the focus test looks at where the focus lands once a popup closes. The tooltip
 * cases ask the row model directly, with no window. The accessibility tests show a window or
 * dialog and mostly expect an empty list from the helper that collects widgets without a name.
 * Popups block in an event loop of their own, so whatever answers or inspects one is queued before
 * the call that opens it.
 */
#include "app/focus_returning_popups.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "rows/edit_dialog.hpp"
#include "rows/transform_dialog.hpp"
#include "temp_card.hpp"
#include "tree/find_dialog.hpp"
#include "ui/list_model.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_popups.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    std::string name;
    const char* focus; // objectName of the widget with focus
    QKeySequence keys;
    // The only event the key may raise: the whole list of events is compared, so a shortcut that
    // fires twice fails too.
    std::string event;
};

// The focus matters most for Delete, which must raise _DeleteRow_ from the list but _DeleteFile_
// from the tree. Redo has two shortcuts, and each has its own case.
const KeyCase KEY_CASES[] = {
    {"save", "_LIST_", QKeySequence(QStringLiteral("Ctrl+S")), "Save File"},
    {"quit", "_TREE_", QKeySequence(QStringLiteral("Ctrl+Q")), "Quit"},
    {"insert_new_row", "_TREE_", QKeySequence(QStringLiteral("Insert")), "_NewRow_"},
    {"ctrl_n_new_row", "_LIST_", QKeySequence(QStringLiteral("Ctrl+N")), "_NewRow_"},
    {"enter_edits_in_list", "_LIST_", QKeySequence(QStringLiteral("Return")), "_EditRow_"},
    {"f2_edits_in_list", "_LIST_", QKeySequence(QStringLiteral("F2")), "_EditRow_"},
    {"delete_in_list_deletes_row", "_LIST_", QKeySequence(QStringLiteral("Delete")), "_DeleteRow_"},
    {"delete_in_tree_deletes_file", "_TREE_", QKeySequence(QStringLiteral("Delete")),
     "_DeleteFile_"},
    {"ctrl_up", "_LIST_", QKeySequence(QStringLiteral("Ctrl+Up")), "_MoveRowUp_"},
    {"ctrl_down", "_LIST_", QKeySequence(QStringLiteral("Ctrl+Down")), "_MoveRowDown_"},
    {"undo", "_LIST_", QKeySequence(QStringLiteral("Ctrl+Z")), "_Undo_"},
    {"redo", "_LIST_", QKeySequence(QStringLiteral("Ctrl+Shift+Z")), "_Redo_"},
    {"redo_y", "_TREE_", QKeySequence(QStringLiteral("Ctrl+Y")), "_Redo_"},
    {"find", "_LIST_", QKeySequence(QStringLiteral("Ctrl+F")), "_Find_"},
    {"find_next", "_LIST_", QKeySequence(QStringLiteral("F3")), "_FindNext_"},
    {"transform_rows", "_LIST_", QKeySequence(QStringLiteral("Ctrl+Shift+E")), "_TransformRows_"},
    {"send_syx_file", "_TREE_", QKeySequence(QStringLiteral("Ctrl+Shift+Y")), "_SendSyxFile_"},
};

class Keyboard : public testing::TestWithParam<KeyCase> {};

TEST_P(Keyboard, KeyRaisesTheSameEventAsItsButton) {
    // The window gets the addresses of the tree and the rows, so both are declared outside its
    // block and outlive it.
    const core::TreeData tree;
    const midi::RowList rows = midi::parseMidiData(Bytes{144, 60, 100, 176, 7, 90});
    std::vector<std::string> events;
    {
        ui::MainWindow window(core::TreeKey("/card"), &tree, &rows);
        window.setEventHandler([&](const std::string& key) { events.push_back(key); });
        window.show();
        window.activateWindow();
        // Qt gives shortcuts to the active window only, so a key sent before the window is active
        // would raise nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* focus = window.findChild<QWidget*>(QString::fromLatin1(GetParam().focus));
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        // Drops whatever showing the window or moving the focus raised, so that only the key's own
        // events are compared.
        events.clear();
        QTest::keySequence(focus, GetParam().keys);
        window.hide();
    }
    // Compared once the window is gone, so an event raised while it hides or is destroyed fails
    // the case as well.
    EXPECT_EQ(events, std::vector<std::string>{GetParam().event});
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, Keyboard, testing::ValuesIn(KEY_CASES), caseName<KeyCase>);

// Answers the next popup from inside its exec() by clicking one of its buttons, after act.
void answerNextPopup(
    const char* button, std::function<void()> act = [] {}) {
    // The timer does not fire here but in the popup's event loop, so this must be called before
    // the popup opens. The lambda keeps the bare pointer to the button's name, which must live
    // until then, as a string literal does.
    QTimer::singleShot(0, [button, act = std::move(act)] {
        QWidget* popup = QApplication::activeModalWidget();
        if (popup == nullptr) {
            ADD_FAILURE() << "no popup open";
            return;
        }
        // Runs while the popup is still open and before its button is looked up, so act can change
        // the window behind it.
        act();
        auto* answer = popup->findChild<QAbstractButton*>(QString::fromLatin1(button));
        if (answer == nullptr) {
            ADD_FAILURE() << "no " << button;
            // Without this the popup would stay open, and the call that opened it would never
            // return to the test.
            popup->close();
            return;
        }
        answer->click();
    });
}

// Without a window manager nothing gives the focus back once a popup closes: the editor must,
// or the next key (Ctrl+Z after Delete and Yes) goes nowhere.
TEST(Focus, ReturnsToTheWidgetThatHadItWhenAPopupCloses) {
    const core::TreeData tree;
    const midi::RowList rows = midi::parseMidiData(Bytes{144, 60, 100});
    // These three are destroyed in reverse order: the wrapper first, then the popups it was given,
    // then the window.
    ui::MainWindow window(core::TreeKey("/card"), &tree, &rows);
    ui::QtPopups qt_popups(&window);
    app::FocusReturningPopups popups(qt_popups, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = window.findChild<QListView*>(QStringLiteral("_LIST_"));
    list->setFocus();

    answerNextPopup("popupYes");
    EXPECT_EQ(popups.yesNo("Delete Row 1"), "Yes");
    // The focus may come back through events that are still queued, so this keeps processing them
    // until it has or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }))
        << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
    EXPECT_EQ(QApplication::activeWindow(), &window);

    // A widget deleted while the popup was open cannot have the focus back; the window still
    // gets it.
    auto* doomed = new QPushButton(QStringLiteral("doomed"), &window);
    // A child added to a window that is already shown stays hidden until it is shown itself, and a
    // hidden widget cannot hold the focus.
    doomed->show();
    doomed->setFocus();
    // Deleting the button also takes it off the window's list of children, so the window does not
    // delete it a second time.
    answerNextPopup("popupOk", [doomed] { delete doomed; });
    popups.message("Nothing to save.", core::PopupLook::Handler);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    window.hide();
}

// The six bytes split into rows of one, two and three bytes. Row numbers and programs are both
// shown counted from one: index 1 is "Row 2", and the data byte 5 is program 6.
TEST(RowListModel, TooltipGivesRowNumberAndBytesInHexAndDecimal) {
    const midi::RowList rows = midi::parseMidiData(Bytes{248, 194, 5, 144, 60, 100});
    ui::RowListModel model(&rows);
    const auto tip = [&](int row) {
        return model.data(model.index(row), Qt::ToolTipRole).toString().toStdString();
    };
    EXPECT_EQ(tip(0), "Row 1: F8 (248)");
    EXPECT_EQ(tip(1), "Row 2: C2 05 (194 5)\nGeneral MIDI program 6: Electric Piano 2");
    EXPECT_EQ(tip(2), "Row 3: 90 3C 64 (144 60 100)");
}

struct SoundTipCase {
    const char* name;
    Bytes bytes; // one row
    // The whole tooltip; where it has no second line, the row must get no sound name.
    const char* expected;
};

// The low four bits of the first byte are the channel less one: 153 is 99 in hex, so channel 10,
// whose keys are drums, while 152 is channel 9. Keys 34 and 82 lie just outside the drum map, and
// 81 is its last key. In 185 38 5 the 38 is a controller number and not a key, so it gets no drum
// name.
const SoundTipCase SOUND_TIP_CASES[] = {
    {"first_program",
     {192, 0},
     "Row 1: C0 00 (192 0)\nGeneral MIDI program 1: Acoustic Grand Piano"},
    {"last_program_on_channel_10_is_no_drum",
     {201, 127},
     "Row 1: C9 7F (201 127)\nGeneral MIDI program 128: Gunshot"},
    {"snare_on_channel_10",
     {153, 38, 100},
     "Row 1: 99 26 64 (153 38 100)\nGeneral MIDI drum: Acoustic Snare"},
    {"same_note_on_channel_9", {152, 38, 100}, "Row 1: 98 26 64 (152 38 100)"},
    {"key_34_below_the_drum_map", {153, 34, 100}, "Row 1: 99 22 64 (153 34 100)"},
    {"note_off_of_the_last_drum",
     {137, 81, 0},
     "Row 1: 89 51 00 (137 81 0)\nGeneral MIDI drum: Open Triangle"},
    {"aftertouch_on_key_82_above_it", {169, 82, 5}, "Row 1: A9 52 05 (169 82 5)"},
    {"controller_on_channel_10", {185, 38, 5}, "Row 1: B9 26 05 (185 38 5)"},
};

class RowListModelSoundTip : public testing::TestWithParam<SoundTipCase> {};

TEST_P(RowListModelSoundTip, AddsTheGeneralMidiNameBelowTheBytes) {
    const midi::RowList rows = midi::parseMidiData(GetParam().bytes);
    // The tooltip is read from index 0 alone, so bytes that made more than one row would leave the
    // others unchecked.
    ASSERT_EQ(rows.size(), 1U);
    ui::RowListModel model(&rows);
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString().toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowListModelSoundTip, testing::ValuesIn(SOUND_TIP_CASES),
                         caseName<SoundTipCase>);

// The labels that hold nothing but blanks, or nothing, until they have something to say: a
// screen reader should find no name on them then, rather than their blanks.
const QStringList BLANK_LABELS = {QStringLiteral("-errormsg-"), QStringLiteral("bottomSpacer"),
                                  QStringLiteral("consoleLine"), QStringLiteral("unsavedChanges")};

// A missing interface gives a text of its own rather than an empty one, so a check that expects a
// blank name cannot pass because the label was not found.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    return access == nullptr ? QStringLiteral("(no interface)") : access->text(QAccessible::Name);
}

// Names that a screen reader would read for every widget below root that a user can reach.
std::vector<std::string> unnamedWidgets(QWidget& root) {
    std::vector<std::string> unnamed;
    // Goes through children at every depth, but not root itself.
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // Other kinds of widget, such as plain containers, are passed over. A header is an item
        // view in Qt too, which is why it has to be excluded below.
        const bool operable =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            qobject_cast<QLabel*>(widget);
        const bool blank_label =
            qobject_cast<QLabel*>(widget) && BLANK_LABELS.contains(widget->objectName());
        // A header's sections carry the names, not the header itself.
        if (!operable || blank_label || qobject_cast<QHeaderView*>(widget) ||
            !widget->isVisibleTo(&root)) {
            continue;
        }
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        // A name made only of blanks counts as none.
        if (access == nullptr || access->text(QAccessible::Name).trimmed().isEmpty()) {
            // The class comes first because the object name may be empty, and a failure should
            // still tell which kind of widget it was.
            unnamed.push_back(widget->metaObject()->className() + std::string(" ") +
                              widget->objectName().toStdString());
        }
    }
    return unnamed;
}

TEST(Accessibility, MainWindowNamesEveryWidgetAndItsRowsAndNodes) {
    core::TreeData tree;
    tree.insert(core::TreeKey(), core::TreeKey("/card/Songs"), "Songs", core::DIR);
    const midi::RowList rows = midi::parseMidiData(Bytes{144, 60, 100});
    {
        ui::MainWindow window(core::TreeKey("/card"), &tree, &rows);
        window.show();
        EXPECT_EQ(unnamedWidgets(window), std::vector<std::string>{});
        // The walk above skips this label by its object name, so its empty name needs a check of
        // its own.
        EXPECT_EQ(accessibleName(window.findChild<QLabel*>(QStringLiteral("bottomSpacer"))),
                  QString());
        // The row's name comes from the bytes 144 60 100: 144 is 90 in hex, and its low four bits
        // give CH:0. Channels count from zero here.
        for (const auto& [view, name] :
             {std::pair("_TREE_", "Songs"), std::pair("_LIST_", "NoteOn:60 C3 100 CH:0")}) {
            auto* access = QAccessible::queryAccessibleInterface(
                window.findChild<QAbstractItemView*>(QString::fromLatin1(view)));
            ASSERT_NE(access, nullptr);
            QStringList texts;
            // A view may expose header cells among its children, so the name is looked for in all
            // of them rather than at a fixed place.
            for (int i = 0; i < access->childCount(); ++i) {
                texts << access->child(i)->text(QAccessible::Name);
            }
            EXPECT_TRUE(texts.contains(QString::fromUtf8(name)))
                << view << ": " << texts.join(QLatin1Char('|')).toStdString();
        }
        window.hide();
    }
}

// The strip's labels are read whole, also where they show too long a text shortened. That
// each new line is announced needs a screen reader's bus: tests/e2e/a11y_console_strip.sh.
TEST(Accessibility, StripLabelsAreNamedByTheirWholeText) {
    const core::TreeData tree;
    const midi::RowList rows;
    ui::MainWindow window(core::TreeKey("/card"), &tree, &rows);
    window.show();
    auto* line = window.findChild<QLabel*>(QStringLiteral("consoleLine"));
    auto* unsaved = window.findChild<QLabel*>(QStringLiteral("unsavedChanges"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(unsaved, nullptr);

    // The 300 letters make the line far too long for the strip, so a name taken from the shortened
    // text would not match.
    const std::string long_line = "Copy file /card/" + std::string(300, 'a') + ".srq /card/B";
    window.showConsoleLine("dir");
    // Shown after a first line, so the name must also follow the change and not keep "dir".
    window.showConsoleLine(long_line);
    window.showUnsavedChanges("Unsaved changes: /card/a.srq");
    QCoreApplication::processEvents();
    EXPECT_EQ(accessibleName(line), QString::fromStdString(long_line));
    EXPECT_EQ(accessibleName(unsaved), QStringLiteral("Unsaved changes: /card/a.srq"));
    window.hide();
}

TEST(Accessibility, RowEditorNamesEveryWidget) {
    rows::EditDialog dialog("new", 176, {0, 0, 1});
    dialog.show();
    EXPECT_EQ(unnamedWidgets(dialog), std::vector<std::string>{});
    // The walk leaves this label out, so its name is checked here: empty as long as no value has
    // been refused.
    EXPECT_EQ(accessibleName(dialog.findChild<QLabel*>(QStringLiteral("-errormsg-"))), QString());
    dialog.hide();
}

TEST(Accessibility, TransformDialogNamesEveryWidget) {
    rows::TransformDialog dialog(
        {1, 20, {midi::ChannelMove{std::nullopt, 0}, 1, midi::SetVelocity{64}}}, 20);
    dialog.show();
    EXPECT_EQ(unnamedWidgets(dialog), std::vector<std::string>{});
    dialog.hide();
}

TEST(Accessibility, TransformFilesDialogNamesEveryWidget) {
    const TempCard card;
    rows::TransformFilesDialog dialog(
        core::TransformFilesRequest{card.rootKey(), card.rootKey(), {}});
    dialog.show();
    EXPECT_EQ(unnamedWidgets(dialog), std::vector<std::string>{});
    dialog.hide();
}

// After a search with hits and a file skipped, when every part of it shows.
TEST(Accessibility, FindInCardDialogNamesEveryWidget) {
    const TempCard card;
    // One file with a single program change, C0 21 in hex. The request also lists gone.srq, which
    // is never written, so the search has a file to skip.
    card.file("a.srq", {0xC0, 33});
    tree::FindDialog dialog(core::FindInCardRequest{
        card.rootKey(), card.rootKey(), {card.key("a.srq"), card.key("gone.srq")}, {}});
    dialog.show();
    dialog.find();
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("findStatus"));
    ASSERT_NE(status, nullptr);
    // The status stays empty until the search has something to report. Walking the widgets earlier
    // could miss those that show only with results; the wait gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([status] { return !status->text().isEmpty(); }, 30000));
    EXPECT_EQ(unnamedWidgets(dialog), std::vector<std::string>{});
    dialog.hide();
}

TEST(Accessibility, RefusedValueIsTheErrorLabelsName) {
    QString name;
    // Runs inside runEditDialog below, which blocks until the dialog closes; name is therefore
    // filled by the time that call returns.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // 128 is one above the highest data byte, 127, so Save must refuse it and leave the dialog
        // open with the reason in its label.
        dialog->findChild<QLineEdit*>(QStringLiteral("data1"))->setText(QStringLiteral("128"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Save")), Qt::LeftButton);
        name = accessibleName(dialog->findChild<QLabel*>(QStringLiteral("-errormsg-")));
        // Closing without a saved row is what makes runEditDialog return nothing.
        dialog->close();
    });
    EXPECT_EQ(rows::runEditDialog("new", 144, {0, 0, 1}), std::nullopt);
    EXPECT_EQ(name, QStringLiteral("must be between 0 and 127"));
}

TEST(Accessibility, EveryKindOfPopupNamesItsMessageAndButtons) {
    ui::QtPopups popups;
    std::vector<std::string> unnamed;
    std::vector<std::string> names;
    // The timer fires once, so inspect is called again before each popup. Both lists belong to the
    // test and gather the results of all the popups.
    const auto inspect = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activeModalWidget();
            if (popup == nullptr) {
                ADD_FAILURE() << "no popup open";
                return;
            }
            auto found = unnamedWidgets(*popup);
            unnamed.insert(unnamed.end(), found.begin(), found.end());
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(popup);
            // An empty entry stands for a popup without an interface, so the names after it keep
            // their places in the comparison below.
            names.push_back(access ? access->text(QAccessible::Name).toStdString() : "");
            // Ends the popup's event loop so that the test can go on to the next one; the answers
            // are not looked at.
            popup->close();
        });
    };
    inspect();
    popups.message("Nothing to save.");
    inspect();
    popups.prompt("Move Row 1 to row number:");
    inspect();
    popups.yesNo("Delete Row 1");
    inspect();
    popups.chooseFolder("Destination folder for: a.srq", "");
    inspect();
    popups.message("Can't find folder with MIDI data", core::PopupLook::Startup);
    inspect();
    // The work is done the first time it is asked, yet the popup's name must be the message it was
    // opened with, not the result returned here.
    popups.waitUntilDone("Receiving system exclusive messages", [] {
        return std::optional<std::string>("Received: 0 system exclusive messages, 0 bytes");
    });
    EXPECT_EQ(unnamed, std::vector<std::string>{});
    // One name for each popup, in the order they were opened.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Nothing to save.", "Move Row 1 to row number:", "Delete Row 1",
                         "Destination folder for: a.srq", "Can't find folder with MIDI data",
                         "Receiving system exclusive messages"}));
}

} // namespace
