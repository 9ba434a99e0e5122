# shellcheck shell=bash
# Sourced first by the scripts that drive the real editor under a virtual X display, with
# `needs` naming the commands they need besides xvfb-run. Skips the script (exit status 77) when
# one is missing; otherwise runs it again under the display, in a D-Bus session of its own when
# `needs` names dbus-run-session, and goes on there with a real window.
if [[ -z ${INSIDE_XVFB:-} ]]; then
    for tool in xvfb-run "${needs[@]}"; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
    done
    session=()
    if [[ " ${needs[*]} " == *" dbus-run-session "* ]]; then
        session=(dbus-run-session --)
    fi
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "${session[@]}" "$0" "$@"
fi
unset QT_QPA_PLATFORM # a real window on the virtual display
