# Sourced: the cmake arguments of build/, made as a Debian packager makes a build, with the
# hardening flags, so that the package scripts/check-package.sh makes from it holds the binary the
# tests ran on. Its debugging information is line tables only (-g1): the package is stripped of
# it anyway, and full information costs a third of the compile time.
packager_flag() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
packager_flags=(
    -DCMAKE_CXX_FLAGS="$(packager_flag CPPFLAGS) $(packager_flag CXXFLAGS)"
    -DCMAKE_EXE_LINKER_FLAGS="$(packager_flag LDFLAGS)"
)
build_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    "${packager_flags[@]}")
