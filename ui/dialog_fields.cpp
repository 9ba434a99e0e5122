/*
 * Set up widgets for a dialog and hand them back to the caller.
 */
#include "ui/dialog_fields.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace ui {

QLabel* labelFor(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QSpinBox* spinBox(QSpinBox* box, const QString& name, const QString& spoken, int lowest,
                  int highest, int value) {
    box->setObjectName(name);
    box->setAccessibleName(spoken);
    if (auto* line = box->findChild<QLineEdit*>()) {
        line->setAccessibleName(spoken);
    }
    // The range goes first: setValue clamps to the current range, by default 0 to 99, so 500 would
    // become 99.
    box->setRange(lowest, highest);
    box->setValue(value);
    return box;
}

} // namespace ui
