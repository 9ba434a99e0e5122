#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on a fresh copy of the sample card.
# Without a display it runs the editor under a virtual one and saves a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display found: running the editor under xvfb-run on the sample card and saving a screenshot."
    scripts/screenshots.sh
    exit 0
fi
editor=$(pwd)/build/app/sorvane-editor
cd "$(scripts/demo-card.sh)"
exec "$editor"
