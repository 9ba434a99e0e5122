#include "app/focus_returning_popups.hpp"

#include <QApplication>

namespace app {

FocusReturn::FocusReturn(QWidget* window) : window_(window), focus_(QApplication::focusWidget()) {
    if (!focus_ && window_) { // the focus was lost already: the window's own choice
        focus_ = window_->focusWidget();
    }
}

FocusReturn::~FocusReturn() {
    if (window_) {
        window_->activateWindow();
    }
    if (focus_) {
        focus_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace app
