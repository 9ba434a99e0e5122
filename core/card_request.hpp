#pragma once

#include "core/card_search.hpp"
#include "core/paths.hpp"
#include "midi/transform.hpp"

#include <vector>

namespace core {

// What the "Find in Card" dialog gives: the hit to open, and the query that found it, which the
// next search starts from.
struct FindInCardChoice {
    CardQuery query;
    CardHit hit;
    friend bool operator==(const FindInCardChoice&, const FindInCardChoice&) = default;
};

// The "Find in Card" dialog: it searches the files (command files under the folder, in the
// tree's order) itself, on a thread of its own, and lists the hits as they come.
struct FindInCardRequest {
    using Answer = FindInCardChoice;
    TreeKey root;   // hits are shown by their path below it
    TreeKey folder; // searched, shown in the dialog
    std::vector<TreeKey> files;
    CardQuery proposed;
};

// What the "Transform Files" dialog asks: Transform Rows' changes, and whether the card is
// backed up before anything is changed.
struct TransformFilesChoice {
    midi::RowTransform transform;
    bool back_up_first = true;
    friend bool operator==(const TransformFilesChoice&, const TransformFilesChoice&) = default;
};

struct TransformFilesRequest {
    using Answer = TransformFilesChoice;
    TreeKey root;
    TreeKey folder; // whose command files change, shown by its path below root
    TransformFilesChoice proposed;
};

} // namespace core
