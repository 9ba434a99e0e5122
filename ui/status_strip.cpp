#include "ui/status_strip.hpp"

#include "ui/path_text.hpp"

#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace ui {

namespace {

// A one-line label that asks for no width of its own, so that no text it shows can widen the
// window: a text longer than its room is shortened with "…". The whole text stays its name.
class ShorteningLabel : public QLabel {
public:
    explicit ShorteningLabel(Qt::TextElideMode shortening) : shortening_(shortening) {
        setTextFormat(Qt::PlainText);
    }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), shortening_, room.width());
        const auto aligned =
            static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()).toInt());
        style()->drawItemText(&painter, room, aligned, palette(), isEnabled(), shown,
                              foregroundRole());
    }

private:
    Qt::TextElideMode shortening_;
};

// The tooltip as rich text, so that no line is ever read as markup, one line per line.
QString tooltipText(const QStringList& lines) {
    return QStringLiteral("<p style='white-space:pre'>") +
           lines.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

StatusStrip::StatusStrip(QWidget* parent)
    : QStatusBar(parent), console_line_(new ShorteningLabel(Qt::ElideRight)),
      rows_selected_(new QLabel), unsaved_changes_(new ShorteningLabel(Qt::ElideMiddle)) {
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    console_line_->setObjectName(QStringLiteral("consoleLine"));
    // Only the room the unsaved note leaves: a long line never pushes it aside.
    console_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    unsaved_changes_->setObjectName(QStringLiteral("unsavedChanges"));
    unsaved_changes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows_selected_->setObjectName(QStringLiteral("rowsSelected"));
    rows_selected_->setTextFormat(Qt::PlainText);
    rows_selected_->hide();
    addWidget(console_line_, 1);
    addPermanentWidget(rows_selected_);
    addPermanentWidget(unsaved_changes_);
    setAccessibleName(QStringLiteral("Console messages"));

    latest_lines_shown_.setSingleShot(true);
    latest_lines_shown_.setInterval(0);
    connect(&latest_lines_shown_, &QTimer::timeout, this, &StatusStrip::showLatestLines);
}

void StatusStrip::showConsoleLine(std::string_view line) {
    lines_.append(qtPathText(line));
    if (lines_.size() > KEPT_LINES) {
        lines_.removeFirst();
    }
    if (!latest_lines_shown_.isActive()) {
        latest_lines_shown_.start();
    }
}

void StatusStrip::showLatestLines() {
    setToolTip(lines_.join(QLatin1Char('\n')));
    if (capturing_) {
        return; // shown once the capture's status gives the place back
    }
    if (console_line_->text() != lines_.constLast()) {
        console_line_->setText(lines_.constLast()); // which announces the new name
        return;
    }
    // The same line again is news too: "Cannot edit SYX files" for a second file.
    QAccessibleEvent changed(console_line_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// A label announces each new text unless it has an accessible name of its own: the name is
// set to the first status, before the text, and taken away once the console line is back.
void StatusStrip::showCaptureStatus(std::string_view text) {
    if (!text.empty()) {
        const QString status = qtPathText(text);
        if (!capturing_) {
            capturing_ = true;
            console_line_->setAccessibleName(status);
        }
        console_line_->setText(status);
        return;
    }
    if (!capturing_) {
        return;
    }
    capturing_ = false;
    latest_lines_shown_.stop();
    setToolTip(lines_.join(QLatin1Char('\n')));
    console_line_->setText(lines_.isEmpty() ? QString() : lines_.constLast());
    console_line_->setAccessibleName(QString());
}

void StatusStrip::showUnsavedChanges(std::string_view text) {
    unsaved_changes_->setText(qtPathText(text));
}

void StatusStrip::showRowsSelected(std::size_t count) {
    if (count < 2) {
        rows_selected_->hide();
        rows_selected_->clear();
        return;
    }
    rows_selected_->setText(QStringLiteral("%1 rows selected").arg(static_cast<qulonglong>(count)));
    rows_selected_->show();
}

bool StatusStrip::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || lines_.isEmpty()) {
        return QStatusBar::event(event);
    }
    // A tooltip taller than the screen loses its end, where the newest lines are: the oldest
    // give way instead.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QScreen* screen = this->screen();
    const int line_height = QFontMetrics(QToolTip::font()).lineSpacing();
    const qsizetype fitting = std::clamp<qsizetype>(
        screen->availableGeometry().height() / line_height - 2, 1, lines_.size());
    QToolTip::showText(help->globalPos(), tooltipText(lines_.mid(lines_.size() - fitting)), this);
    return true;
}

} // namespace ui
