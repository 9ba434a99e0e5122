#pragma once

#include "core/popups.hpp"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace ports {

// The modal "MIDI Ports" dialog: an output and an input, each one of the ports listed or "None".
// The current choice is preselected while its port is still listed.
class PortsDialog : public QDialog {
public:
    PortsDialog(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                const core::PortChoice& current, QWidget* parent = nullptr);

    // The ports shown, by the names given; an empty name for "None".
    core::PortChoice choice() const;

private:
    std::vector<std::string> outputs_;
    std::vector<std::string> inputs_;
    QComboBox* output_ = nullptr;
    QComboBox* input_ = nullptr;
};

// Opens the dialog and waits for it: the choice on OK, nothing when cancelled or closed.
std::optional<core::PortChoice> runPortsDialog(const std::vector<std::string>& outputs,
                                               const std::vector<std::string>& inputs,
                                               const core::PortChoice& current,
                                               QWidget* parent = nullptr);

} // namespace ports
