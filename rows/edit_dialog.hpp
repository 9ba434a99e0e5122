#pragma once

#include "core/popups.hpp"
#include "midi/rows.hpp"

#include <QDialog>
#include <optional>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;

namespace rows {

struct EditorInputs;

// The modal "Edit" dialog: shows a row's command, values and channel, and on Save returns the
// row that composeRow makes of them, or keeps the dialog open with the inline error text.
class EditDialog : public QDialog {
public:
    EditDialog(std::string_view title, int cmd, const core::RowEditorPrefill& prefill,
               QWidget* parent = nullptr);

    const std::optional<midi::CommandRow>& result_row() const { return row_; }

private:
    EditorInputs inputs() const;
    void save();
    // The Note/Number field's tooltip and description, kept to what is typed and chosen.
    void showNumberHint();

    QComboBox* command_ = nullptr;
    QLineEdit* data1_ = nullptr;
    QLineEdit* data2_ = nullptr;
    QLabel* error_ = nullptr;
    QComboBox* channel_ = nullptr;
    std::optional<midi::CommandRow> row_;
};

// Opens the dialog and waits for it; the row saved, or nothing when it was closed.
std::optional<midi::CommandRow> runEditDialog(std::string_view title, int cmd,
                                              const core::RowEditorPrefill& prefill,
                                              QWidget* parent = nullptr);

} // namespace rows
