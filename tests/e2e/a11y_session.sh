# Sourced by the end-to-end tests that read the editor's window over the accessibility bus, with
# `editor`, `python` and `here` set. Skips the test (exit 77) when a tool is missing; otherwise
# runs it again under a virtual X display with a D-Bus session and the accessibility bus, in a
# fresh working folder holding a copy of the sample card as "A:/syx". The caller sets editor_pid
# once it has started the editor, which is ended on exit.
client=$here/a11y_client.py

if [[ -z ${INSIDE_XVFB:-} ]]; then
    for tool in xvfb-run xdotool dbus-run-session; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
    done
    "$python" "$client" check 2>/dev/null || { echo "skipped: no AT-SPI bindings in $python"; exit 77; }
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "$@"
fi
unset QT_QPA_PLATFORM # a real window on the virtual display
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
