#include "midi_test_support.hpp"
#include "ui/qt_popups.hpp"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The waits' quiet times: no test sits through one. A wait that is to show its dialog gets it
// almost at once; one that is not ends long before, when the test ends its work.
// The editor's quiet time is a second. "Under a second" below is work that ends inside the quiet
// time, which these tests make long; "long work" outlasts it, which they make short.
constexpr std::chrono::milliseconds SHORT_QUIET_TIME{10};
constexpr std::chrono::milliseconds LONG_QUIET_TIME = 10min;
// Work the test does not end ends by then, so that a failing test cannot hang.
constexpr Clock::duration WORK_LIMIT = 30s;
static_assert(WORK_LIMIT < LONG_QUIET_TIME);

// Stands for work on another thread: it reports `done` until the test ends it.
class Work {
public:
    explicit Work(double done = 0.25) : limit_(Clock::now() + WORK_LIMIT), done_(done) {}

    void end() { ended_ = true; }
    bool running() const { return !ended_ && Clock::now() < limit_; }
    std::optional<double> progress() const {
        return running() ? std::optional<double>(done_) : std::nullopt;
    }

private:
    Clock::time_point limit_;
    double done_;
    bool ended_ = false;
};

QProgressDialog* shownProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QStringLiteral("popupProgress")) {
            return qobject_cast<QProgressDialog*>(widget);
        }
    }
    return nullptr;
}

// A window with a button, as the editor's window is to the wait.
class WaitForTest : public testing::Test {
protected:
    void SetUp() override {
        button_ = new QPushButton(QStringLiteral("Send"), &window_);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override {
        window_.hide();
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible())
                << "left open: " << widget->windowTitle().toStdString();
        }
    }

    QWidget window_;
    QPushButton* button_ = nullptr;
    int clicks_ = 0;
};

TEST_F(WaitForTest, WorkAlreadyOverReturnsAtOnceWithoutRunningTheEventLoop) {
    bool queued_call_ran = false;
    QMetaObject::invokeMethod(
        &window_, [&] { queued_call_ran = true; }, Qt::QueuedConnection);
    int asked = 0;
    ui::QtPopups popups(&window_);
    EXPECT_TRUE(popups.waitFor("Sending 1 row to Synth", [&]() -> std::optional<double> {
        ++asked;
        return std::nullopt;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(queued_call_ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(queued_call_ran);
}

TEST_F(WaitForTest, WorkUnderASecondShowsNoDialogAndTakesNoInputButRunsQueuedCalls) {
    ui::QtPopups popups(&window_, LONG_QUIET_TIME);
    Work work;
    bool queued_call_ran_meanwhile = false;
    QMetaObject::invokeMethod(
        &window_, [&] { queued_call_ran_meanwhile = work.running(); }, Qt::QueuedConnection);
    // Runs from inside the wait, which the work lasts until the input has been given.
    bool input_given = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(button_, Qt::LeftButton);
        button_->setFocus();
        QTest::keyClick(button_, Qt::Key_Space);
        QTest::keyClick(button_, Qt::Key_Escape);
        input_given = true;
    });
    bool dialog_shown = false;
    EXPECT_TRUE(popups.waitFor("Sending 2 rows to Synth", [&] {
        dialog_shown = dialog_shown || shownProgressDialog() != nullptr;
        if (input_given && queued_call_ran_meanwhile) {
            work.end();
        }
        return work.progress();
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog_shown);
    EXPECT_TRUE(input_given);
    EXPECT_TRUE(queued_call_ran_meanwhile);
    EXPECT_EQ(clicks_, 0);
    // Input reaches the window again once the wait is over.
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
}

struct CancelCase {
    std::string name;
    std::function<void(QProgressDialog& dialog)> cancel;
};

const CancelCase CANCEL_CASES[] = {
    {"cancel_button",
     [](QProgressDialog& dialog) {
         auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("popupCancel"));
         ASSERT_NE(cancel, nullptr);
         QTest::mouseClick(cancel, Qt::LeftButton);
     }},
    {"escape", [](QProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
};

class WaitForCancel : public WaitForTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(WaitForCancel, LongWorkShowsTheProgressDialogWhoseCancelReturnsFalse) {
    ui::QtPopups popups(&window_, SHORT_QUIET_TIME);
    const Work work(0.25);
    bool dialog_seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = shownProgressDialog();
        if (dialog == nullptr) {
            return;
        }
        watch.stop();
        dialog_seen = true;
        auto* label = dialog->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Sending 3 rows to Synth"));
        EXPECT_EQ(dialog->value() * 4, dialog->maximum());
        GetParam().cancel(*dialog);
    });
    watch.start(20);
    EXPECT_FALSE(popups.waitFor("Sending 3 rows to Synth", [&] { return work.progress(); }));
    EXPECT_TRUE(dialog_seen);
    EXPECT_TRUE(work.running());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownProgressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, WaitForCancel, testing::ValuesIn(CANCEL_CASES),
                         caseName<CancelCase>);

TEST_F(WaitForTest, LongWorkThatEndsClosesTheDialogAndReturnsTrue) {
    ui::QtPopups popups(&window_, SHORT_QUIET_TIME);
    Work work;
    bool dialog_seen = false;
    EXPECT_TRUE(popups.waitFor("Sending 4 rows to Synth", [&] {
        if (shownProgressDialog() != nullptr) {
            dialog_seen = true;
            work.end();
        }
        return work.progress();
    }));
    EXPECT_TRUE(dialog_seen);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownProgressDialog(), nullptr);
}

} // namespace
