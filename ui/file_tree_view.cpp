/*
 * Wraps QTreeView's own drag and drop handling, before and after, in one check that lets a foreign
 * drag end only as a copy or a refusal.
 */
#include "ui/file_tree_view.hpp"

#include <QDropEvent>

namespace ui {

FileTreeView::FileTreeView(QWidget* parent) : QTreeView(parent) {}

void FileTreeView::copyWhenFromOutside(QDropEvent& event) const {
    // source() is null for a drag from another program; one from another widget of this program
    // counts as outside too.
    if (event.source() == this) {
        return;
    }
    if (event.possibleActions().testFlag(Qt::CopyAction)) {
        event.setDropAction(Qt::CopyAction);
    } else {
        // A source that offers no copy is refused.
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
    }
}

void FileTreeView::dragEnterEvent(QDragEnterEvent* event) {
    copyWhenFromOutside(*event);
    QTreeView::dragEnterEvent(event);
    copyWhenFromOutside(*event);
}

void FileTreeView::dragMoveEvent(QDragMoveEvent* event) {
    copyWhenFromOutside(*event);
    QTreeView::dragMoveEvent(event);
    copyWhenFromOutside(*event);
}

void FileTreeView::dropEvent(QDropEvent* event) {
    copyWhenFromOutside(*event);
    QTreeView::dropEvent(event);
    copyWhenFromOutside(*event);
}

} // namespace ui
