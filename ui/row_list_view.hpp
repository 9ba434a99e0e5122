#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace ui {

// The row list's view. A stock list view measures every row again after each reset, which at a
// million rows costs more than a click may; this one lays rows out in batches between events,
// so a refresh costs one batch. A scroll to a row that no batch has reached yet is kept and
// done by the batch that reaches it.
class RowListView : public QListView {
public:
    explicit RowListView(QWidget* parent = nullptr);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPersistentModelIndex pending_scroll_;
    ScrollHint pending_hint_ = EnsureVisible;
};

} // namespace ui
