#include "ports/ports_dialog.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ports {
namespace {

// Wide enough for the usual port names, so that the dialog keeps its size with only "None".
constexpr int COMBO_CHARACTERS = 28;
// Between the choices and the buttons that settle them.
constexpr int BUTTONS_GAP = 8;

// An empty name cannot be told from "None": a system lists one for a port that went away while
// it was being asked.
std::vector<std::string> withoutEmptyNames(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    return names;
}

// A combo box of "None" and the names, showing `current` when it is listed and "None" otherwise.
QComboBox* portCombo(const std::vector<std::string>& names, const std::string& current,
                     const QString& object_name) {
    auto* combo = new QComboBox;
    combo->setObjectName(object_name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(COMBO_CHARACTERS);
    combo->addItem(QStringLiteral("None"));
    for (const std::string& name : names) {
        combo->addItem(QString::fromStdString(name));
    }
    const auto listed = std::find(names.begin(), names.end(), current);
    combo->setCurrentIndex(listed == names.end() ? 0
                                                 : static_cast<int>(listed - names.begin()) + 1);
    return combo;
}

// The name shown, as it was given: a name that is not valid UTF-8 does not come back from the
// combo box's text unchanged.
std::string shownName(const std::vector<std::string>& names, const QComboBox& combo) {
    const int index = combo.currentIndex(); // 0 is "None"
    if (index < 1 || static_cast<std::size_t>(index) > names.size()) {
        return {};
    }
    return names[static_cast<std::size_t>(index) - 1];
}

} // namespace

PortsDialog::PortsDialog(const std::vector<std::string>& outputs,
                         const std::vector<std::string>& inputs, const core::PortChoice& current,
                         QWidget* parent)
    : QDialog(parent), outputs_(withoutEmptyNames(outputs)), inputs_(withoutEmptyNames(inputs)) {
    setWindowTitle(QStringLiteral("MIDI Ports"));
    setModal(true);

    output_ = portCombo(outputs_, current.output, QStringLiteral("portsOutput"));
    input_ = portCombo(inputs_, current.input, QStringLiteral("portsInput"));

    // Buttons of our own, not the standard ones: those come with the style's icons, which no
    // other popup of the editor shows.
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("popupOk"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("popupCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Output:"), output_);
    form->addRow(QStringLiteral("Input:"), input_);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addSpacing(BUTTONS_GAP);
    layout->addWidget(buttons);
    output_->setFocus();
}

core::PortChoice PortsDialog::choice() const {
    return {shownName(outputs_, *output_), shownName(inputs_, *input_)};
}

std::optional<core::PortChoice> runPortsDialog(const std::vector<std::string>& outputs,
                                               const std::vector<std::string>& inputs,
                                               const core::PortChoice& current, QWidget* parent) {
    PortsDialog dialog(outputs, inputs, current, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace ports
