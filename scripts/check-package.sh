#!/usr/bin/env bash
# Makes the Debian package as a packager would, with Debian's hardening flags, and fails when
# lintian reports an error or a warning on it. Given a build folder that is already built that
# way (scripts/test.sh gives build/, whose binary the tests ran on), it packs that one; otherwise
# it builds the editor in Release in build-package/, without the tests. Skipped, with a
# message, where lintian is not installed.
#   scripts/check-package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-package}

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: the package is not checked (scripts/deps.sh test installs it)"
    exit 0
fi

# The copyright file quotes the license in full; it must say what LICENSE says.
if ! diff <(sed -n '/^License: Expat$/,$p' packaging/copyright | tail -n +2 | sed 's/^ //; s/^\.$//') \
    <(tail -n +5 LICENSE); then
    echo "packaging/copyright: the license text differs from LICENSE" >&2
    exit 1
fi

if (($# == 0)); then
    source scripts/packager_flags.sh
    BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
        "${packager_flags[@]}"
fi

rm -f "$build_dir"/sorvane-editor_*.deb
# cpack strips the binary: the package ships no debugging symbols.
(cd "$build_dir" && cpack)
package=$(echo "$build_dir"/sorvane-editor_*.deb)
echo "lintian $package:"
lintian --display-info --fail-on error,warning "$package"
echo "lintian: no error and no warning"
