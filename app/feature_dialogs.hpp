#pragma once

#include "core/popups.hpp"

#include <QWidget>
#include <optional>

namespace app {

// Runs modally the dialog of the feature the request is for, centred on parent: its answer, or
// nothing when cancelled.
std::optional<core::Answer> runFeatureDialog(const core::Request& request, QWidget* parent);

} // namespace app
