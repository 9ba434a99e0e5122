#pragma once

#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <string_view>

class QLabel;

namespace ui {

// The strip along the bottom of the main window: the console's latest line, its last
// KEPT_LINES lines as its tooltip, and at its right end how many rows are selected, while more
// than one is, and what the row list holds unsaved. It only shows: it takes no focus and asks
// nothing.
class StatusStrip : public QStatusBar {
public:
    static constexpr qsizetype KEPT_LINES = 200;

    explicit StatusStrip(QWidget* parent = nullptr);

    // Shown once the handler that wrote it lets the window paint, with the lines after it:
    // a screen reader hears the last line of a burst, not each of a thousand.
    void showConsoleLine(std::string_view line);
    void showUnsavedChanges(std::string_view text);
    // "N rows selected" for more than one; nothing for one or none.
    void showRowsSelected(std::size_t count);
    // A running capture's progress takes the console line's place until an empty text gives it
    // back. A screen reader hears it when it starts and when it stops, not at every batch.
    void showCaptureStatus(std::string_view text);

protected:
    bool event(QEvent* event) override;

private:
    void showLatestLines();

    QLabel* console_line_;
    QLabel* rows_selected_;
    QLabel* unsaved_changes_;
    QStringList lines_; // the last KEPT_LINES, oldest first
    bool capturing_ = false;
    QTimer latest_lines_shown_;
};

} // namespace ui
