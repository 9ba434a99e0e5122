#include "ui/row_list_view.hpp"

#include <QTimerEvent>

namespace ui {

namespace {
// Rows per batch: a few hundred microseconds of layout, so the first screen is there at once.
constexpr int LAYOUT_BATCH = 10'000;
} // namespace

RowListView::RowListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(LAYOUT_BATCH);
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    pending_scroll_ = QPersistentModelIndex();
    // A row not laid out yet has no place: the scroll would be dropped.
    if (index.isValid() && !visualRect(index).isValid()) {
        pending_scroll_ = index;
        pending_hint_ = hint;
        return;
    }
    QListView::scrollTo(index, hint);
}

void RowListView::timerEvent(QTimerEvent* event) {
    QListView::timerEvent(event);
    if (pending_scroll_.isValid() && visualRect(pending_scroll_).isValid()) {
        const QModelIndex index = pending_scroll_;
        pending_scroll_ = QPersistentModelIndex();
        QListView::scrollTo(index, pending_hint_);
    }
}

} // namespace ui
