#pragma once

#include "app/popups_around.hpp"

#include <QPointer>
#include <QWidget>

namespace app {

// Notes the focus widget as it is made and, as it ends, activates the main window again and
// gives the keyboard focus back to that widget. Without a window manager nobody else does: once
// a popup closes the keys go nowhere, and a keyboard-only user is stuck. Either widget may have
// been deleted while the popup was open.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* window);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Every popup, with the focus given back to the main window once it closes.
using FocusReturningPopups = PopupsAround<FocusReturn, QPointer<QWidget>>;

} // namespace app
