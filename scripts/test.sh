#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest; then each fuzz
# target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

scripts/fuzz.sh "${FUZZ_SECONDS:-7}"
