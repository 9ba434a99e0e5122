/*
 * Holds the Qt clipboard and the tests' in-memory one to the same typed tests, so that tests using
 * the second can rely on it answering like the first. Each kind pairs a clipboard with ways to
 * imitate another program's copy; the tests put rows and text, let such a copy replace them and
 * compare what rows() and text() return. The last test reads through a second Qt clipboard.
 */
#include "handler_harness.hpp"
#include "ui/clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The system clipboard through Qt, and another program copying onto it.
struct SystemClipboard {
    ui::QtClipboard clipboard;

    void otherProgramCopiesText(const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    void otherProgramCopiesAnImage() {
        // No delete is needed: QClipboard::setMimeData takes ownership of the object.
        auto* data = new QMimeData;
        data->setImageData(QImage(2, 2, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

// The tests' clipboard, which must do what the system's does.
struct TestsClipboard {
    MemoryClipboard clipboard;

    void otherProgramCopiesText(const std::string& text) { clipboard.putText(text); }
    // An image leaves neither rows nor text to read, so clearing is enough to imitate it.
    void otherProgramCopiesAnImage() { clipboard.clear(); }
};

template <class Kind> class ClipboardContract : public testing::Test {
protected:
    Kind kind;
};

using ClipboardKinds = testing::Types<SystemClipboard, TestsClipboard>;
TYPED_TEST_SUITE(ClipboardContract, ClipboardKinds);

// 0x90 on its own is not valid UTF-8, so rows carried as text would not come back equal.
const std::vector<std::uint8_t> ROWS{'s', 'r', 'q', ' ',  'r',  'o', 'w',
                                     's', 1,   3,   0x90, 0x3C, 0x64};
const std::string TEXT = "NoteOn:60 C3 100 CH:0\t90 3C 64\n";

TYPED_TEST(ClipboardContract, GivesBackWhatWasPut) {
    this->kind.clipboard.put(ROWS, TEXT);
    EXPECT_EQ(this->kind.clipboard.rows(), ROWS);
    EXPECT_EQ(this->kind.clipboard.text(), TEXT);
}

TYPED_TEST(ClipboardContract, AnotherProgramsCopyIsItsTextAlone) {
    this->kind.clipboard.put(ROWS, TEXT);
    const std::string text = "B0 07 64\t# Lautst\xC3\xA4rke\r\n";
    this->kind.otherProgramCopiesText(text);
    EXPECT_EQ(this->kind.clipboard.rows(), std::nullopt);
    EXPECT_EQ(this->kind.clipboard.text(), text);
}

TYPED_TEST(ClipboardContract, AnotherProgramsImageHoldsNeitherRowsNorText) {
    this->kind.clipboard.put(ROWS, TEXT);
    this->kind.otherProgramCopiesAnImage();
    EXPECT_EQ(this->kind.clipboard.rows(), std::nullopt);
    EXPECT_EQ(this->kind.clipboard.text(), std::nullopt);
}

// Another editor running beside this one reads the rows off the same system clipboard.
TEST(SystemClipboardTest, AnotherEditorGetsTheRows) {
    ui::QtClipboard one;
    // Nothing is put into this one, so its rows can only come from the system clipboard.
    const ui::QtClipboard other;
    one.put(ROWS, TEXT);
    EXPECT_EQ(other.rows(), ROWS);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-sorvane-rows")));
    EXPECT_EQ(data->text(), QString::fromStdString(TEXT));
}

} // namespace
