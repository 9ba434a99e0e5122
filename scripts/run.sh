#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on a fresh copy of the sample card.
# Without a display it runs the editor under a virtual one and saves screenshots instead.
# Only what the editor needs is installed and built: a new build/ is configured without the
# tests (scripts/test.sh turns them on), and an existing one keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh editor
if [[ -f build/CMakeCache.txt ]]; then
    BUILD_TARGET=sorvane-editor scripts/build.sh
else
    # Configured as the test command configures it (scripts/packager_flags.sh), so that turning the
    # tests on later rebuilds nothing that is already built.
    source scripts/packager_flags.sh
    BUILD_TARGET=sorvane-editor scripts/build.sh -DEDITOR_BUILD_TESTS=OFF "${build_flags[@]}"
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display found: running the editor under xvfb-run on the sample card and saving screenshots."
    scripts/deps.sh screenshots
    scripts/screenshots.sh
    exit 0
fi
editor=$(pwd)/build/app/sorvane-editor
cd "$(scripts/demo-card.sh)"
exec "$editor"
