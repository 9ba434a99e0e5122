#!/usr/bin/env bash
# Makes a fresh copy of the sample card as "A:/syx" in a scratch working folder, so the editor
# finds it at start-up and nothing of the user's is at risk. Prints the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=${DEMO_DIR:-$(pwd)/build/demo}
rm -rf "$demo"
mkdir -p "$demo/A:"
cp -r examples/card/syx "$demo/A:/syx"
echo "$demo"
