#!/usr/bin/env bash
# Builds the Debian package as a packager would, from a Release build with Debian's hardening
# flags (in build-package/, without the tests), and fails when lintian reports an error or a
# warning on it. Skipped, with a message, where lintian is not installed.
#   scripts/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-package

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

# No -g: the package ships no debugging symbols.
flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build "$build_dir" --parallel "$(nproc)"

rm -f "$build_dir"/sorvane-editor_*.deb
(cd "$build_dir" && cpack)
package=$(echo "$build_dir"/sorvane-editor_*.deb)
echo "lintian $package:"
lintian --display-info --fail-on error,warning "$package"
echo "lintian: no error and no warning"
