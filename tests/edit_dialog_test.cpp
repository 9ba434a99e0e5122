#include "midi_test_support.hpp"
#include "rows/edit_dialog.hpp"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

template <typename Widget> Widget* child(QWidget& dialog, const char* key) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(key));
    EXPECT_NE(widget, nullptr) << key;
    return widget;
}

TEST(EditDialogTest, OpensWithTheRowsValuesAndItsSixRows) {
    rows::EditDialog dialog("CC7: Volume: 100 CH:0", 192, {5, std::nullopt, 3});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(dialog.size(), QSize(400, 250));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(child<QLabel>(dialog, "heading")->text(), QStringLiteral("CC7: Volume: 100 CH:0"));
    EXPECT_EQ(child<QComboBox>(dialog, "command")->currentText(), QStringLiteral("Program Change"));
    EXPECT_EQ(child<QLineEdit>(dialog, "data1")->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(dialog, "data2")->text(), QString());
    EXPECT_EQ(child<QComboBox>(dialog, "channel")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(dialog, "-errormsg-")->text(), QStringLiteral(" "));
    EXPECT_FALSE(child<QComboBox>(dialog, "command")->isEditable());
    EXPECT_FALSE(child<QComboBox>(dialog, "channel")->isEditable());
}

TEST(EditDialogTest, SaveOutOfRangeStaysOpenThenSavesTheRow) {
    std::optional<midi::CommandRow> row;
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* data1 = child<QLineEdit>(*dialog, "data1");
        data1->setText(QStringLiteral("128"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Save"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(child<QLabel>(*dialog, "-errormsg-")->text(),
                  QStringLiteral("must be between 0 and 127"));
        data1->setText(QStringLiteral("127"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Save"), Qt::LeftButton);
    });
    row = rows::runEditDialog("new", 144, {0, 0, 1});
    ASSERT_TRUE(row);
    EXPECT_EQ(describe(midi::Row{*row}), "NoteON: 127 V:0 CH:1 [144 127 0 0]");
}

TEST(EditDialogTest, CloseReturnsNoRow) {
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        child<QLineEdit>(*dialog, "data1")->setText(QStringLiteral("60"));
        QTest::mouseClick(child<QPushButton>(*dialog, "Close"), Qt::LeftButton);
    });
    EXPECT_EQ(rows::runEditDialog("new", 176, {0, 0, 1}), std::nullopt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(EditDialogTest, EnterSavesAndEscapeCloses) {
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(child<QLineEdit>(*dialog, "data1"), Qt::Key_Return);
    });
    EXPECT_TRUE(rows::runEditDialog("new", 176, {0, 0, 1}));
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(child<QLineEdit>(*dialog, "data2"), Qt::Key_Escape);
    });
    EXPECT_EQ(rows::runEditDialog("new", 176, {0, 0, 1}), std::nullopt);
}

} // namespace
