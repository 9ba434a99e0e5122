/*
 * Chooses the dialog to run from the type of the request. std::visit picks the matching lambda,
 * which runs its dialog and passes the result through answered, so that four different result
 * types come back as one.
 */
#include "app/feature_dialogs.hpp"

#include "ports/ports_dialog.hpp"
#include "rows/transform_dialog.hpp"
#include "tree/find_dialog.hpp"

#include <utility>
#include <variant>

namespace app {
namespace {

// Merges the lambdas' call operators into one overload set. None of them is generic, so a request
// type without its own lambda fails to compile.
template <class... Dialogs> struct RunEach : Dialogs... { using Dialogs::operator()...; };

// A dialog's own answer as one of the answers to any request.
template <class Chosen> std::optional<core::Answer> answered(std::optional<Chosen> chosen) {
    // A cancelled dialog stays an empty optional, distinct from any answer.
    if (!chosen) {
        return std::nullopt;
    }
    return core::Answer(std::move(*chosen));
}

} // namespace

std::optional<core::Answer> runFeatureDialog(const core::Request& request, QWidget* parent) {
    const RunEach run{
        [parent](const core::PortsRequest& ports_request) {
            return answered(ports::runPortsDialog(ports_request.outputs, ports_request.inputs,
                                                  ports_request.current, parent));
        },
        [parent](const core::TransformRequest& transform_request) {
            return answered(rows::runTransformDialog(transform_request, parent));
        },
        [parent](const core::FindInCardRequest& find_request) {
            return answered(tree::runFindDialog(find_request, parent));
        },
        [parent](const core::TransformFilesRequest& files_request) {
            return answered(rows::runTransformFilesDialog(files_request, parent));
        },
    };
    return std::visit(run, request);
}

} // namespace app
