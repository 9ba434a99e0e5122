#pragma once

class QLabel;
class QSpinBox;
class QString;
class QWidget;

namespace ui {

// A label whose shortcut letter takes the focus to buddy.
QLabel* labelFor(const QString& text, QWidget* buddy);

// The box given, named and set: it is read by the spoken name, and so is the line it is typed
// into, which a screen reader reaches on its own.
QSpinBox* spinBox(QSpinBox* box, const QString& name, const QString& spoken, int lowest,
                  int highest, int value);

} // namespace ui
