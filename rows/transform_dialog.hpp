#pragma once

#include "core/card_request.hpp"
#include "core/popups.hpp"

#include <QDialog>
#include <cstddef>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rows {

// The changes both Transform dialogs offer, each behind its check box: a channel move, a
// transpose and a velocity change. Its widgets, named transformChannel, transformFromChannel,
// ..., go into the dialog by layout(); the values of a change are offered while it is checked,
// and OK while any is.
class TransformChanges {
public:
    explicit TransformChanges(const midi::RowTransform& proposed);

    // From now on offered while any change is checked.
    void offerWhileChecked(QPushButton* ok);

    // Each change on a line of its own: its check box, then its values, which line up.
    QGridLayout* layout() const { return layout_; }
    // Its widgets in the order Tab takes them, as the dialog reads.
    std::vector<QWidget*> tabOrder() const;
    midi::RowTransform transform() const;

private:
    void showWhatApplies();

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
    QGridLayout* layout_ = nullptr;
};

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
    QSpinBox* from_row_ = nullptr;
    QSpinBox* to_row_ = nullptr;
    QCheckBox* selected_only_ = nullptr; // only where it is offered
    TransformChanges changes_;
};

// Opens the dialog and waits for it: the choice on OK, nothing when cancelled or closed.
std::optional<core::TransformChoice> runTransformDialog(const core::TransformChoice& proposed,
                                                        std::size_t row_count,
                                                        QWidget* parent = nullptr);
std::optional<core::TransformChoice> runTransformDialog(const core::TransformRequest& request,
                                                        QWidget* parent = nullptr);

// The modal "Transform Files" dialog: Transform Rows' changes for every command file under a
// folder, and "Back up the card first" (transformBackUpFirst).
class TransformFilesDialog : public QDialog {
public:
    explicit TransformFilesDialog(const core::TransformFilesRequest& request,
                                  QWidget* parent = nullptr);

    core::TransformFilesChoice choice() const;

private:
    QCheckBox* back_up_first_ = nullptr;
    TransformChanges changes_;
};

std::optional<core::TransformFilesChoice>
runTransformFilesDialog(const core::TransformFilesRequest& request, QWidget* parent = nullptr);

} // namespace rows
