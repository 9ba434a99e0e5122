#pragma once

#include <QTreeView>

namespace ui {

// The folder tree's view. Files dragged in from another program are always copied: told that
// they were moved, that program would remove its own files.
class FileTreeView : public QTreeView {
public:
    explicit FileTreeView(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The view accepts a drop by taking the action the other program proposed: set the copy
    // before the view looks at the action and again after it has accepted.
    void copyWhenFromOutside(QDropEvent& event) const;
};

} // namespace ui
