#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// The dialog's widget of that object name; a failure naming it where there is none.
template <typename Widget> Widget* child(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Acts on the dialog from inside its exec(), then closes it if it is still open, so that a failed
// check cannot leave the test waiting for an answer.
inline void whenDialogOpens(std::function<void(QWidget& dialog)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog open";
            return;
        }
        act(*dialog);
        if (dialog->isVisible()) {
            dialog->close();
        }
    });
}

// Presses Tab `stops` times from the widget with the focus, noting each widget's name before its
// press. Ends at the first stop without a focus widget: call it through ASSERT_NO_FATAL_FAILURE.
inline void tabThrough(int stops, std::vector<std::string>& order) {
    for (int i = 0; i < stops; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        order.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
}
