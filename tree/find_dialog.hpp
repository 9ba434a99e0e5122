#pragma once

#include "core/card_request.hpp"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace tree {

class HitModel;

// The "Find in Card" dialog: a query, and the rows of the request's files that match it, listed
// as the search on its own thread finds them. Enter or a double click on a hit closes the dialog
// with it. Its widgets are named (findKind, findChannel, ..., findHits, findStatus; popupCancel
// for Close) so that tests and desktop scripts can drive it by keys.
class FindDialog : public QDialog {
public:
    explicit FindDialog(const core::FindInCardRequest& request, QWidget* parent = nullptr);
    ~FindDialog() override;

    // The query as the fields show it. Fields the kind has nothing for are left out; those a
    // text stands in for stay, for the next search to start from (the text alone is asked).
    core::CardQuery query() const;

    // Starts a search with the query, in place of any search before it.
    void find();

    // The hit opened and the query that found it, once the dialog was accepted.
    std::optional<core::FindInCardChoice> choice() const;

private:
    void showWhatApplies();
    void takeHits();
    void finish();
    void open(const QModelIndex& index);

    core::FindInCardRequest request_;
    QComboBox* kind_ = nullptr;
    QComboBox* channel_ = nullptr; // "any", then 1..16
    QCheckBox* number_ = nullptr;
    QSpinBox* number_from_ = nullptr;
    QSpinBox* number_to_ = nullptr;
    QCheckBox* value_ = nullptr;
    QSpinBox* value_from_ = nullptr;
    QSpinBox* value_to_ = nullptr;
    QLineEdit* text_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTreeView* hits_ = nullptr;
    HitModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* skipped_ = nullptr;
    QTimer poll_;
    std::unique_ptr<core::CardSearch> search_;
    core::CardQuery searched_; // the query of the search listed
    std::optional<core::FindInCardChoice> chosen_;
};

// Opens the dialog and waits for it: the hit opened with its query, nothing when closed.
std::optional<core::FindInCardChoice> runFindDialog(const core::FindInCardRequest& request,
                                                    QWidget* parent = nullptr);

} // namespace tree
