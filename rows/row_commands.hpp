#pragma once

#include "app/state.hpp"

namespace rows {

// The handlers of the "Row" buttons: they change the row list in memory only.
void newRow(app::Context& context, const app::Event& event);
void moveRow(app::Context& context, const app::Event& event);
void copyRow(app::Context& context, const app::Event& event);
void deleteRow(app::Context& context, const app::Event& event);
void editRow(app::Context& context, const app::Event& event);

} // namespace rows
