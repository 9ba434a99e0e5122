#pragma once

#include "core/popups.hpp"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The popups as Qt dialogs, each run modally with exec() until answered. Handler popups have
// no title bar and the handlers' background colours; start-up popups keep Qt's own look.
// Every popup shows its text in a label named "popupText"; its buttons are named "popupOk",
// "popupCancel", "popupYes" and "popupNo", its text input "popupInput" and the folder chooser
// inside it "popupFolders", so that tests and desktop scripts can answer them.
class QtPopups : public core::Popups {
public:
    using RowEditor = std::function<std::optional<midi::CommandRow>(
        std::string_view title, int cmd, const core::RowEditorPrefill& prefill)>;
    // Runs the feature dialog a request names; the dialogs live in the feature folders, out of
    // ui/'s reach.
    using FeatureDialogs = std::function<std::optional<core::Answer>(const core::Request&)>;

    // How long a wait keeps the window painted but taking no input before it shows the
    // progress dialog with Cancel: a send shorter than that flashes no dialog past.
    static constexpr std::chrono::milliseconds QUIET_TIME{1000};

    // Popups are centred on parent, when given; it may be destroyed before the popups are.
    // Tests give a wait a quiet time of their own, so that none has to last a second.
    explicit QtPopups(QWidget* parent = nullptr, std::chrono::milliseconds quiet_time = QUIET_TIME);

    void message(std::string_view text, core::PopupLook look = core::PopupLook::Handler) override;
    std::optional<std::string> prompt(std::string_view text,
                                      std::string_view proposed = {}) override;
    std::optional<std::string>
    chooseFolder(std::string_view text, std::string_view start,
                 core::PopupLook look = core::PopupLook::Handler) override;
    std::string yesNo(std::string_view text) override;
    // Runs the row editor given to setRowEditor; nothing without one.
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override;

    // Qt's own file dialogs, named "popupFileDialog".
    std::optional<std::string> chooseFileToOpen(std::string_view text,
                                                std::string_view filter) override;
    std::optional<std::string> chooseFileToSave(std::string_view text, std::string_view proposed,
                                                std::string_view filter) override;
    // Runs the dialogs given to setFeatureDialogs; nothing without them.
    std::optional<core::Answer> ask(const core::Request& request) override;
    // The progress dialog, shown once the work outlasts the quiet time, is named
    // "popupProgress", its Cancel button "popupCancel".
    bool waitFor(std::string_view text,
                 const std::function<std::optional<double>()>& progress) override;
    // Its status line is a label named "popupStatus"; Done is "popupOk".
    bool waitUntilDone(std::string_view text,
                       const std::function<std::optional<std::string>()>& status) override;

    void setRowEditor(RowEditor editor);
    void setFeatureDialogs(FeatureDialogs dialogs);
    // Folders offered one click away in the side bar of the folder chooser, such as the
    // syx folders of the cards that are plugged in.
    void setChooserShortcuts(std::vector<std::string> folders);

private:
    QPointer<QWidget> parent_;
    std::chrono::milliseconds quiet_time_;
    RowEditor row_editor_;
    FeatureDialogs feature_dialogs_;
    std::vector<std::string> chooser_shortcuts_;
};

} // namespace ui
