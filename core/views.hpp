#pragma once

#include "core/paths.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace core {

// The two widgets that show the state; handlers tell them when to show it again.
class Views {
public:
    virtual ~Views() = default;

    // The row list changed: show it whole again, with this row selected and in view, if any.
    virtual void refreshList(std::optional<std::size_t> selected_row = std::nullopt) = 0;
    // Selects a row and shows it, the list itself unchanged.
    virtual void selectRow(std::size_t row) = 0;
    // Selects these rows (ascending positions) and no other, and shows the first, the list
    // itself unchanged; none leaves nothing selected.
    virtual void selectRows(std::span<const std::size_t> rows) = 0;
    // The tree data was replaced: show it again, keeping open folders open and the selection.
    virtual void refreshTree() = 0;
    // Says what the row list holds that the card does not; an empty text says nothing.
    virtual void showUnsavedChanges(std::string_view text) = 0;
    // Says how far a running capture is, in place of the console's latest line; an empty text
    // gives the place back to the console.
    virtual void showCaptureStatus(std::string_view text) = 0;
    // Selects the tree's node of key once the current event is over, as a click would: the tree
    // raises its event then.
    virtual void selectTreeNodeLater(const core::TreeKey& key) = 0;
    // Shows the tree's node of key once the current event is over, its folders opened and
    // scrolled to, without selecting it: the row list stays as it is.
    virtual void revealTreeNodeLater(const core::TreeKey& key) = 0;
};

} // namespace core
