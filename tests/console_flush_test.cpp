/*
 * Checks that console lines are already in the console's file when a popup opens, and that the
 * echo passes bytes on while handing over complete lines. Dispatch runs a handler whose popup
 * calls go through the flushing wrapper to scripted popups, which read the file by its path before
 * they answer. The same cases run over a plain file stream and over an echo in front of the file's
 * buffer. The last test leaves popups out and looks at the echo alone.
 */
#include "app/console_echo.hpp"
#include "app/console_flushing_popups.hpp"
#include "app/dispatch.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Scripted popups that note, as each one opens, what the console's file holds.
class ConsoleReadingPopups : public ScriptedPopups {
public:
    explicit ConsoleReadingPopups(std::string console_path)
        : console_path_(std::move(console_path)) {}

    // One entry for each popup opened, so comparing it with a one-element vector also checks that
    // exactly one popup opened.
    std::vector<std::string> seen;

    void message(std::string_view text, core::PopupLook look) override {
        readConsole();
        ScriptedPopups::message(text, look);
    }
    std::optional<std::string> prompt(std::string_view text, std::string_view proposed) override {
        readConsole();
        return ScriptedPopups::prompt(text, proposed);
    }
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            core::PopupLook look) override {
        readConsole();
        return ScriptedPopups::chooseFolder(text, start, look);
    }
    std::string yesNo(std::string_view text) override {
        readConsole();
        return ScriptedPopups::yesNo(text);
    }
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override {
        readConsole();
        return ScriptedPopups::editRow(title, cmd, prefill);
    }

private:
    // Opens the file afresh, so it sees only what has left the writing stream's buffer. The
    // overrides call it before the scripted popup, so that the entry shows the file as the popup
    // opens.
    void readConsole() {
        std::ifstream file(console_path_);
        std::ostringstream text;
        text << file.rdbuf();
        seen.push_back(text.str());
    }

    std::string console_path_;
};

struct PopupCase {
    std::string name;
    app::Handler handler; // writes a console line, then opens one kind of popup
};

const PopupCase POPUP_CASES[] = {
    {"message",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         context.popups.message("Nothing to save.");
     }},
    {"prompt",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         context.popups.prompt("Move Row 1 to row number:");
     }},
    {"chooser",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         context.popups.chooseFolder("Destination folder for :a.srq", "/card");
     }},
    {"yes_no",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         context.popups.yesNo("Delete:a.srq");
     }},
    {"row_editor",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         context.popups.editRow("new", 144, {});
     }},
    {"error_from_the_handler",
     [](core::Context& context, const core::Event&) {
         context.console << "before the popup\n";
         // This handler opens no popup itself: the one the test expects has to come from how
         // dispatch deals with the exception.
         throw std::runtime_error("boom");
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const PopupCase& popup, std::ostream* out) {
    *out << popup.name;
}

class ConsoleBeforePopup : public testing::TestWithParam<PopupCase> {};

// What the console's file held as each popup of the case's handler opened.
std::vector<std::string> consoleSeenByThePopups(const PopupCase& popup, std::ostream& console,
                                                const std::string& console_path) {
    ConsoleReadingPopups scripted(console_path);
    // Both queues get an empty reply, since this function does not know which kind of popup the
    // handler will open.
    scripted.answers.push_back(std::nullopt);
    scripted.edited.push_back(std::nullopt);
    // The wrapper and the context must share one console stream, and the context must get the
    // wrapper rather than the scripted popups; otherwise nothing would flush the handler's line
    // before the file is read.
    app::ConsoleFlushingPopups popups(scripted, console);
    core::EditorState state;
    RecordingViews views;
    core::Context context{state, popups, views, console};

    const app::DispatchEntry table[] = {{"_Ask_", popup.handler}};
    app::dispatch(context, {"_Ask_", {}, {}}, table);
    return scripted.seen;
}

TEST_P(ConsoleBeforePopup, LinesWrittenBeforeAPopupAreInTheFileWhileItIsOpen) {
    TempCard card;
    const std::string console_path = card.path("console.txt");
    std::ofstream console(console_path);
    // The stream is still open here and the test never flushes it. The line is only 17 bytes, too
    // short to fill a file buffer, so without a flush before the popup the file would read as
    // empty.
    EXPECT_EQ(consoleSeenByThePopups(GetParam(), console, console_path),
              std::vector<std::string>{"before the popup\n"});
}

TEST_P(ConsoleBeforePopup, AlsoWhenTheWindowShowsTheLines) {
    TempCard card;
    const std::string console_path = card.path("console.txt");
    std::ofstream file(console_path);
    std::vector<std::string> shown;
    // A flush now has two layers to cross: the stream calls the echo's sync, which has to pass it
    // on to the file's buffer for the line to reach the file.
    app::ConsoleEcho echo(*file.rdbuf(),
                          [&shown](std::string_view line) { shown.emplace_back(line); });
    std::ostream console(&echo);
    EXPECT_EQ(consoleSeenByThePopups(GetParam(), console, console_path),
              std::vector<std::string>{"before the popup\n"});
    // The window's copy of the line comes without its newline, while the file keeps it.
    EXPECT_EQ(shown, std::vector<std::string>{"before the popup"});
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ConsoleBeforePopup, testing::ValuesIn(POPUP_CASES),
                         caseName<PopupCase>);

// A console that keeps what it was given and counts its flushes.
class KeptConsole : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // Flushing a std::ostream ends here through pubsync. Returning 0 reports success; -1 would set
    // the stream's badbit.
    int sync() override {
        ++flushes;
        return 0;
    }
};

TEST(ConsoleEcho, PassesEveryByteOnAndHandsOverEachCompleteLine) {
    KeptConsole kept;
    std::vector<std::string> lines;
    app::ConsoleEcho echo(kept, [&lines](std::string_view line) { lines.emplace_back(line); });
    std::ostream console(&echo);

    // The line arrives in three insertions, text, number and newline, yet must be handed over as
    // one.
    console << "Number of commands: " << 12 << '\n';
    // \xff is never valid UTF-8 and must pass unchanged. The double newline makes an empty line,
    // and "Create" waits for the next insertion to complete it.
    console << "Move file /card/a\xff.srq" << ' ' << "/card/B\n\nCreate";
    console << " file /card/n.srq\nunfinished";

    EXPECT_EQ(kept.str(), "Number of commands: 12\nMove file /card/a\xff.srq /card/B\n\n"
                          "Create file /card/n.srq\nunfinished");
    EXPECT_EQ(lines, (std::vector<std::string>{"Number of commands: 12",
                                               "Move file /card/a\xff.srq /card/B", "",
                                               "Create file /card/n.srq"}));
    // Four newlines have gone through by now, and none of them may cause a flush by itself.
    EXPECT_EQ(kept.flushes, 0);
    console.flush();
    EXPECT_EQ(kept.flushes, 1);
    EXPECT_EQ(lines.size(), 4U) << "a flush finishes no line";
}

} // namespace
