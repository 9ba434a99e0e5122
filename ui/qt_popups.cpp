#include "ui/qt_popups.hpp"

#include "ui/path_text.hpp"

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace ui {

namespace {

QString popupText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The answers a popup's buttons give, besides QDialog::Rejected for a popup closed unanswered.
constexpr int ANSWER_OK = QDialog::Accepted;
constexpr int ANSWER_NO = QDialog::Accepted + 1;

// A popup with its text on top and a row of buttons at the bottom; what goes between is the
// caller's. The text is shown as it is: a file name with "<" in it is no markup.
class Popup {
public:
    Popup(QWidget* parent, std::string_view text, core::PopupLook look, std::string_view background)
        : dialog_(parent), layout_(new QVBoxLayout(&dialog_)), buttons_(new QHBoxLayout) {
        dialog_.setModal(true);
        // Desktop scripts find windows by title, also those that show none.
        dialog_.setWindowTitle(popupText(text));
        if (look == core::PopupLook::Handler) {
            dialog_.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
            QPalette palette = dialog_.palette();
            palette.setColor(QPalette::Window,
                             QColor(QLatin1String(background.data(),
                                                  static_cast<qsizetype>(background.size()))));
            palette.setColor(QPalette::WindowText, Qt::white);
            dialog_.setPalette(palette);
            dialog_.setAutoFillBackground(true);
        }
        auto* label = new QLabel(popupText(text));
        label->setObjectName(QStringLiteral("popupText"));
        label->setTextFormat(Qt::PlainText);
        layout_->addWidget(label);
        buttons_->addStretch();
        layout_->addLayout(buttons_, 0);
    }

    void add(QWidget* widget) { layout_->insertWidget(layout_->count() - 1, widget); }

    QPushButton* addButton(const QString& caption, const QString& name, int answer) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, &dialog_,
                         [this, answer] { dialog_.done(answer); });
        buttons_->addWidget(button);
        return button;
    }

    QDialog& dialog() { return dialog_; }
    int exec() { return dialog_.exec(); }

private:
    QDialog dialog_;
    QVBoxLayout* layout_;
    QHBoxLayout* buttons_;
};

// Keeps every window of the program from what a person does with the mouse, the keyboard or
// a drop while it lives; painting and queued calls go on. Such input is dropped, not held back:
// an event loop that excludes user input delivers it, clicks and keys alike, once it ends.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        case QEvent::ShortcutOverride:
            // Taken as the focused widget's own key, so that no shortcut fires; the key is then
            // dropped as it arrives.
            event->accept();
            return true;
        case QEvent::Close:
            // Only the window's close button: the program may still close its own windows.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

constexpr int POLL_MS = 20;
constexpr int PROGRESS_STEPS = 1000;

int progressValue(double done) {
    return static_cast<int>(std::clamp(done, 0.0, 1.0) * PROGRESS_STEPS);
}

// Asks how far the work is, a few dozen times a second, while the event loop runs: `reported`
// with each answer until one says the work is over.
void pollWork(QTimer& poll, QEventLoop& loop,
              const std::function<std::optional<double>()>& progress,
              const std::function<void(double)>& reported) {
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &progress, reported] {
        if (const std::optional<double> done = progress()) {
            reported(*done);
        } else {
            loop.exit(0);
        }
    });
    poll.start(POLL_MS);
}

// The first moment of a wait, its quiet time: the window painted but taking no input, which the
// work may not see change under it. True while the work is still running after it; `done` is the
// last report.
bool overQuietly(const std::function<std::optional<double>()>& progress,
                 std::chrono::milliseconds quiet_time, double& done) {
    constexpr int STILL_RUNNING = 1;
    const InputBlocker blocker;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    pollWork(poll, loop, progress, [&](double reported) {
        done = reported;
        if (elapsed.elapsed() >= quiet_time.count()) {
            loop.exit(STILL_RUNNING);
        }
    });
    return loop.exec() == STILL_RUNNING;
}

// The rest of a wait: text with a progress bar and Cancel, modal to the window. False when the
// person cancelled.
bool overUnderProgressDialog(QWidget* parent, const QString& text,
                             const std::function<std::optional<double>()>& progress, double done) {
    QProgressDialog dialog(text, QStringLiteral("Cancel"), 0, PROGRESS_STEPS, parent);
    dialog.setObjectName(QStringLiteral("popupProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    if (auto* cancel = dialog.findChild<QPushButton*>()) {
        cancel->setObjectName(QStringLiteral("popupCancel"));
    }
    bool cancelled = false;
    QEventLoop loop;
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.exit(0);
    });
    QTimer poll;
    pollWork(poll, loop, progress,
             [&dialog](double reported) { dialog.setValue(progressValue(reported)); });
    dialog.setValue(progressValue(done));
    dialog.show();
    loop.exec();
    return !cancelled;
}

} // namespace

QtPopups::QtPopups(QWidget* parent, std::chrono::milliseconds quiet_time)
    : parent_(parent), quiet_time_(quiet_time) {}

void QtPopups::message(std::string_view text, core::PopupLook look) {
    if (look == core::PopupLook::Startup) {
        QMessageBox box(parent_.data());
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(popupText(text));
        box.setTextFormat(Qt::PlainText);
        box.setText(popupText(text));
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label->setObjectName(QStringLiteral("popupText"));
        }
        box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("popupOk"));
        box.exec();
        return;
    }
    Popup popup(parent_.data(), text, look, core::ERROR_POPUP_BACKGROUND);
    popup.addButton(QStringLiteral("OK"), QStringLiteral("popupOk"), ANSWER_OK)->setDefault(true);
    popup.exec();
}

std::optional<std::string> QtPopups::prompt(std::string_view text, std::string_view proposed) {
    Popup popup(parent_.data(), text, core::PopupLook::Handler, core::POPUP_BACKGROUND);
    auto* input = new QLineEdit(qtPathText(proposed));
    input->setObjectName(QStringLiteral("popupInput"));
    input->setAccessibleName(popupText(text));
    input->selectAll(); // typing replaces what is proposed
    popup.add(input);
    popup.addButton(QStringLiteral("OK"), QStringLiteral("popupOk"), ANSWER_OK)->setDefault(true);
    popup.addButton(QStringLiteral("Cancel"), QStringLiteral("popupCancel"), QDialog::Rejected);
    input->setFocus();
    if (popup.exec() != ANSWER_OK) {
        return std::nullopt;
    }
    // What is entered names folders and files, so it becomes path text.
    return nativePathText(input->text());
}

std::optional<std::string> QtPopups::chooseFolder(std::string_view text, std::string_view start,
                                                  core::PopupLook look) {
    Popup popup(parent_.data(), text, look, core::POPUP_BACKGROUND);
    // Qt's own chooser, not the desktop's, and inside the popup: only so does it show the text.
    auto* folders = new QFileDialog(&popup.dialog());
    folders->setWindowFlags(Qt::Widget); // a dialog's own constructor makes it a window
    folders->setObjectName(QStringLiteral("popupFolders"));
    folders->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    folders->setFileMode(QFileDialog::Directory);
    folders->setSizeGripEnabled(false);
    if (!start.empty()) {
        folders->setDirectory(qtPathText(start));
    }
    if (!chooser_shortcuts_.empty()) {
        QList<QUrl> places = folders->sidebarUrls();
        for (const std::string& folder : chooser_shortcuts_) {
            places.prepend(QUrl::fromLocalFile(qtPathText(folder)));
        }
        folders->setSidebarUrls(places);
    }
    // Windows' screen readers take a list's name from the list itself (Linux's read its text),
    // and the chooser's two lists are no label's buddies: each named as its label reads.
    for (const auto& [label_name, field_name] :
         {std::pair("lookInLabel", "lookInCombo"), std::pair("fileTypeLabel", "fileTypeCombo")}) {
        auto* label = folders->findChild<QLabel*>(QLatin1String(label_name));
        auto* field = folders->findChild<QWidget*>(QLatin1String(field_name));
        if (label != nullptr && field != nullptr && field->accessibleName().isEmpty()) {
            field->setAccessibleName(label->text().remove(QLatin1Char('&')));
        }
    }
    if (auto* box = folders->findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            const bool cancel = box->buttonRole(button) == QDialogButtonBox::RejectRole;
            button->setObjectName(cancel ? QStringLiteral("popupCancel")
                                         : QStringLiteral("popupOk"));
        }
    }
    QObject::connect(folders, &QDialog::finished, &popup.dialog(), &QDialog::done);
    popup.add(folders);
    if (popup.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = folders->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return nativePathText(chosen.front());
}

std::string QtPopups::yesNo(std::string_view text) {
    Popup popup(parent_.data(), text, core::PopupLook::Handler, core::POPUP_BACKGROUND);
    popup.addButton(QStringLiteral("Yes"), QStringLiteral("popupYes"), ANSWER_OK)->setDefault(true);
    popup.addButton(QStringLiteral("No"), QStringLiteral("popupNo"), ANSWER_NO);
    switch (popup.exec()) {
    case ANSWER_OK:
        return "Yes";
    case ANSWER_NO:
        return "No";
    default:
        return "";
    }
}

std::optional<midi::CommandRow> QtPopups::editRow(std::string_view title, int cmd,
                                                  const core::RowEditorPrefill& prefill) {
    if (!row_editor_) {
        return std::nullopt;
    }
    return row_editor_(title, cmd, prefill);
}

void QtPopups::setChooserShortcuts(std::vector<std::string> folders) {
    chooser_shortcuts_ = std::move(folders);
}

void QtPopups::setRowEditor(RowEditor editor) {
    row_editor_ = std::move(editor);
}

namespace {

// Qt's own dialog, not the desktop's: the same on every desktop, and scripts can answer it.
std::optional<std::string> runFileDialog(QWidget* parent, std::string_view text,
                                         std::string_view filter, QFileDialog::AcceptMode mode,
                                         std::string_view proposed) {
    QFileDialog dialog(parent, popupText(text));
    dialog.setObjectName(QStringLiteral("popupFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(popupText(filter));
    if (!proposed.empty()) {
        // The dialog shows the proposed file's folder, with its name ready to be changed.
        const QFileInfo file(qtPathText(proposed));
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return nativePathText(dialog.selectedFiles().front());
}

} // namespace

std::optional<std::string> QtPopups::chooseFileToOpen(std::string_view text,
                                                      std::string_view filter) {
    return runFileDialog(parent_.data(), text, filter, QFileDialog::AcceptOpen, {});
}

std::optional<std::string> QtPopups::chooseFileToSave(std::string_view text,
                                                      std::string_view proposed,
                                                      std::string_view filter) {
    return runFileDialog(parent_.data(), text, filter, QFileDialog::AcceptSave, proposed);
}

std::optional<core::Answer> QtPopups::ask(const core::Request& request) {
    if (!feature_dialogs_) {
        return std::nullopt;
    }
    return feature_dialogs_(request);
}

void QtPopups::setFeatureDialogs(FeatureDialogs dialogs) {
    feature_dialogs_ = std::move(dialogs);
}

bool QtPopups::waitFor(std::string_view text,
                       const std::function<std::optional<double>()>& progress) {
    std::optional<double> done = progress();
    // Work over already returns before any event loop runs: nothing else happens meanwhile.
    if (!done || !overQuietly(progress, quiet_time_, *done)) {
        return true;
    }
    return overUnderProgressDialog(parent_.data(), popupText(text), progress, *done);
}

bool QtPopups::waitUntilDone(std::string_view text,
                             const std::function<std::optional<std::string>()>& status) {
    std::optional<std::string> line = status();
    if (!line) {
        return false;
    }
    Popup popup(parent_.data(), text, core::PopupLook::Handler, core::POPUP_BACKGROUND);
    auto* status_label = new QLabel(popupText(*line));
    status_label->setObjectName(QStringLiteral("popupStatus"));
    status_label->setTextFormat(Qt::PlainText);
    // Set apart from the text above it, which stays as it is, and from the buttons.
    status_label->setContentsMargins(0, 6, 0, 6);
    // Room for counts that grow while the dialog is open, so that it keeps its size.
    status_label->setMinimumWidth(
        status_label->fontMetrics().horizontalAdvance(popupText(*line)) +
        status_label->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    popup.add(status_label);
    popup.addButton(QStringLiteral("Done"), QStringLiteral("popupOk"), ANSWER_OK)->setDefault(true);
    popup.addButton(QStringLiteral("Cancel"), QStringLiteral("popupCancel"), QDialog::Rejected);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &popup.dialog(), [&] {
        if (const std::optional<std::string> next = status()) {
            status_label->setText(popupText(*next));
        } else {
            poll.stop();
            popup.dialog().done(QDialog::Rejected);
        }
    });
    poll.start(POLL_MS);
    return popup.exec() == ANSWER_OK;
}

} // namespace ui
