// The Find in Card dialog over a few small files of its own: the query as its fields give it,
// the hits as the search finds them, and the hit that Enter opens.
#include "app/feature_dialogs.hpp"
#include "dialog_harness.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "temp_card.hpp"
#include "tree/find_dialog.hpp"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A search of a few files is over at once; this only keeps a failing test from hanging.
constexpr int SEARCH_LIMIT_MS = 30000;

const Bytes A_BYTES{0xC0, 33, 0x90, 60, 100, 0xC1, 33}; // Program Change 33 twice, a Note On
const Bytes B_BYTES{0xC0, 5, 0xC0, 33};
const Bytes C_BYTES{0xB0, 7, 100, 0xE0, 0, 64}; // a controller and a bend

std::string titleOf(const Bytes& bytes, std::size_t row) {
    return std::string(midi::displayText(midi::parseMidiData(bytes).at(row)));
}

// Three command files, in the order the tree lists them.
struct SmallCard {
    TempCard card;
    core::FindInCardRequest request;

    SmallCard() {
        card.file("a.srq", A_BYTES);
        card.file("Songs/b.srq", B_BYTES);
        card.file("Songs/c.srq", C_BYTES);
        request.root = card.rootKey();
        request.folder = card.rootKey();
        request.files = {card.key("a.srq"), card.key("Songs/b.srq"), card.key("Songs/c.srq")};
    }
};

std::vector<std::vector<std::string>> listed(QWidget& dialog) {
    const QAbstractItemModel* model = child<QTreeView>(dialog, "findHits")->model();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells.push_back(model->index(row, column).data().toString().toStdString());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

bool waitForStatus(QWidget& dialog) {
    auto* status = child<QLabel>(dialog, "findStatus");
    return QTest::qWaitFor([status] { return !status->text().isEmpty(); }, SEARCH_LIMIT_MS);
}

// Program Change 33 on any channel, set as a person sets it.
void askProgramChange33(QWidget& dialog) {
    child<QComboBox>(dialog, "findKind")->setCurrentText(QStringLiteral("Program Change"));
    child<QCheckBox>(dialog, "findNumber")->setChecked(true);
    child<QSpinBox>(dialog, "findNumberTo")->setValue(33);
    child<QSpinBox>(dialog, "findNumberFrom")->setValue(33);
}

const core::CardQuery PROGRAM_CHANGE_33{core::RowKind::ProgramChange, std::nullopt,
                                        core::ValueRange{33, 33}, std::nullopt, ""};

class FindDialogTest : public testing::Test {
protected:
    void TearDown() override {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible())
                << "left open: " << widget->windowTitle().toStdString();
        }
    }

    // Shown and active, as the window shows it: Enter reaches the default button only then.
    static void show(QDialog& dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// Enter in a field of the query runs it; the hits come in file and row order, each by its path
// below the root, its row as the list numbers it and its text there.
TEST_F(FindDialogTest, EnterInTheQueryListsEveryHitWithItsFileRowAndText) {
    SmallCard small;
    tree::FindDialog dialog(small.request);
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find in Card"));
    askProgramChange33(dialog);
    EXPECT_EQ(dialog.query(), PROGRAM_CHANGE_33);
    auto* to = child<QSpinBox>(dialog, "findNumberTo");
    to->setFocus();
    QTest::keyClick(to, Qt::Key_Return);

    ASSERT_TRUE(waitForStatus(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "findStatus")->text(),
              QStringLiteral("Found 3 rows in 2 files"));
    EXPECT_EQ(listed(dialog),
              (std::vector<std::vector<std::string>>{{"a.srq", "1", titleOf(A_BYTES, 0)},
                                                     {"a.srq", "3", titleOf(A_BYTES, 2)},
                                                     {"Songs/b.srq", "2", titleOf(B_BYTES, 1)}}));
    EXPECT_TRUE(child<QPushButton>(dialog, "findCancel")->isHidden());
    EXPECT_TRUE(child<QProgressBar>(dialog, "findProgress")->isHidden());
    EXPECT_TRUE(child<QLabel>(dialog, "findSkipped")->isHidden());

    // A second search replaces the first, hits and all.
    child<QComboBox>(dialog, "findChannel")->setCurrentText(QStringLiteral("2"));
    child<QPushButton>(dialog, "findRun")->click();
    ASSERT_TRUE(waitForStatus(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "findStatus")->text(), QStringLiteral("Found 1 row in 1 file"));
    EXPECT_EQ(listed(dialog),
              (std::vector<std::vector<std::string>>{{"a.srq", "3", titleOf(A_BYTES, 2)}}));
    dialog.hide();
}

// The dialog as the window opens it: Enter on the second hit answers it, with the query that
// found it.
TEST_F(FindDialogTest, EnterOnTheSecondHitAnswersItAndItsQuery) {
    SmallCard small;
    whenDialogOpens([](QWidget& dialog) {
        askProgramChange33(dialog);
        child<QPushButton>(dialog, "findRun")->click();
        EXPECT_TRUE(waitForStatus(dialog));
        // The fields changed after the search are not the query that found the hit.
        child<QComboBox>(dialog, "findKind")->setCurrentText(QStringLiteral("Note On"));
        auto* hits = child<QTreeView>(dialog, "findHits");
        hits->setFocus();
        QTest::keyClick(hits, Qt::Key_Down);
        QTest::keyClick(hits, Qt::Key_Return);
    });
    const std::optional<core::Answer> answer =
        app::runFeatureDialog(core::Request(small.request), nullptr);
    ASSERT_TRUE(answer.has_value());
    const auto* chosen = std::get_if<core::FindInCardChoice>(&*answer);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (core::FindInCardChoice{PROGRAM_CHANGE_33,
                                               {small.card.key("a.srq"), 2, titleOf(A_BYTES, 2)}}));
}

TEST_F(FindDialogTest, CloseAndEscapeAnswerNothing) {
    SmallCard small;
    for (const bool escape : {false, true}) {
        whenDialogOpens([escape](QWidget& dialog) {
            child<QPushButton>(dialog, "findRun")->click();
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                child<QPushButton>(dialog, "popupCancel")->click();
            }
        });
        EXPECT_EQ(tree::runFindDialog(small.request), std::nullopt) << "escape " << escape;
    }
}

// The folder searched is named by its path below the root, the root by its own name; the
// dialog opens on the query proposed, in the user's channel numbers.
TEST_F(FindDialogTest, NamesTheFolderAndStartsFromTheQueryProposed) {
    SmallCard small;
    small.request.folder = small.card.key("Songs");
    small.request.proposed = {core::RowKind::PitchBend, 15, std::nullopt,
                              core::ValueRange{8192, 16383}, ""};
    tree::FindDialog songs(small.request);
    EXPECT_EQ(child<QLabel>(songs, "findFolder")->text(), QStringLiteral("Find in Songs"));
    EXPECT_EQ(child<QComboBox>(songs, "findKind")->currentText(), QStringLiteral("Pitch Bend"));
    EXPECT_EQ(child<QComboBox>(songs, "findChannel")->currentText(), QStringLiteral("16"));
    EXPECT_TRUE(child<QCheckBox>(songs, "findValue")->isChecked());
    EXPECT_EQ(child<QSpinBox>(songs, "findValueFrom")->value(), 8192);
    EXPECT_EQ(child<QSpinBox>(songs, "findValueTo")->value(), 16383);
    EXPECT_EQ(songs.query(), small.request.proposed);

    small.request.folder = small.card.rootKey();
    tree::FindDialog root(small.request);
    EXPECT_EQ(child<QLabel>(root, "findFolder")->text().toStdString(),
              "Find in " + std::string(core::baseName(small.card.root())));
}

struct KindCase {
    std::string name;
    const char* kind;
    bool channel;
    bool number;
    bool value;
    int value_highest;
};

const KindCase KIND_CASES[] = {
    {"any_asks_everything", "Any", true, true, true, 127},
    {"note_on_asks_everything", "Note On", true, true, true, 127},
    {"program_change_has_no_value", "Program Change", true, true, false, 127},
    {"channel_pressure_has_no_value", "Channel Pressure", true, true, false, 127},
    {"pitch_bend_has_no_number_and_a_bend_for_value", "Pitch Bend", true, false, true, 16383},
    {"clock_has_nothing_but_its_kind", "Clock", false, false, false, 127},
    {"song_position_has_nothing_but_its_kind", "SPP", false, false, false, 127},
};

class FindDialogKind : public testing::TestWithParam<KindCase> {};

// A field the kind has nothing for is offered neither on screen nor in the query, where it
// would match no row; a text, once typed, is all that is asked.
TEST_P(FindDialogKind, OffersTheFieldsItsRowsHaveUnlessATextIsTyped) {
    const KindCase& given = GetParam();
    SmallCard small;
    small.request.proposed = {core::RowKind::Any, 3, core::ValueRange{1, 2}, core::ValueRange{4, 5},
                              ""};
    tree::FindDialog dialog(small.request);
    child<QComboBox>(dialog, "findKind")->setCurrentText(QString::fromLatin1(given.kind));
    const auto offered = [&dialog] {
        return std::vector<bool>{child<QComboBox>(dialog, "findKind")->isEnabled(),
                                 child<QComboBox>(dialog, "findChannel")->isEnabled(),
                                 child<QCheckBox>(dialog, "findNumber")->isEnabled(),
                                 child<QSpinBox>(dialog, "findNumberFrom")->isEnabled(),
                                 child<QSpinBox>(dialog, "findNumberTo")->isEnabled(),
                                 child<QCheckBox>(dialog, "findValue")->isEnabled(),
                                 child<QSpinBox>(dialog, "findValueFrom")->isEnabled(),
                                 child<QSpinBox>(dialog, "findValueTo")->isEnabled()};
    };
    EXPECT_EQ(offered(), (std::vector<bool>{true, given.channel, given.number, given.number,
                                            given.number, given.value, given.value, given.value}));
    EXPECT_EQ(child<QSpinBox>(dialog, "findValueTo")->maximum(), given.value_highest);
    const core::CardQuery query = dialog.query();
    EXPECT_EQ(query.channel, given.channel ? std::optional(3) : std::nullopt);
    EXPECT_EQ(query.number, given.number ? std::optional(core::ValueRange{1, 2}) : std::nullopt);
    EXPECT_EQ(query.value, given.value ? std::optional(core::ValueRange{4, 5}) : std::nullopt);

    child<QLineEdit>(dialog, "findText")->setText(QStringLiteral("Piano"));
    EXPECT_EQ(offered(), std::vector<bool>(8, false));
    EXPECT_EQ(dialog.query().text, "Piano");
    child<QLineEdit>(dialog, "findText")->clear();
    EXPECT_TRUE(child<QComboBox>(dialog, "findKind")->isEnabled());
    EXPECT_EQ(dialog.query(), query);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FindDialogKind, testing::ValuesIn(KIND_CASES), caseName<KindCase>);

TEST_F(FindDialogTest, ValuesOfAFieldNotCheckedAreNotOffered) {
    SmallCard small;
    tree::FindDialog dialog(small.request);
    auto* number = child<QCheckBox>(dialog, "findNumber");
    EXPECT_FALSE(number->isChecked());
    EXPECT_FALSE(child<QSpinBox>(dialog, "findNumberFrom")->isEnabled());
    EXPECT_EQ(dialog.query(), core::CardQuery{});
    number->setChecked(true);
    EXPECT_TRUE(child<QSpinBox>(dialog, "findNumberFrom")->isEnabled());
    EXPECT_EQ(dialog.query().number, core::ValueRange{});
    // From never comes after to.
    child<QSpinBox>(dialog, "findNumberTo")->setValue(20);
    child<QSpinBox>(dialog, "findNumberFrom")->setValue(30);
    EXPECT_EQ(dialog.query().number, (core::ValueRange{20, 20}));
}

// Tab goes as the dialog reads: the query, Find, the hits and Close.
TEST_F(FindDialogTest, TabGoesThroughTheQueryFindTheHitsAndClose) {
    SmallCard small;
    small.request.proposed = {core::RowKind::NoteOn, std::nullopt, core::ValueRange{},
                              core::ValueRange{}, ""};
    tree::FindDialog dialog(small.request);
    show(dialog);
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(tabThrough(13, order));
    EXPECT_EQ(order, (std::vector<std::string>{"findKind", "findChannel", "findNumber",
                                               "findNumberFrom", "findNumberTo", "findValue",
                                               "findValueFrom", "findValueTo", "findText",
                                               "findRun", "findHits", "popupCancel", "findKind"}));
    dialog.hide();
}

// Files that cannot be read are counted in a line of their own, each with why in its tooltip.
TEST_F(FindDialogTest, SkippedFilesAreCountedWithTheirReasons) {
    SmallCard small;
    small.card.folder("Old.srq");
    small.request.files.push_back(small.card.key("Old.srq"));
    small.request.files.push_back(small.card.key("gone.srq"));
    tree::FindDialog dialog(small.request);
    askProgramChange33(dialog);
    dialog.find();
    ASSERT_TRUE(waitForStatus(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "findStatus")->text(),
              QStringLiteral("Found 3 rows in 2 files"));
    auto* skipped = child<QLabel>(dialog, "findSkipped");
    EXPECT_FALSE(skipped->isHidden());
    EXPECT_EQ(skipped->text(), QStringLiteral("Skipped 2 files that could not be read"));
    EXPECT_EQ(skipped->toolTip(),
              QStringLiteral("Is a directory: Old.srq\nNo such file or directory: gone.srq"));
}

// Cancel stops the search between files: the hits found so far stay, and the status says it
// was cancelled.
TEST_F(FindDialogTest, CancelKeepsTheHitsFoundSoFar) {
    constexpr std::size_t FILES = 2000;
    TempCard card;
    core::FindInCardRequest request{card.rootKey(), card.rootKey(), {}, PROGRAM_CHANGE_33};
    for (std::size_t i = 0; i < FILES; ++i) {
        const std::string name = "f" + std::to_string(10000 + i) + ".srq";
        card.file(name, {0xC0, 33});
        request.files.push_back(card.key(name));
    }
    tree::FindDialog dialog(request);
    auto* cancel = child<QPushButton>(dialog, "findCancel");
    dialog.find();
    EXPECT_FALSE(cancel->isHidden());
    cancel->click();
    ASSERT_TRUE(waitForStatus(dialog));

    const std::vector<std::vector<std::string>> hits = listed(dialog);
    EXPECT_LT(hits.size(), FILES);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i][0], "f" + std::to_string(10000 + i) + ".srq");
        EXPECT_EQ(hits[i][1], "1");
    }
    core::CardSearchSummary so_far;
    so_far.rows = hits.size();
    so_far.files_with_hits = hits.size();
    EXPECT_EQ(child<QLabel>(dialog, "findStatus")->text().toStdString(),
              "Search cancelled: " + core::foundText(so_far));
    EXPECT_TRUE(cancel->isHidden());
}

} // namespace
