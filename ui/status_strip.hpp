#pragma once

#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <string_view>

class QLabel;

namespace ui {

// The strip along the bottom of the main window: the console's latest line, its last
// KEPT_LINES lines as its tooltip, and at its right end what the row list holds unsaved. It
// only shows: it takes no focus and asks nothing.
class StatusStrip : public QStatusBar {
public:
    static constexpr qsizetype KEPT_LINES = 200;

    explicit StatusStrip(QWidget* parent = nullptr);

    // Shown once the handler that wrote it lets the window paint, with the lines after it:
    // a screen reader hears the last line of a burst, not each of a thousand.
    void showConsoleLine(std::string_view line);
    void showUnsavedChanges(std::string_view text);
    // A running capture's progress takes the console line's place until an empty text gives it
    // back. A screen reader hears it when it starts and when it stops, not at every batch.
    void showCaptureStatus(std::string_view text);

protected:
    bool event(QEvent* event) override;

private:
    void showLatestLines();

    QLabel* console_line_;
    QLabel* unsaved_changes_;
    QStringList lines_; // the last KEPT_LINES, oldest first
    bool capturing_ = false;
    QTimer latest_lines_shown_;
};

} // namespace ui
