#pragma once

#include "core/popups.hpp"
#include "core/views.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

// One popup as the user saw it.
struct PopupCall {
    std::string kind; // "message", "startup message", "prompt", "chooser", "startup chooser",
                      // "yes/no", "editor", "ports", "transform", "until done"
    std::string text;
    friend bool operator==(const PopupCall&, const PopupCall&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PopupCall& call) {
        return out << call.kind << ": " << call.text;
    }
};

// Answers popups from queues and records every popup; a popup with no answer queued fails
// the test.
class ScriptedPopups : public core::Popups {
public:
    std::deque<std::optional<std::string>> answers;     // prompts, choosers, yes/no
    std::deque<std::optional<midi::CommandRow>> edited; // row editor results
    std::vector<PopupCall> calls;
    std::vector<std::string> chooser_starts;
    std::vector<core::RowEditorPrefill> prefills;
    std::deque<std::optional<core::PortChoice>> port_choices;    // "MIDI Ports..." answers
    std::vector<std::vector<std::string>> ports_offered;         // outputs, then inputs, per dialog
    std::vector<std::string> waits;                              // the text of each wait
    std::vector<std::string> save_proposals;                     // what each save chooser proposed
    std::deque<std::optional<core::TransformChoice>> transforms; // "Transform Rows..." answers
    std::vector<core::TransformChoice> transform_proposals;      // what each one opened with
    std::vector<bool> selected_only_offers; // whether each one offered "Selected rows only"
    // "Find in Card" answers: the query the person runs and which of its hits they open (from
    // 0). The dialog searches the request's files as the real one does and answers that hit;
    // nothing closes it without one.
    std::deque<std::optional<std::pair<core::CardQuery, std::size_t>>> card_finds;
    std::vector<core::FindInCardRequest> card_find_requests;
    std::deque<std::optional<core::TransformFilesChoice>> file_transforms; // "Transform Files..."
    std::vector<core::TransformFilesRequest> file_transform_requests;
    // A wait polls until the work is over, or until it has polled this often and the person
    // cancels.
    std::optional<int> cancel_wait_after_polls;
    std::function<void()> each_wait_poll; // what happens meanwhile, once before each poll
    std::vector<std::string> proposals;   // what each prompt proposed
    // A wait until done polls its status once as it opens and once after each of these steps
    // (what happens meanwhile), then answers Done (true) or Cancel from the next answer. A status
    // that gives nothing ends it at once.
    std::vector<std::function<void()>> until_done_steps;
    std::deque<bool> until_done_answers;
    std::vector<std::string> status_lines; // every line a wait until done showed

    void message(std::string_view text, core::PopupLook look) override {
        calls.push_back(
            {look == core::PopupLook::Startup ? "startup message" : "message", std::string(text)});
    }
    std::optional<std::string> prompt(std::string_view text, std::string_view proposed) override {
        proposals.emplace_back(proposed);
        return answer("prompt", text);
    }
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            core::PopupLook look) override {
        chooser_starts.emplace_back(start);
        return answer(look == core::PopupLook::Startup ? "startup chooser" : "chooser", text);
    }
    std::string yesNo(std::string_view text) override {
        return answer("yes/no", text).value_or("");
    }
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override {
        calls.push_back({"editor", std::string(title) + " " + std::to_string(cmd)});
        prefills.push_back(prefill);
        if (edited.empty()) {
            ADD_FAILURE() << "row editor opened without a scripted result: " << title;
            return std::nullopt;
        }
        auto row = std::move(edited.front());
        edited.pop_front();
        return row;
    }
    // Answered from answers, as the other choosers are; the save chooser's proposal is kept.
    std::optional<std::string> chooseFileToOpen(std::string_view text,
                                                std::string_view /*filter*/) override {
        return answer("open file", text);
    }
    std::optional<std::string> chooseFileToSave(std::string_view text, std::string_view proposed,
                                                std::string_view /*filter*/) override {
        save_proposals.emplace_back(proposed);
        return answer("save file", text);
    }
    // Each feature dialog answered from its own queue.
    std::optional<core::Answer> ask(const core::Request& request) override {
        return std::visit([this](const auto& feature) { return answerFeature(feature); }, request);
    }
    bool waitFor(std::string_view text,
                 const std::function<std::optional<double>()>& progress) override {
        waits.emplace_back(text);
        for (int polls = 1;; ++polls) {
            if (each_wait_poll) {
                each_wait_poll();
            }
            if (!progress()) {
                return true;
            }
            if (cancel_wait_after_polls && polls >= *cancel_wait_after_polls) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool waitUntilDone(std::string_view text,
                       const std::function<std::optional<std::string>()>& status) override {
        calls.push_back({"until done", std::string(text)});
        const auto poll = [&] {
            auto line = status();
            if (line) {
                status_lines.push_back(std::move(*line));
            }
            return line.has_value();
        };
        if (!poll()) {
            return false;
        }
        for (const auto& step : std::exchange(until_done_steps, {})) {
            step();
            if (!poll()) {
                return false;
            }
        }
        if (until_done_answers.empty()) {
            ADD_FAILURE() << "wait until done without a scripted answer: " << text;
            return false;
        }
        const bool done = until_done_answers.front();
        until_done_answers.pop_front();
        return done;
    }

private:
    std::optional<core::Answer> answerFeature(const core::PortsRequest& request) {
        calls.push_back({"ports", ""});
        ports_offered.push_back(request.outputs);
        ports_offered.push_back(request.inputs);
        return next(port_choices, "ports dialog");
    }
    std::optional<core::Answer> answerFeature(const core::TransformRequest& request) {
        calls.push_back({"transform", std::to_string(request.row_count) + " rows"});
        transform_proposals.push_back(request.proposed);
        selected_only_offers.push_back(request.offers_selected_only);
        return next(transforms, "transform dialog");
    }
    std::optional<core::Answer> answerFeature(const core::FindInCardRequest& request) {
        calls.push_back({"find in card", request.folder.text()});
        card_find_requests.push_back(request);
        if (card_finds.empty()) {
            ADD_FAILURE() << "find in card dialog opened without a scripted choice";
            return std::nullopt;
        }
        auto find = std::move(card_finds.front());
        card_finds.pop_front();
        if (!find) {
            return std::nullopt;
        }
        std::vector<core::CardHit> hits;
        core::CardProgress progress;
        core::searchFiles(request.files, find->first,
                          [&](core::CardHit hit) { hits.push_back(std::move(hit)); }, progress, {});
        if (find->second >= hits.size()) {
            ADD_FAILURE() << "find in card found " << hits.size() << " hits, hit " << find->second
                          << " asked for";
            return std::nullopt;
        }
        return core::Answer(core::FindInCardChoice{find->first, hits[find->second]});
    }
    std::optional<core::Answer> answerFeature(const core::TransformFilesRequest& request) {
        calls.push_back({"transform files", request.folder.text()});
        file_transform_requests.push_back(request);
        return next(file_transforms, "transform files dialog");
    }
    template <class Chosen>
    static std::optional<core::Answer> next(std::deque<std::optional<Chosen>>& queue,
                                            const char* dialog) {
        if (queue.empty()) {
            ADD_FAILURE() << dialog << " opened without a scripted choice";
            return std::nullopt;
        }
        auto choice = std::move(queue.front());
        queue.pop_front();
        if (!choice) {
            return std::nullopt;
        }
        return core::Answer(std::move(*choice));
    }
    std::optional<std::string> answer(const char* kind, std::string_view text) {
        calls.push_back({kind, std::string(text)});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << kind << ": " << text;
            return std::nullopt;
        }
        auto value = std::move(answers.front());
        answers.pop_front();
        return value;
    }
};

// Counts what the handlers asked the widgets to show again, and keeps the rows selected as the
// window does: a refresh selects its one row or none, and selectRows those rows.
class RecordingViews : public core::Views {
public:
    int list_refreshes = 0;
    int tree_refreshes = 0;
    std::optional<std::size_t> selected_row; // the row selected last, and shown
    std::vector<std::size_t> selected_rows;  // every row selected now
    std::string unsaved_changes;

    void refreshList(std::optional<std::size_t> row) override {
        ++list_refreshes;
        selected_row = row;
        selected_rows.clear();
        if (row) {
            selected_rows.push_back(*row);
        }
    }
    // Counted as a refresh that shows the row, which is what the window does for it.
    void selectRow(std::size_t row) override { refreshList(row); }
    void selectRows(std::span<const std::size_t> rows) override {
        selected_rows.assign(rows.begin(), rows.end());
        selected_row = rows.empty() ? std::nullopt : std::optional(rows.front());
    }
    void refreshTree() override { ++tree_refreshes; }
    void showUnsavedChanges(std::string_view text) override { unsaved_changes = text; }
    std::string capture_status;
    void showCaptureStatus(std::string_view text) override { capture_status = text; }
    // The window selects such a node once the event is over, and the selection raises the
    // tree's event: the harness raises it then (HandlerHarness::dispatch).
    std::vector<std::string> tree_nodes_selected_later;
    std::vector<core::TreeKey> tree_selections_to_raise;
    void selectTreeNodeLater(const core::TreeKey& key) override {
        tree_nodes_selected_later.push_back(key.text());
        tree_selections_to_raise.push_back(key);
    }
    std::vector<std::string> tree_nodes_revealed_later;
    void revealTreeNodeLater(const core::TreeKey& key) override {
        tree_nodes_revealed_later.push_back(key.text());
    }
};
