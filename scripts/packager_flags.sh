# Sourced: the cmake arguments of a build as a Debian packager makes it, with the hardening
# flags and without -g or an optimisation level (the build type gives those). build/ is
# configured this way, so that the package scripts/check-package.sh makes from it holds the
# binary the tests ran on.
packager_flag() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
packager_flags=(
    -DCMAKE_CXX_FLAGS="$(packager_flag CPPFLAGS) $(packager_flag CXXFLAGS)"
    -DCMAKE_EXE_LINKER_FLAGS="$(packager_flag LDFLAGS)"
)
