#!/usr/bin/env bash
# The layer check on tiny project trees: it passes a tree whose includes all point down and
# names each include that points up, brings Qt below ui/ or file input and output into midi/.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

make_tree() {
    rm -rf "$work/p"
    mkdir -p "$work/p"/{midi,core,ui,tree,rows,app,tests}
    echo '#include <vector>' > "$work/p/midi/rows.hpp"
    echo '#include "midi/rows.hpp"' > "$work/p/core/state.hpp"
    printf '#include "core/state.hpp"\n#include <QWidget>\n' > "$work/p/ui/window.hpp"
    printf '#include "ui/window.hpp"\n#include "core/state.hpp"\n' > "$work/p/tree/commands.cpp"
    echo '#include "midi/rows.hpp"' > "$work/p/rows/commands.cpp"
    printf '#include "tree/commands.hpp"\n#include "rows/commands.hpp"\n' > "$work/p/app/main.cpp"
    echo '#include "app/main.hpp"' > "$work/p/tests/app_test.cpp"
}

make_tree
"$check" "$work/p" > "$work/out" || fail "a clean tree was refused: $(cat "$work/out")"

expect_refused() { # file, include line, text the report must hold
    make_tree
    echo "$2" >> "$work/p/$1"
    if "$check" "$work/p" > "$work/out"; then
        fail "$1 with '$2' passed"
    fi
    grep -qF "$3" "$work/out" || fail "$1 with '$2': report lacks '$3': $(cat "$work/out")"
}

expect_refused tree/commands.cpp '#include "app/dispatch.hpp"' "tree/commands.cpp:3: tree/ must not include app/dispatch.hpp"
expect_refused tree/commands.cpp '#include "rows/row_commands.hpp"' "tree/ must not include rows/row_commands.hpp"
expect_refused rows/commands.cpp '  #  include "tree/file_ops.hpp"' "rows/ must not include tree/file_ops.hpp"
expect_refused ui/window.hpp '#include "tree/tree_data.hpp"' "ui/ must not include tree/tree_data.hpp"
expect_refused core/state.hpp '#include "ui/views.hpp"' "core/ must not include ui/views.hpp"
expect_refused core/state.hpp '#include <QString>' "core/ must not include the Qt header QString"
expect_refused midi/rows.hpp '#include "core/state.hpp"' "midi/ must not include core/state.hpp"
expect_refused midi/rows.hpp '#include <fstream>' "midi/rows.hpp:2: midi/ must not include fstream"
expect_refused midi/reader.cpp '#include <cstdio>' "midi/ must not include cstdio"
echo "layer check: all cases as expected"
