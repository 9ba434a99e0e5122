#pragma once

#include "app/dispatch.hpp"
#include "app/feature_dialogs.hpp"
#include "app/focus_returning_popups.hpp"
#include "app/qt_editor.hpp"
#include "core/events.hpp"
#include "rows/edit_dialog.hpp"
#include "sample_card.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"
#include "ui/clipboard.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_popups.hpp"
#include "ui/tree_model.hpp"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListView>
#include <QString>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

// Who answers the handlers' popups: the scripted ones, or the real Qt popups and feature dialogs
// on the window, for a test that fills them in as a person does.
enum class WindowPopups { Scripted, Real };

// The editor over a small temporary card: the real main window, its events dispatched to the
// handlers as the editor's loop does, a click in the tree or the list made as the views make it.
struct WindowHarness {
    TempCard card;
    core::EditorState state;
    ScriptedPopups popups; // what the handlers see unless the real popups are shown
    ui::QtClipboard clipboard;
    std::ostringstream console;

    WindowHarness() = default;
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;
    ~WindowHarness() {
        if (window_) {
            window_->hide();
        }
    }

    // Puts a copy of the sample card on the card.
    void copySampleCard() const {
        std::filesystem::copy(sampleCard(), card.root(), std::filesystem::copy_options::recursive);
    }

    // Opens the window over the card as the editor starts, shows it and waits until it is active.
    void start(WindowPopups shown = WindowPopups::Scripted) {
        window_ = app::openMainWindow(state, card.rootKey());
        core::Popups* answering = &popups;
        if (shown == WindowPopups::Real) {
            qt_popups_ = std::make_unique<ui::QtPopups>(window_.get());
            qt_popups_->setRowEditor(
                [this](std::string_view title, int cmd, const core::RowEditorPrefill& prefill) {
                    return rows::runEditDialog(title, cmd, prefill, window_.get());
                });
            qt_popups_->setFeatureDialogs([this](const core::Request& request) {
                return app::runFeatureDialog(request, window_.get());
            });
            // As the editor has them: without a window manager nobody else gives the keys back.
            real_popups_ = std::make_unique<app::FocusReturningPopups>(*qt_popups_, window_.get());
            answering = real_popups_.get();
        }
        context_ = std::make_unique<core::Context>(state, *answering, *window_, console, nullptr,
                                                   &clipboard);
        window_->setEventHandler(
            [this](const std::string& key) { app::dispatch(*context_, window_->eventFor(key)); });
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    ui::MainWindow& window() { return *window_; }
    template <class T> T* find(std::string_view name) {
        return window_->findChild<T*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    QTreeView* tree() { return find<QTreeView>(core::events::TREE); }
    QListView* list() { return find<QListView>(core::events::LIST); }
    QModelIndex node(const std::string& relative) {
        return qobject_cast<ui::TreeModel*>(tree()->model())->indexForKey(card.key(relative));
    }

    // Selects a node as a click does, which loads a command file's rows.
    void select(const std::string& relative) {
        tree()->selectionModel()->setCurrentIndex(node(relative),
                                                  QItemSelectionModel::ClearAndSelect);
    }
    void selectRow(int row) {
        list()->selectionModel()->setCurrentIndex(list()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect);
    }
    // Keys typed into the list. Once a dialog has closed, the window takes keys again when it is
    // active again.
    void keys(const char* sequence) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        list()->setFocus();
        QTest::keySequence(list(), QKeySequence(QString::fromLatin1(sequence)));
    }

private:
    std::unique_ptr<ui::MainWindow> window_;
    std::unique_ptr<ui::QtPopups> qt_popups_;
    std::unique_ptr<app::FocusReturningPopups> real_popups_;
    std::unique_ptr<core::Context> context_;
};
