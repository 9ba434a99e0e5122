#include "app/focus_returning_popups.hpp"

#include <QApplication>

namespace app {

// Notes the focus widget as it is made and gives the focus back as it goes; either widget may
// have been deleted while the popup was open.
class FocusReturningPopups::FocusReturn {
public:
    explicit FocusReturn(QWidget* window) : window_(window), focus_(QApplication::focusWidget()) {
        if (!focus_ && window_) { // the focus was lost already: the window's own choice
            focus_ = window_->focusWidget();
        }
    }
    ~FocusReturn() {
        if (window_) {
            window_->activateWindow();
        }
        if (focus_) {
            focus_->setFocus(Qt::OtherFocusReason);
        }
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

void FocusReturningPopups::message(std::string_view text, core::PopupLook look) {
    const FocusReturn focus(window_);
    popups_.message(text, look);
}

std::optional<std::string> FocusReturningPopups::prompt(std::string_view text) {
    const FocusReturn focus(window_);
    return popups_.prompt(text);
}

std::optional<std::string> FocusReturningPopups::chooseFolder(std::string_view text,
                                                              std::string_view start,
                                                              core::PopupLook look) {
    const FocusReturn focus(window_);
    return popups_.chooseFolder(text, start, look);
}

std::string FocusReturningPopups::yesNo(std::string_view text) {
    const FocusReturn focus(window_);
    return popups_.yesNo(text);
}

std::optional<midi::CommandRow>
FocusReturningPopups::editRow(std::string_view title, int cmd,
                              const core::RowEditorPrefill& prefill) {
    const FocusReturn focus(window_);
    return popups_.editRow(title, cmd, prefill);
}

} // namespace app
