/*
 * Builds the modal window for one command row and turns its fields back into a row. The
 * constructor fills the fields from the prefill, and a change of number, command or channel renews
 * the number field's hint. Save hands the raw field contents to composeRow: a row is kept in row_
 * and the dialog accepted, while an error text goes into the label beside the number and the
 * dialog stays open. runEditDialog reads row_ after an accepted end.
 */
#include "rows/edit_dialog.hpp"

#include "rows/row_editor.hpp"
#include "ui/blank_label_access.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rows {
namespace {

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A line edit about `characters` wide.
void setWidthInCharacters(QLineEdit* edit, int characters) {
    // Measured in zeros of the edit's own font, so the width follows that font.
    const int text_width = edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters;
    edit->setFixedWidth(text_width + 16);
}

} // namespace

EditDialog::EditDialog(std::string_view title, int cmd, const core::RowEditorPrefill& prefill,
                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setFixedSize(400, 250);

    auto* heading = new QLabel(qText(title));
    heading->setObjectName(QStringLiteral("heading"));

    command_ = new QComboBox;
    command_->setObjectName(QStringLiteral("command"));
    for (const auto name : command_list) {
        command_->addItem(qText(name));
    }
    const int index = commandIndexOf(cmd);
    // An index outside the list shows the first command, so an unlisted cmd does not leave the box
    // without a choice.
    command_->setCurrentIndex(index >= 0 && index < command_->count() ? index : 0);

    data1_ = new QLineEdit;
    data1_->setObjectName(QStringLiteral("data1"));
    setWidthInCharacters(data1_, 5);
    error_ = new QLabel(QStringLiteral(" "));
    error_->setObjectName(QStringLiteral("-errormsg-"));
    error_->setStyleSheet(QStringLiteral("color: #800000;"));
    // A screen reader hears a refusal's message as the label's name; setText announces it.
    ui::leaveNamelessWhileBlank(*error_);

    data2_ = new QLineEdit;
    data2_->setObjectName(QStringLiteral("data2"));
    setWidthInCharacters(data2_, 3);

    channel_ = new QComboBox;
    channel_->setObjectName(QStringLiteral("channel"));
    for (int channel = 1; channel <= 16; ++channel) {
        channel_->addItem(QString::number(channel));
    }

    // A value missing from the prefill leaves its field empty, which is not the same as showing 0.
    if (prefill.data1) {
        data1_->setText(QString::number(*prefill.data1));
    }
    if (prefill.data2) {
        data2_->setText(QString::number(*prefill.data2));
    }
    // The prefill counts channels from 1 and the box from 0: channel 10 selects index 9. A missing
    // channel, or one outside 1..16, selects nothing.
    channel_->setCurrentIndex(prefill.channel && *prefill.channel >= 1 && *prefill.channel <= 16
                                  ? *prefill.channel - 1
                                  : -1);
    // The fields were filled before the connections below exist, so the first hint needs this
    // call.
    showNumberHint();
    connect(data1_, &QLineEdit::textChanged, this, &EditDialog::showNumberHint);
    connect(command_, &QComboBox::currentIndexChanged, this, &EditDialog::showNumberHint);
    connect(channel_, &QComboBox::currentIndexChanged, this, &EditDialog::showNumberHint);

    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("Save"));
    // Enter pressed in a text field then saves.
    save->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    connect(save, &QPushButton::clicked, this, &EditDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* command_label = new QLabel(QStringLiteral("MIDI Command:"));
    command_label->setBuddy(command_);
    auto* data1_label = new QLabel(QStringLiteral("Note/Number:"));
    data1_label->setBuddy(data1_);
    auto* data2_label = new QLabel(QStringLiteral("Velocity/Value:"));
    data2_label->setBuddy(data2_);
    auto* channel_label = new QLabel(QStringLiteral("Channel:"));
    channel_label->setBuddy(channel_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(command_label, 1, 0);
    grid->addWidget(command_, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(data1_label, 2, 0);
    grid->addWidget(data1_, 2, 1, Qt::AlignLeft);
    grid->addWidget(error_, 2, 2);
    grid->addWidget(data2_label, 3, 0);
    grid->addWidget(data2_, 3, 1, Qt::AlignLeft);
    grid->addWidget(channel_label, 4, 0);
    grid->addWidget(channel_, 4, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(close);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 0, 1, 3);
    // The spare width goes to the error label's column, so the fields keep to the left.
    grid->setColumnStretch(2, 1);
}

EditorInputs EditDialog::inputs() const {
    EditorInputs inputs;
    inputs.command_index = command_->currentIndex();
    inputs.data1_text = data1_->text().toStdString();
    inputs.data2_text = data2_->text().toStdString();
    // Index 9 gives channel 10 again. With nothing chosen the index is -1 and the channel becomes
    // 0, which is left for composeRow to judge.
    inputs.channel = channel_->currentIndex() + 1;
    return inputs;
}

void EditDialog::showNumberHint() {
    const QString hint = qText(numberHint(inputs()));
    data1_->setToolTip(hint);
    data1_->setAccessibleDescription(hint);
}

void EditDialog::save() {
    auto result = composeRow(inputs());
    if (auto* error = std::get_if<std::string>(&result)) {
        // The fields are not touched, so the person can correct what was typed and save again.
        error_->setText(qText(*error));
        return;
    }
    // Stored before accept() ends exec(), because runEditDialog reads it straight afterwards.
    row_ = std::move(std::get<midi::CommandRow>(result));
    accept();
}

std::optional<midi::CommandRow> runEditDialog(std::string_view title, int cmd,
                                              const core::RowEditorPrefill& prefill,
                                              QWidget* parent) {
    EditDialog dialog(title, cmd, prefill, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // result_row() refers into the dialog; the return value copies the row before the dialog is
    // destroyed.
    return dialog.result_row();
}

} // namespace rows
