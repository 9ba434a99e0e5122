#pragma once

#include "midi/transform.hpp"

#include <cstddef>

namespace core {

// What the "Transform Rows..." dialog asks: the rows, by the numbers the list shows them with
// (from 1), and what to do to them.
struct TransformChoice {
    std::size_t from_row = 1;
    std::size_t to_row = 1;
    midi::RowTransform transform;
    // Only the selected rows within the range, where rows apart were selected.
    bool selected_only = false;
    friend bool operator==(const TransformChoice&, const TransformChoice&) = default;
};

// The "Transform Rows..." dialog over a list of row_count rows, opening with proposed.
struct TransformRequest {
    using Answer = TransformChoice;
    TransformChoice proposed;
    std::size_t row_count = 0;
    // Rows apart are selected: the dialog offers to change those alone.
    bool offers_selected_only = false;
};

} // namespace core
