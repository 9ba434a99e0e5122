#include "ui/blank_label_access.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace ui {

namespace {

constexpr const char* NAMELESS_WHILE_BLANK = "namelessWhileBlank";

class BlankLabelAccess : public QAccessibleWidget {
public:
    explicit BlankLabelAccess(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        const QString shown = static_cast<const QLabel*>(object())->text();
        return shown.trimmed().isEmpty() ? QString() : shown;
    }
};

QAccessibleInterface* blankLabelAccess(const QString& /*class_name*/, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label == nullptr || !label->property(NAMELESS_WHILE_BLANK).toBool()) {
        return nullptr;
    }
    return new BlankLabelAccess(label);
}

} // namespace

void leaveNamelessWhileBlank(QLabel& label) {
    QAccessible::installFactory(blankLabelAccess); // once: a factory installed again is ignored
    label.setProperty(NAMELESS_WHILE_BLANK, true);
    // With a screen reader listening, giving the label its first text already made Qt's own
    // interface for it; drop that one so that the next query gets ours.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&label);
    if (access != nullptr && dynamic_cast<BlankLabelAccess*>(access) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(access));
    }
}

} // namespace ui
