/*
 * Builds two modal dialogs, one for a range of rows and one for a folder of files, around the same
 * group of channel, transpose and velocity controls. Each constructor fills its widgets from the
 * proposed choice, lays them out, chains the Tab order and last connects the check boxes to the OK
 * button. After acceptance, choice() reads the widgets back into a value of the same type as the
 * proposal, so an answer can be proposed again. The widgets are the only state, so they are read
 * while the dialog still exists.
 */
#include "rows/transform_dialog.hpp"

#include "midi/transform.hpp"
#include "ui/dialog_fields.hpp"
#include "ui/path_text.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>

namespace rows {
namespace {

using ui::labelFor;

// Between the rows, the changes and the buttons, and between a check box and its values.
constexpr int GROUP_GAP = 12;

// A transpose reads as the step it is: "+12", "0", "-5".
class SignedSpinBox : public QSpinBox {
protected:
    // Only the text shown changes; value() still gives the plain number, so reading the dialog
    // back needs no parsing here.
    QString textFromValue(int value) const override {
        return value > 0 ? u'+' + QString::number(value) : QString::number(value);
    }
};

QSpinBox* spinBox(const QString& name, const QString& spoken, int lowest, int highest, int value) {
    return ui::spinBox(new QSpinBox, name, spoken, lowest, highest, value);
}

// Channels as the row editor shows them, 1..16, after "any" where it is offered.
QComboBox* channelCombo(const QString& name, bool with_any, int channel) {
    // The channel passed in counts from 0, and "any" shifts the indexes by one. Channel 9 is index
    // 10 with "any" and index 9 without, both shown as "10"; -1 with "any" gives index 0, "any"
    // itself.
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    if (with_any) {
        combo->addItem(QStringLiteral("any"));
    }
    for (int shown = 1; shown <= 16; ++shown) {
        combo->addItem(QString::number(shown));
    }
    combo->setCurrentIndex(channel + (with_any ? 1 : 0));
    return combo;
}

// The two buttons are kept beside their box because the dialogs need them singly: both for the Tab
// order, and OK to be enabled and disabled.
struct DialogButtons {
    QDialogButtonBox* box;
    QPushButton* ok;
    QPushButton* cancel;
};

// Buttons of our own, as the other dialogs have, without the style's icons.
DialogButtons okAndCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("popupOk"));
    // Enter presses the default button, so it accepts the dialog while OK is enabled.
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("popupCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return {buttons, ok, cancel};
}

// Qt orders only two widgets at a time, so a list a, b, c becomes the pairs a-b and b-c. The
// widgets must already be in the same window, which is why the dialogs call this after filling
// their layouts. A list of one or none does nothing.
void chainTabOrder(const std::vector<QWidget*>& order) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace

// The widgets are made without a parent; they get the dialog as parent once the grid is added to
// its layout. Nothing is enabled or disabled yet, as that waits for offerWhileChecked.
TransformChanges::TransformChanges(const midi::RowTransform& transform) {
    move_channel_ = new QCheckBox(QStringLiteral("&Move channel"));
    move_channel_->setObjectName(QStringLiteral("transformChannel"));
    move_channel_->setChecked(transform.channel.has_value());
    // Without a channel move the default one fills the boxes, so they hold usable values if the
    // person checks the box later.
    const midi::ChannelMove channel_move = transform.channel.value_or(midi::ChannelMove{});
    from_channel_ =
        channelCombo(QStringLiteral("transformFromChannel"), true, channel_move.from.value_or(-1));
    from_channel_->setAccessibleName(QStringLiteral("Move channel from"));
    to_channel_ = channelCombo(QStringLiteral("transformToChannel"), false, channel_move.to);
    to_channel_->setAccessibleName(QStringLiteral("Move channel to"));

    transpose_ = new QCheckBox(QStringLiteral("Trans&pose"));
    transpose_->setObjectName(QStringLiteral("transformTranspose"));
    // A transpose of 0 means no transpose, so it opens unchecked.
    transpose_->setChecked(transform.transpose != 0);
    semitones_ = ui::spinBox(new SignedSpinBox, QStringLiteral("transformSemitones"),
                             QStringLiteral("Transpose by semitones"), -midi::TRANSPOSE_LIMIT,
                             midi::TRANSPOSE_LIMIT, transform.transpose);

    // At most one of these pointers is set. Both are null when the velocity is to stay as it is,
    // and the check box then starts unchecked.
    const auto* set = std::get_if<midi::SetVelocity>(&transform.velocity);
    const auto* scale = std::get_if<midi::ScaleVelocity>(&transform.velocity);
    velocity_ = new QCheckBox(QStringLiteral("&Velocity"));
    velocity_->setObjectName(QStringLiteral("transformVelocity"));
    velocity_->setChecked(set != nullptr || scale != nullptr);
    set_velocity_ = new QRadioButton(QStringLiteral("&Set to"));
    set_velocity_->setObjectName(QStringLiteral("transformSetVelocity"));
    // "Set to" is also the choice when there is no velocity change, so exactly one of the two
    // radio buttons starts checked and checking Velocity at once has a meaning.
    set_velocity_->setChecked(scale == nullptr);
    velocity_value_ =
        spinBox(QStringLiteral("transformVelocityValue"), QStringLiteral("Set velocity to"), 0, 127,
                set != nullptr ? set->value : midi::SetVelocity{}.value);
    scale_velocity_ = new QRadioButton(QStringLiteral("S&cale by"));
    scale_velocity_->setObjectName(QStringLiteral("transformScaleVelocity"));
    scale_velocity_->setChecked(scale != nullptr);
    velocity_percent_ =
        spinBox(QStringLiteral("transformVelocityPercent"),
                QStringLiteral("Scale velocity by percent"), 0, midi::VELOCITY_PERCENT_LIMIT,
                scale != nullptr ? scale->percent : midi::ScaleVelocity{}.percent);
    // The suffix is display only: value() still gives the bare percentage.
    velocity_percent_->setSuffix(QStringLiteral(" %"));

    layout_ = new QGridLayout;
    // Column 1 holds no widget; it is the gap between the check boxes and their values.
    layout_->setColumnMinimumWidth(1, GROUP_GAP);
    layout_->addWidget(move_channel_, 0, 0);
    layout_->addWidget(labelFor(QStringLiteral("from"), from_channel_), 0, 2);
    layout_->addWidget(from_channel_, 0, 3);
    layout_->addWidget(labelFor(QStringLiteral("to"), to_channel_), 0, 4);
    layout_->addWidget(to_channel_, 0, 5);
    layout_->addWidget(transpose_, 1, 0);
    layout_->addWidget(labelFor(QStringLiteral("by"), semitones_), 1, 2);
    layout_->addWidget(semitones_, 1, 3);
    layout_->addWidget(new QLabel(QStringLiteral("semitones")), 1, 4, 1, 2);
    layout_->addWidget(velocity_, 2, 0);
    layout_->addWidget(set_velocity_, 2, 2);
    layout_->addWidget(velocity_value_, 2, 3);
    layout_->addWidget(scale_velocity_, 3, 2);
    layout_->addWidget(velocity_percent_, 3, 3);
}

// Must run before showWhatApplies can, since that uses ok_ without a test. The lambdas hold this
// object's address, so it must stay where it is while the widgets live.
void TransformChanges::offerWhileChecked(QPushButton* ok) {
    ok_ = ok;
    // The widgets are the context: the connections go with them, and this goes with their
    // dialog.
    for (QCheckBox* part : {move_channel_, transpose_, velocity_}) {
        QObject::connect(part, &QCheckBox::toggled, part, [this] { showWhatApplies(); });
    }
    // One radio button is enough to watch: the two exclude each other inside the dialog, so "Set
    // to" toggles whenever the choice between them changes.
    QObject::connect(set_velocity_, &QRadioButton::toggled, set_velocity_,
                     [this] { showWhatApplies(); });
    // The constructor checked the boxes before there were connections, so the starting state has
    // to be applied by hand.
    showWhatApplies();
}

// The order follows the grid row by row, each check box or radio button before the values it
// governs. The first entry also takes the focus in the files dialog.
std::vector<QWidget*> TransformChanges::tabOrder() const {
    return {move_channel_, from_channel_, to_channel_,     transpose_,      semitones_,
            velocity_,     set_velocity_, velocity_value_, scale_velocity_, velocity_percent_};
}

// Recomputes everything from the check boxes rather than from what was toggled, so it can be
// called at any time after ok_ is set. Disabled fields keep their values, and checking the box
// again brings them back.
void TransformChanges::showWhatApplies() {
    const bool channel = move_channel_->isChecked();
    const bool transpose = transpose_->isChecked();
    const bool velocity = velocity_->isChecked();
    from_channel_->setEnabled(channel);
    to_channel_->setEnabled(channel);
    semitones_->setEnabled(transpose);
    set_velocity_->setEnabled(velocity);
    scale_velocity_->setEnabled(velocity);
    // A value needs both its check box and its radio button: with Velocity checked and "Scale by"
    // chosen, only the percentage can be edited.
    velocity_value_->setEnabled(velocity && set_velocity_->isChecked());
    velocity_percent_->setEnabled(velocity && scale_velocity_->isChecked());
    // With no change checked there is nothing to apply, so OK is off.
    ok_->setEnabled(channel || transpose || velocity);
}

// The reverse of the constructor. A part left unchecked keeps its default in the result, whatever
// its disabled fields hold.
midi::RowTransform TransformChanges::transform() const {
    midi::RowTransform transform;
    if (move_channel_->isChecked()) {
        const int from = from_channel_->currentIndex(); // 0 is "any"
        // Index 10 of the "from" box is channel 10 on screen and 9 in the result, while the "to"
        // box has no "any" and its index is already the channel.
        transform.channel = midi::ChannelMove{from == 0 ? std::nullopt : std::optional(from - 1),
                                              to_channel_->currentIndex()};
    }
    if (transpose_->isChecked()) {
        transform.transpose = semitones_->value();
    }
    if (velocity_->isChecked() && set_velocity_->isChecked()) {
        transform.velocity = midi::SetVelocity{velocity_value_->value()};
    } else if (velocity_->isChecked()) {
        transform.velocity = midi::ScaleVelocity{velocity_percent_->value()};
    }
    return transform;
}

// Sets only the choice and the row count; the request's other members keep their defaults.
TransformDialog::TransformDialog(const core::TransformChoice& proposed, std::size_t row_count,
                                 QWidget* parent)
    : TransformDialog(core::TransformRequest{proposed, row_count}, parent) {}

// Rows count from 1 here, both in the proposal and on screen. The group of changes is built before
// the body runs, but its widgets join the dialog only when its grid is added below.
TransformDialog::TransformDialog(const core::TransformRequest& request, QWidget* parent)
    : QDialog(parent), changes_(request.proposed.transform) {
    const core::TransformChoice& proposed = request.proposed;
    const std::size_t row_count = request.row_count;
    setWindowTitle(QStringLiteral("Transform Rows"));
    setModal(true);

    // The spin boxes count in int; no card file comes near.
    const int last_row = static_cast<int>(std::min<std::size_t>(
        row_count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    // A proposed row past the end is shown as the last one: row 12 of 8 becomes 8. The comparison
    // is made before the cast, so a large number cannot wrap in int.
    const auto shown = [last_row](std::size_t row) {
        return static_cast<int>(std::min(row, static_cast<std::size_t>(last_row)));
    };
    from_row_ = spinBox(QStringLiteral("transformFromRow"), QStringLiteral("From row"), 1, last_row,
                        shown(proposed.from_row));
    to_row_ = spinBox(QStringLiteral("transformToRow"), QStringLiteral("To row"), 1, last_row,
                      shown(proposed.to_row));
    // The first row never comes after the last.
    from_row_->setMaximum(to_row_->value());
    // Lowering the maximum above may already have moved the first row: a proposal of 7 to 4 has
    // become 4 to 4 by now, so this minimum leaves the last row as it is.
    to_row_->setMinimum(from_row_->value());
    // Each box limits the other from now on: choosing 5 as the last row makes 5 the highest first
    // row. The limits were set by hand above because no signal had been sent for the starting
    // values.
    connect(from_row_, &QSpinBox::valueChanged, to_row_, &QSpinBox::setMinimum);
    connect(to_row_, &QSpinBox::valueChanged, from_row_, &QSpinBox::setMaximum);
    // Where the choice is not offered there is no check box, and the pointer is tested before each
    // later use.
    if (request.offers_selected_only) {
        selected_only_ = new QCheckBox(QStringLiteral("Selected rows &only"));
        selected_only_->setObjectName(QStringLiteral("transformSelectedOnly"));
        selected_only_->setChecked(proposed.selected_only);
    }

    auto [buttons, ok, cancel] = okAndCancel(*this);

    auto* range = new QHBoxLayout;
    range->addWidget(labelFor(QStringLiteral("&From row:"), from_row_));
    range->addWidget(from_row_);
    range->addSpacing(GROUP_GAP);
    range->addWidget(labelFor(QStringLiteral("&To row:"), to_row_));
    range->addWidget(to_row_);
    range->addWidget(new QLabel(QStringLiteral("of %1").arg(last_row)));
    range->addStretch();

    auto* layout = new QVBoxLayout(this);
    // The window keeps the size its contents ask for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(range);
    if (selected_only_ != nullptr) {
        layout->addWidget(selected_only_);
    }
    layout->addSpacing(GROUP_GAP);
    // This hands the grid and its widgets to the dialog, which the Tab chain below depends on.
    layout->addLayout(changes_.layout());
    layout->addSpacing(GROUP_GAP);
    layout->addWidget(buttons);

    // Tab goes as the dialog reads: the rows, then each change after its check box.
    std::vector<QWidget*> tab_order{from_row_, to_row_};
    if (selected_only_ != nullptr) {
        tab_order.push_back(selected_only_);
    }
    const std::vector<QWidget*> changes = changes_.tabOrder();
    tab_order.insert(tab_order.end(), changes.begin(), changes.end());
    tab_order.insert(tab_order.end(), {ok, cancel});
    chainTabOrder(tab_order);

    // Comes after the button exists and the widgets share the dialog, so that the two radio
    // buttons already exclude each other.
    changes_.offerWhileChecked(ok);
    from_row_->setFocus();
}

// Both ends of the range are included in the numbers returned, still counted from 1. Without the
// check box, selected_only is false.
core::TransformChoice TransformDialog::choice() const {
    core::TransformChoice chosen;
    chosen.from_row = static_cast<std::size_t>(from_row_->value());
    chosen.to_row = static_cast<std::size_t>(to_row_->value());
    chosen.selected_only = selected_only_ != nullptr && selected_only_->isChecked();
    chosen.transform = changes_.transform();
    return chosen;
}

std::optional<core::TransformChoice> runTransformDialog(const core::TransformChoice& proposed,
                                                        std::size_t row_count, QWidget* parent) {
    return runTransformDialog(core::TransformRequest{proposed, row_count}, parent);
}

std::optional<core::TransformChoice> runTransformDialog(const core::TransformRequest& request,
                                                        QWidget* parent) {
    TransformDialog dialog(request, parent);
    // Cancel, Escape and closing the window all end here, and the caller gets nothing rather than
    // the unchanged proposal.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

// The same changes as in the rows dialog, without a range: the folder is only shown and cannot be
// changed here.
TransformFilesDialog::TransformFilesDialog(const core::TransformFilesRequest& request,
                                           QWidget* parent)
    : QDialog(parent), changes_(request.proposed.transform) {
    setWindowTitle(QStringLiteral("Transform Files"));
    setModal(true);

    auto* folder = new QLabel(QStringLiteral("Every command file in ") +
                              ui::qtPathText(core::folderBelow(request.root, request.folder)));
    folder->setObjectName(QStringLiteral("transformFolder"));
    // A label would otherwise guess the format, and a folder name that looks like markup would be
    // drawn as rich text.
    folder->setTextFormat(Qt::PlainText);
    back_up_first_ = new QCheckBox(QStringLiteral("Back up the card &first"));
    back_up_first_->setObjectName(QStringLiteral("transformBackUpFirst"));
    back_up_first_->setChecked(request.proposed.back_up_first);

    auto [buttons, ok, cancel] = okAndCancel(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(folder);
    layout->addSpacing(GROUP_GAP);
    layout->addLayout(changes_.layout());
    layout->addSpacing(GROUP_GAP);
    layout->addWidget(back_up_first_);
    layout->addSpacing(GROUP_GAP);
    layout->addWidget(buttons);

    // The backup box comes after the changes, as it does on screen, and before the buttons.
    std::vector<QWidget*> tab_order = changes_.tabOrder();
    tab_order.insert(tab_order.end(), {back_up_first_, ok, cancel});
    chainTabOrder(tab_order);

    changes_.offerWhileChecked(ok);
    // The first entry is the "Move channel" check box, which stays enabled whatever is checked.
    tab_order.front()->setFocus();
}

// The folder is not part of the answer; the caller has it in its own request.
core::TransformFilesChoice TransformFilesDialog::choice() const {
    return {changes_.transform(), back_up_first_->isChecked()};
}

std::optional<core::TransformFilesChoice>
runTransformFilesDialog(const core::TransformFilesRequest& request, QWidget* parent) {
    TransformFilesDialog dialog(request, parent);
    // The choice is read before the dialog goes out of scope, as its widgets are destroyed with
    // it.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace rows
