#include "rows/row_commands.hpp"

namespace rows {

void newRow(app::Context&, const app::Event&) {}
void moveRow(app::Context&, const app::Event&) {}
void copyRow(app::Context&, const app::Event&) {}
void deleteRow(app::Context&, const app::Event&) {}
void editRow(app::Context&, const app::Event&) {}

} // namespace rows
