#pragma once

#include "core/popups.hpp"
#include "midi/rows.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace bench {

// Answers every popup at once, as a person who agrees to everything, or, not agreeing, as one
// who cancels everything; keeps the first message shown.
class BenchPopups : public core::Popups {
public:
    bool agreeing = true;
    std::optional<std::string> first_message;
    std::string move_target = "1"; // what a prompt is answered, agreeing
    // The transform dialog's answer, agreeing; without one, each row to another channel than
    // the last transform put it on, with a velocity.
    std::optional<core::TransformChoice> given_transform;
    // A wait polls its work this far apart; a wait for a MIDI port's thread leaves it the core.
    std::chrono::milliseconds wait_poll_pause{0};

    void message(std::string_view text, core::PopupLook) override {
        if (!first_message) {
            first_message = text;
        }
    }
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return agreeing ? std::optional(move_target) : std::nullopt;
    }
    std::optional<std::string> chooseFolder(std::string_view, std::string_view,
                                            core::PopupLook) override {
        return std::nullopt;
    }
    std::string yesNo(std::string_view) override { return agreeing ? "Yes" : ""; }
    std::optional<midi::CommandRow> editRow(std::string_view, int cmd,
                                            const core::RowEditorPrefill&) override {
        if (!agreeing) {
            return std::nullopt;
        }
        return midi::makeCommandRow("CC7: Volume: 100 CH:0", cmd, 7, 100, 0);
    }
    std::optional<std::string> chooseFileToOpen(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFileToSave(std::string_view, std::string_view proposed,
                                                std::string_view) override {
        return agreeing ? std::optional<std::string>(proposed) : std::nullopt;
    }
    std::optional<core::Answer> ask(const core::Request& request) override {
        if (!agreeing) {
            return std::nullopt;
        }
        return std::visit([this](const auto& feature) { return answerFeature(feature); }, request);
    }
    bool waitFor(std::string_view,
                 const std::function<std::optional<double>()>& progress) override {
        while (progress()) {
            if (wait_poll_pause.count() > 0) {
                std::this_thread::sleep_for(wait_poll_pause);
            }
        }
        return true;
    }
    bool waitUntilDone(std::string_view,
                       const std::function<std::optional<std::string>()>&) override {
        return false;
    }

private:
    static std::optional<core::Answer> answerFeature(const core::PortsRequest&) {
        return std::nullopt;
    }
    static std::optional<core::Answer> answerFeature(const core::FindInCardRequest&) {
        return std::nullopt;
    }
    static std::optional<core::Answer> answerFeature(const core::TransformFilesRequest&) {
        return std::nullopt;
    }
    std::optional<core::Answer> answerFeature(const core::TransformRequest& request) {
        if (given_transform) {
            return *given_transform;
        }
        core::TransformChoice choice = request.proposed;
        transform_channel_ = transform_channel_ == 2 ? 3 : 2;
        choice.transform.channel = midi::ChannelMove{std::nullopt, transform_channel_};
        choice.transform.velocity = midi::SetVelocity{transform_channel_ == 2 ? 90 : 100};
        return choice;
    }

    int transform_channel_ = 3;
};

} // namespace bench
