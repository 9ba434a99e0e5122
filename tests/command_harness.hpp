#pragma once

#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "core/events.hpp"
#include "core/files.hpp"
#include "handler_harness.hpp"
#include "midi/rows.hpp"
#include "midi/writer.hpp"
#include "temp_card.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The editor's commands over a small temporary card, driven as the window drives them: a click
// in the tree raises the tree's event, a button or key raises the command's event with the
// list's selection, and a node a handler asks the tree to select raises the tree's event once
// the command is over.
struct CommandHarness : HandlerHarness {
    TempCard card;

    // The editor as it starts on the card.
    void start() {
        other_root.clear();
        app::initialiseState(state, card.rootKey());
    }

    // Selects an entry as a click in the tree does, which loads a command file's rows; "" is the
    // card's own folder.
    bool select(const std::string& relative) {
        return dispatch({std::string(core::events::TREE), {key(relative)}, {}});
    }
    // A click that leaves no node selected.
    bool deselect() { return dispatch({std::string(core::events::TREE), {}, {}}); }

    // A command's button or key, with these rows selected in the list.
    bool press(std::string_view key, std::vector<std::size_t> rows = {}) {
        return dispatch({std::string(key), {}, std::move(rows)});
    }

    // Starts the editor on a card with one command file holding these rows, and selects it.
    void open(const midi::RowList& rows, const std::string& relative = "song.srq") {
        card.file(relative, midi::encodeRows(rows));
        start();
        select(relative);
    }

    // Forgets what the console and the popups showed so far.
    void forget() {
        console.str("");
        popups.calls.clear();
    }

    // Takes in what a running capture received, as the editor's watch on it does each time it
    // looks.
    void takeArrivals() {
        if (core::captureWaiting(state)) {
            press(core::events::CAPTURE_ARRIVED);
        }
    }
    // Counts the list's and the tree's refreshes from here on, for a test that counts them.
    void forgetRefreshes() {
        views.list_refreshes = 0;
        views.tree_refreshes = 0;
    }

    // The editor as it starts on another folder than the temporary card, one on a mounted file
    // system say: select then takes entries relative to that folder.
    void start(const std::string& root) {
        other_root = root;
        app::initialiseState(state, core::TreeKey(root));
    }
    // The tree's key of an entry relative to the folder the editor started on; "" is that folder.
    core::TreeKey key(const std::string& relative) const {
        if (other_root.empty()) {
            return relative.empty() ? card.rootKey() : card.key(relative);
        }
        if (relative.empty()) {
            return core::TreeKey(other_root);
        }
        return core::TreeKey(core::textFromPath(core::pathFromText(other_root) /
                                                core::pathFromText(relative).make_preferred()));
    }
    std::string other_root; // empty: the temporary card
};
