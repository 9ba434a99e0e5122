#!/usr/bin/env bash
# Fails when a C++ file in the project is not formatted by .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${1:-clang-format-14}
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' '*.h')
if ((${#files[@]} == 0)); then
    exit 0
fi
"$clang_format" --dry-run --Werror "${files[@]}"
