# Sourced by the end-to-end tests that read the editor's window over the accessibility bus, with
# `editor`, `python` and `here` set. Skips the test (exit 77) when a tool is missing; otherwise
# runs it again under a virtual X display with a D-Bus session and the accessibility bus, in a
# fresh working folder holding a copy of the sample card as "A:/syx". The caller sets editor_pid
# once it has started the editor, which is ended on exit.
client=$here/a11y_client.py

if [[ -z ${INSIDE_XVFB:-} ]]; then
    "$python" "$client" check 2>/dev/null || { echo "skipped: no AT-SPI bindings in $python"; exit 77; }
fi
needs=(xdotool dbus-run-session)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

work=$(mktemp -d)
editor_pid=
cleanup() {
    [[ -z $editor_pid ]] || kill "$editor_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/A:"
cp -r "$here/../../examples/card/syx" "$work/A:/syx"
cd "$work"
