#pragma once

#include "core/popups.hpp"

#include <QDialog>
#include <cstddef>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rows {

// The modal "Transform Rows" dialog: a range of rows and, each behind its check box, a channel
// move, a transpose and a velocity change. OK is offered once at least one of them is checked.
// Where rows apart are selected, a check box under the range keeps the change to them.
// Its widgets are named (transformFromRow, transformChannel, ...; popupOk and popupCancel) so
// that tests and desktop scripts can fill it in.
class TransformDialog : public QDialog {
public:
    TransformDialog(const core::TransformChoice& proposed, std::size_t row_count,
                    QWidget* parent = nullptr);
    explicit TransformDialog(const core::TransformRequest& request, QWidget* parent = nullptr);

    core::TransformChoice choice() const;

private:
    void showWhatApplies();

    QSpinBox* from_row_ = nullptr;
    QSpinBox* to_row_ = nullptr;
    QCheckBox* selected_only_ = nullptr; // only where it is offered
    QCheckBox* move_channel_ = nullptr;
    QComboBox* from_channel_ = nullptr; // "any", then 1..16
    QComboBox* to_channel_ = nullptr;   // 1..16
    QCheckBox* transpose_ = nullptr;
    QSpinBox* semitones_ = nullptr;
    QCheckBox* velocity_ = nullptr;
    QRadioButton* set_velocity_ = nullptr;
    QSpinBox* velocity_value_ = nullptr;
    QRadioButton* scale_velocity_ = nullptr;
    QSpinBox* velocity_percent_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Opens the dialog and waits for it: the choice on OK, nothing when cancelled or closed.
std::optional<core::TransformChoice> runTransformDialog(const core::TransformChoice& proposed,
                                                        std::size_t row_count,
                                                        QWidget* parent = nullptr);
std::optional<core::TransformChoice> runTransformDialog(const core::TransformRequest& request,
                                                        QWidget* parent = nullptr);

} // namespace rows
