/*
 * Runs a modal search over a request's files and returns the row the user opens. find() takes the
 * fields as a query once and starts a CardSearch with it; from then on a timer calls takeHits(),
 * which moves new hits into the list model and uses the model's size as the position to read from
 * next. When the search is over, finish() stops the timer and shows the outcome. open() pairs the
 * hit with searched_, the query that was run, not with what the fields show by then.
 * showWhatApplies() and query() each decide which kinds have a channel, number or value, so the
 * two must change together.
 */
#include "tree/find_dialog.hpp"

#include "ui/dialog_fields.hpp"
#include "ui/path_text.hpp"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace tree {

// The hits listed: three columns over our own vector, which only grows while a search runs.
class HitModel : public QAbstractTableModel {
public:
    explicit HitModel(core::TreeKey root, QObject* parent)
        : QAbstractTableModel(parent), root_(std::move(root)) {}

    // A row has no children: the tree view that shows this table asks for them by passing the row
    // as parent, and 0 keeps the list flat.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(hits_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 3;
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        // The row is used without a range check, so the index must come from this model and be no
        // older than the last clear().
        const Listed& listed = hits_[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return listed.file;
        case 1:
            // The rows as the list numbers them, from 1.
            return QString::number(listed.hit.row + 1);
        // Column 2, the last that columnCount() allows.
        default:
            return QString::fromStdString(listed.hit.title);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        switch (section) {
        case 0:
            return QStringLiteral("File");
        case 1:
            return QStringLiteral("Row");
        default:
            return QStringLiteral("Row text");
        }
    }

    // Adds the hits below those already listed, in the order given, and tells the view about them
    // as one insertion.
    void append(std::vector<core::CardHit> hits) {
        if (hits.empty()) {
            return;
        }
        // A QAbstractItemModel counts its rows in int; no card comes near.
        const std::size_t room = static_cast<std::size_t>(std::numeric_limits<int>::max());
        // A full list returns here, so the subtraction below leaves at least 1 and the insertion
        // is never empty.
        if (hits_.size() >= room) {
            return;
        }
        // Only ever shortens: with room for 3 more and 10 hits given, the first 3 stay.
        hits.resize(std::min(hits.size(), room - hits_.size()));
        const int first = static_cast<int>(hits_.size());
        // Both ends are inclusive: 3 hits added to 5 rows are rows 5 to 7. The call has to come
        // before hits_ grows, and endInsertRows() after.
        beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
        for (core::CardHit& hit : hits) {
            // The path text is made first, because the next line moves the hit and its file away.
            QString file = ui::qtPathText(core::pathBelow(root_, hit.file));
            hits_.push_back({std::move(file), std::move(hit)});
        }
        endInsertRows();
    }

    // The reset also drops the view's current row, so takeHits() picks the first hit of the next
    // search afresh.
    void clear() {
        beginResetModel();
        hits_.clear();
        endResetModel();
    }

    std::size_t size() const { return hits_.size(); }
    // The row must be below size(), and the reference holds only until the next append() or
    // clear().
    const core::CardHit& hit(int row) const { return hits_[static_cast<std::size_t>(row)].hit; }

private:
    // The path text is kept beside its hit, so data() need not build it again each time the view
    // paints.
    struct Listed {
        QString file;
        core::CardHit hit;
    };

    core::TreeKey root_;
    std::vector<Listed> hits_;
};

namespace {

using ui::labelFor;

// How often the hits found are taken into the list: often enough to look live, seldom enough
// that a search with hits in every row is not slowed by the list.
constexpr std::chrono::milliseconds POLL_INTERVAL{30};
// The reasons a skipped line's tooltip names; the rest are counted.
constexpr std::size_t SKIPPED_REASONS = 5;
// Two data bytes of 7 bits each: 127 * 128 + 127 = 16383.
constexpr int BEND_HIGHEST = 16383;
constexpr int DATA_HIGHEST = 127;
// Between the query, the list and the buttons.
constexpr int GROUP_GAP = 12;
// These two are floors for the opening size only; the dialog may be made smaller afterwards, as
// far as its layout allows.
constexpr int MIN_WIDTH = 600;
constexpr int MIN_HEIGHT = 480;

// Enter opens the hit under the cursor here, and only that: the dialog's Find never hears it.
class HitView : public QTreeView {
public:
    // Must be set before the view gets keys: calling an empty std::function throws.
    std::function<void(const QModelIndex&)> on_open;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
            on_open(currentIndex());
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

QSpinBox* spinBox(const QString& name, const QString& spoken, int value, int highest) {
    return ui::spinBox(new QSpinBox, name, spoken, 0, highest, value);
}

// From never comes after to.
void linkRange(QSpinBox* from, QSpinBox* to) {
    // The limits are set once by hand, since valueChanged reports only later changes. A from that
    // starts above to is pulled down to it.
    from->setMaximum(to->value());
    to->setMinimum(from->value());
    // With 20 to 60, from can rise no higher than 60, and raising it to 30 lifts the lowest to to
    // 30. Neither new limit cuts off the other box's value, so the two connections do not set each
    // other off in a loop.
    QObject::connect(from, &QSpinBox::valueChanged, to, &QSpinBox::setMinimum);
    QObject::connect(to, &QSpinBox::valueChanged, from, &QSpinBox::setMaximum);
}

// Rests on the order of RowKind: Clock and every kind after it count as having no channel, number
// or value. A new kind that has them must stand before Clock.
bool isMarker(core::RowKind kind) {
    return kind >= core::RowKind::Clock;
}

// A range's row of the query: its check box, then "from" and "to" with their spin boxes.
void addRange(QGridLayout& query, int row, QCheckBox* check, QSpinBox* from, QSpinBox* to) {
    query.addWidget(check, row, 0);
    query.addWidget(labelFor(QStringLiteral("from"), from), row, 1);
    query.addWidget(from, row, 2);
    query.addWidget(labelFor(QStringLiteral("to"), to), row, 3);
    query.addWidget(to, row, 4);
}

} // namespace

// Fills the widgets from the proposed query first and connects showWhatApplies() only near the
// end. Connected earlier, it would run while some of the widgets it reads are still null.
FindDialog::FindDialog(const core::FindInCardRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setWindowTitle(QStringLiteral("Find in Card"));
    setModal(true);
    const core::CardQuery& proposed = request_.proposed;

    auto* caption = new QLabel(QStringLiteral("Find in ") +
                               ui::qtPathText(core::folderBelow(request_.root, request_.folder)));
    caption->setObjectName(QStringLiteral("findFolder"));
    // Without this, QLabel guesses the format, and a folder name that looks like markup would not
    // be shown as it is.
    caption->setTextFormat(Qt::PlainText);

    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("findKind"));
    kind_->setAccessibleName(QStringLiteral("Kind"));
    // The items follow the order of rowKinds(), because showWhatApplies() and query() use the
    // item's index to find the kind again.
    for (const core::RowKind kind : core::rowKinds()) {
        kind_->addItem(QString::fromUtf8(core::rowKindName(kind).data(),
                                         static_cast<qsizetype>(core::rowKindName(kind).size())));
        // The item just added is the last, hence count() - 1. If no kind matches, the first item
        // stays current.
        if (kind == proposed.kind) {
            kind_->setCurrentIndex(kind_->count() - 1);
        }
    }

    channel_ = new QComboBox;
    channel_->setObjectName(QStringLiteral("findChannel"));
    channel_->setAccessibleName(QStringLiteral("Channel"));
    channel_->addItem(QStringLiteral("any"));
    for (int shown = 1; shown <= 16; ++shown) {
        channel_->addItem(QString::number(shown));
    }
    // The query counts channels from 0 and item 0 is "any", so channel 9 selects item 10, which
    // reads "10". query() takes the 1 off again.
    channel_->setCurrentIndex(proposed.channel ? *proposed.channel + 1 : 0);

    const core::ValueRange number = proposed.number.value_or(core::ValueRange{});
    number_ = new QCheckBox(QStringLiteral("&Number"));
    number_->setObjectName(QStringLiteral("findNumber"));
    number_->setChecked(proposed.number.has_value());
    number_from_ = spinBox(QStringLiteral("findNumberFrom"), QStringLiteral("Number from"),
                           number.low, DATA_HIGHEST);
    number_to_ = spinBox(QStringLiteral("findNumberTo"), QStringLiteral("Number to"), number.high,
                         DATA_HIGHEST);
    linkRange(number_from_, number_to_);

    // The upper limit has to fit the proposed kind from the start: under a limit of 127, a
    // proposed bend of 9000 would be lost before showWhatApplies() could raise it.
    const bool bend = proposed.kind == core::RowKind::PitchBend;
    const int value_highest = bend ? BEND_HIGHEST : DATA_HIGHEST;
    // With no value proposed the range spans everything, which leaves "to" at its maximum, where
    // showWhatApplies() keeps it when the kind changes.
    const core::ValueRange value = proposed.value.value_or(core::ValueRange{0, value_highest});
    value_ = new QCheckBox(QStringLiteral("&Value"));
    value_->setObjectName(QStringLiteral("findValue"));
    value_->setChecked(proposed.value.has_value());
    value_from_ = spinBox(QStringLiteral("findValueFrom"), QStringLiteral("Value from"), value.low,
                          value_highest);
    value_to_ = spinBox(QStringLiteral("findValueTo"), QStringLiteral("Value to"), value.high,
                        value_highest);
    linkRange(value_from_, value_to_);

    text_ = new QLineEdit(QString::fromStdString(proposed.text));
    text_->setObjectName(QStringLiteral("findText"));
    text_->setAccessibleName(QStringLiteral("Text"));

    run_ = new QPushButton(QStringLiteral("&Find"));
    run_->setObjectName(QStringLiteral("findRun"));
    run_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("findCancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel search"));
    cancel_->hide();
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("findProgress"));
    progress_->setAccessibleName(QStringLiteral("Files searched"));
    progress_->hide();

    // The dialog owns the model as its parent; setModel() does not take ownership.
    model_ = new HitModel(request_.root, this);
    auto* hits = new HitView;
    // Set through the local pointer, as hits_ is a plain QTreeView to the rest of the class.
    hits->on_open = [this](const QModelIndex& index) { open(index); };
    hits_ = hits;
    hits_->setObjectName(QStringLiteral("findHits"));
    hits_->setAccessibleName(QStringLiteral("Rows found"));
    hits_->setModel(model_);
    hits_->setRootIsDecorated(false);
    hits_->setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each, which counts with
    // many hits.
    hits_->setUniformRowHeights(true);
    hits_->setAllColumnsShowFocus(true);
    hits_->setSelectionMode(QAbstractItemView::SingleSelection);
    hits_->setSelectionBehavior(QAbstractItemView::SelectRows);
    hits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hits_->header()->setStretchLastSection(true);
    connect(hits_, &QTreeView::doubleClicked, this, &FindDialog::open);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("findStatus"));
    status_->setTextFormat(Qt::PlainText);
    skipped_ = new QLabel;
    skipped_->setObjectName(QStringLiteral("findSkipped"));
    skipped_->setTextFormat(Qt::PlainText);
    skipped_->hide();

    // Buttons of our own, as the other dialogs have, without the style's icons.
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("popupCancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* query = new QGridLayout;
    query->addWidget(labelFor(QStringLiteral("&Kind:"), kind_), 0, 0);
    query->addWidget(kind_, 0, 1, 1, 4);
    query->addWidget(labelFor(QStringLiteral("C&hannel:"), channel_), 1, 0);
    query->addWidget(channel_, 1, 1, 1, 4);
    addRange(*query, 2, number_, number_from_, number_to_);
    addRange(*query, 3, value_, value_from_, value_to_);
    query->addWidget(labelFor(QStringLiteral("&Text:"), text_), 4, 0);
    query->addWidget(text_, 4, 1, 1, 4);
    // Column 5 is empty and takes the spare width, so the fields stay together on the left.
    query->setColumnStretch(5, 1);

    auto* run = new QHBoxLayout;
    run->addWidget(run_);
    run->addWidget(progress_, 1);
    run->addWidget(cancel_);
    // Takes up the row while the progress bar and Cancel are hidden, so that Find is not
    // stretched.
    run->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addSpacing(GROUP_GAP);
    layout->addLayout(query);
    layout->addLayout(run);
    layout->addSpacing(GROUP_GAP);
    layout->addWidget(labelFor(QStringLiteral("&Rows found:"), hits_));
    layout->addWidget(hits_, 1);
    layout->addWidget(status_);
    layout->addWidget(skipped_);
    layout->addWidget(buttons);

    const std::vector<QWidget*> tab_order{kind_,   channel_,    number_,   number_from_, number_to_,
                                          value_,  value_from_, value_to_, text_,        run_,
                                          cancel_, hits_,       close};
    // Each call links one widget to the one before it, so the chain must be built from front to
    // back. Cancel has its place in it even while hidden, as Tab passes over hidden widgets.
    for (std::size_t i = 1; i < tab_order.size(); ++i) {
        setTabOrder(tab_order[i - 1], tab_order[i]);
    }

    connect(kind_, &QComboBox::currentIndexChanged, this, &FindDialog::showWhatApplies);
    connect(number_, &QCheckBox::toggled, this, &FindDialog::showWhatApplies);
    connect(value_, &QCheckBox::toggled, this, &FindDialog::showWhatApplies);
    connect(text_, &QLineEdit::textChanged, this, &FindDialog::showWhatApplies);
    connect(run_, &QPushButton::clicked, this, &FindDialog::find);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Only asks the search to stop. The timer keeps running, and the first poll that finds the
        // search over calls finish().
        if (search_) {
            search_->cancel();
        }
        // One request is enough; find() enables the button again for the next search.
        cancel_->setEnabled(false);
    });
    poll_.setInterval(POLL_INTERVAL);
    connect(&poll_, &QTimer::timeout, this, &FindDialog::takeHits);
    // Nothing has fired the connections yet, so the starting values need this call.
    showWhatApplies();
    // Room for a few hits and their text from the start.
    resize(std::max(sizeHint().width(), MIN_WIDTH), std::max(sizeHint().height(), MIN_HEIGHT));
    kind_->setFocus();
}

// Destroying the search stops it and waits for its thread, after the file under way.
FindDialog::~FindDialog() = default;

// Enables the fields that count for the current kind and text. Any text at all turns the others
// off, but their settings stay, and query() still reports them.
void FindDialog::showWhatApplies() {
    const core::RowKind kind = core::rowKinds()[static_cast<std::size_t>(kind_->currentIndex())];
    const bool by_fields = text_->text().isEmpty();
    const bool command = by_fields && !isMarker(kind);
    // Pitch Bend has a value but no number. Program Change and Channel Pressure carry a single
    // data byte, asked for as the number, so they have no value.
    const bool number = command && kind != core::RowKind::PitchBend;
    const bool value =
        command && kind != core::RowKind::ProgramChange && kind != core::RowKind::ChannelPressure;
    kind_->setEnabled(by_fields);
    channel_->setEnabled(command);
    number_->setEnabled(number);
    number_from_->setEnabled(number && number_->isChecked());
    number_to_->setEnabled(number && number_->isChecked());
    value_->setEnabled(value);
    value_from_->setEnabled(value && value_->isChecked());
    value_to_->setEnabled(value && value_->isChecked());
    // Pitch Bend's value is the bend, of two data bytes. A range up to the top stays so.
    const int highest = kind == core::RowKind::PitchBend ? BEND_HIGHEST : DATA_HIGHEST;
    // Has to be read before the maximum changes. Going to Pitch Bend, 0 to 127 becomes 0 to 16383,
    // while 0 to 100 stays. Going back, 5000 to 9000 ends as 127 to 127, since lowering "to" pulls
    // "from" down through linkRange().
    const bool to_top = value_to_->value() == value_to_->maximum();
    value_to_->setMaximum(highest);
    if (to_top) {
        value_to_->setValue(highest);
    }
}

core::CardQuery FindDialog::query() const {
    core::CardQuery query;
    query.kind = core::rowKinds()[static_cast<std::size_t>(kind_->currentIndex())];
    query.text = text_->text().toStdString();
    // The tests go by kind and not by isEnabled(), because a text disables the fields whose
    // settings are still to be returned.
    const bool command = !isMarker(query.kind);
    if (command && channel_->currentIndex() > 0) { // 0 is "any"
        query.channel = channel_->currentIndex() - 1;
    }
    if (command && query.kind != core::RowKind::PitchBend && number_->isChecked()) {
        query.number = core::ValueRange{number_from_->value(), number_to_->value()};
    }
    if (command && query.kind != core::RowKind::ProgramChange &&
        query.kind != core::RowKind::ChannelPressure && value_->isChecked()) {
        query.value = core::ValueRange{value_from_->value(), value_to_->value()};
    }
    return query;
}

// The list must be empty before the new search is polled, because takeHits() reads on from the
// model's size: 40 rows left over would hide the first 40 new hits.
void FindDialog::find() {
    poll_.stop();
    // Waits for the old search's thread, so the window can stand still here until the file under
    // way is done.
    search_.reset();
    model_->clear();
    chosen_.reset();
    // Kept apart from the fields, which can be edited while the hits are listed.
    searched_ = query();
    setWindowTitle(QStringLiteral("Find in Card"));
    status_->clear();
    skipped_->clear();
    skipped_->setToolTip({});
    skipped_->hide();
    search_ = std::make_unique<core::CardSearch>(request_.files, searched_);
    // With no files the range is 0 to 0, which Qt draws as a busy bar until finish() hides it.
    progress_->setRange(
        0, static_cast<int>(std::min<std::size_t>(
               request_.files.size(), static_cast<std::size_t>(std::numeric_limits<int>::max()))));
    progress_->setValue(0);
    progress_->show();
    cancel_->setEnabled(true);
    cancel_->show();
    poll_.start();
}

void FindDialog::takeHits() {
    if (!search_) {
        return;
    }
    // Read before the hits are taken: once it holds, every hit is there to take.
    const bool over = search_->over();
    const std::size_t shown = model_->size();
    // With 40 rows listed, hit 40, counted from 0, is the first not yet taken.
    model_->append(search_->hitsFrom(shown));
    // Only when no row is current, so a row the user has moved to is not lost at the next poll.
    if (model_->size() > 0 && !hits_->currentIndex().isValid()) {
        hits_->setCurrentIndex(model_->index(0, 0));
    }
    if (model_->size() != shown) {
        // The paths and row numbers whole, as far as the rows in view need: a view measures
        // only those, however many hits there are.
        const int gap = 2 * fontMetrics().averageCharWidth();
        // The third column is left out, as the header stretches it over the rest.
        for (const int column : {0, 1}) {
            hits_->resizeColumnToContents(column);
            // The resize above sets the width anew each time, so the gap does not add up from poll
            // to poll.
            hits_->setColumnWidth(column, hits_->columnWidth(column) + gap);
        }
    }
    const std::size_t done = search_->progress().files_done;
    progress_->setValue(
        static_cast<int>(std::min(done, static_cast<std::size_t>(progress_->maximum()))));
    // Comes last, since finish() looks at the model's size and needs the final hits in it.
    if (over) {
        finish();
    }
}

// Runs once for each search that reaches its end, cancelled or not, because stopping the timer
// ends the polls. search_ stays until the next find() or the dialog's end.
void FindDialog::finish() {
    poll_.stop();
    progress_->hide();
    // The button under the keyboard's focus goes with it: the focus stays in the dialog.
    if (cancel_->hasFocus()) {
        (model_->size() > 0 ? static_cast<QWidget*>(hits_) : run_)->setFocus();
    }
    // Hidden only after the focus was looked at: hiding a focused button makes Qt pass the focus
    // on by itself.
    cancel_->hide();
    const core::CardSearchSummary summary = search_->summary();
    const std::string found = core::foundText(summary);
    const QString outcome =
        QString::fromStdString(summary.stopped ? "Search cancelled: " + found : found);
    status_->setText(outcome);
    // The outcome in the title as well, where a window list and a desktop script find it.
    setWindowTitle(QStringLiteral("Find in Card: ") + outcome);
    if (!summary.skipped.empty()) {
        skipped_->setText(
            QStringLiteral("Skipped ") +
            QString::fromStdString(core::countedText(summary.skipped.size(), "file")) +
            QStringLiteral(" that could not be read"));
        QStringList reasons;
        // With 8 files skipped, the label counts all 8 and the tooltip lists the first 5.
        for (std::size_t i = 0; i < std::min(summary.skipped.size(), SKIPPED_REASONS); ++i) {
            const core::FileError& error = summary.skipped[i];
            reasons << QString::fromStdString(error.message) + QStringLiteral(": ") +
                           ui::qtPathText(
                               core::pathBelow(request_.root, core::TreeKey(error.path)));
        }
        skipped_->setToolTip(reasons.join(u'\n'));
        skipped_->show();
    }
}

// Reached by Enter and by double click, also while the search still runs; destroying the dialog
// then ends the search.
void FindDialog::open(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    // The view shows model_ directly, with no sorting between them, so its row numbers are the
    // model's. The choice is stored before accept() lets exec() return.
    chosen_ = core::FindInCardChoice{searched_, model_->hit(index.row())};
    accept();
}

std::optional<core::FindInCardChoice> FindDialog::choice() const {
    return chosen_;
}

std::optional<core::FindInCardChoice> runFindDialog(const core::FindInCardRequest& request,
                                                    QWidget* parent) {
    // exec() runs an event loop of its own, which the poll timer needs. The choice is taken out
    // before the dialog is destroyed.
    FindDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace tree
