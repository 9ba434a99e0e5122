"""An accessibility client for the end-to-end tests: reads the running editor over AT-SPI.

    a11y_client.py check                      exits 0 when the AT-SPI bindings load
    a11y_client.py locate PID ROLE NAME       prints the screen centre "X Y" of the showing
                                              object with that role and name
    a11y_client.py error-label PID EXPECTED   in the open row editor: checks that the blank
        error label has an empty name, prints "ready" and the centres of the Note/Number input
        and of Save, then waits for the label's name-change event. Exit status 0 when it came
        and the label's name reads EXPECTED.
    a11y_client.py announced PID ROLE NAME TIMES   listens for name changes, prints "ready",
        then waits for objects with that role to be announced with that name TIMES times. Exit
        status 0 when they were and one such object is showing.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WAIT_SECONDS = 15


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def showing(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SHOWING)


def find(root, role, name):
    for accessible in descendants(root):
        if accessible.get_role_name() == role and accessible.get_name() == name:
            if showing(accessible):
                return accessible
    return None


def wait_for(pid, role, name, within=None):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        root = within or application(pid)
        found = find(root, role, name) if root is not None else None
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit(f"no showing {role} named {name!r}")


def extents(accessible):
    return accessible.get_extents(Atspi.CoordType.SCREEN)


def centre(accessible):
    box = extents(accessible)
    return f"{box.x + box.width // 2} {box.y + box.height // 2}"


def error_label(dialog, number_input):
    """The label on the Note/Number input's line, to its right: the row editor's error text."""
    row = extents(number_input)
    for accessible in descendants(dialog):
        box = extents(accessible)
        if accessible.get_role_name() == "label" and box.y == row.y and box.x > row.x:
            return accessible
    sys.exit("no label beside the Note/Number input")


def watch_error_label(pid, expected):
    dialog = wait_for(pid, "dialog", "Edit")
    number_input = wait_for(pid, "text", "Note/Number:", within=dialog)
    label = error_label(dialog, number_input)
    if label.get_name() != "":
        sys.exit(f"the blank error label is named {label.get_name()!r}, not ''")

    announced = []
    loop = GLib.MainLoop()

    # Qt sends the object itself as the event's detail, not its new name: the name is read back.
    def on_name_change(event):
        if event.source == label:
            announced.append(label.get_name())
            loop.quit()

    listener = Atspi.EventListener.new(on_name_change)
    listener.register("object:property-change:accessible-name")
    # Let the editor learn that someone listens before the value is refused.
    GLib.timeout_add(500, loop.quit)
    loop.run()

    print("ready", centre(number_input), centre(wait_for(pid, "push button", "Save", dialog)),
          flush=True)
    GLib.timeout_add_seconds(WAIT_SECONDS, loop.quit)
    loop.run()

    name = label.get_name()
    print(f"name changes announced, with the name read then: {announced}")
    print(f"error label name: {name!r}")
    return 0 if announced and name == expected else 1


def watch_announcement(pid, role, expected, times):
    root = None
    deadline = time.monotonic() + WAIT_SECONDS
    while root is None and time.monotonic() < deadline:
        root = application(pid)
        time.sleep(0.2)
    if root is None:
        sys.exit(f"no application with the process id {pid}")

    announced = []
    loop = GLib.MainLoop()

    def on_name_change(event):
        source = event.source
        if source.get_role_name() == role:
            announced.append(source.get_name())
            if announced.count(expected) == times:
                loop.quit()

    listener = Atspi.EventListener.new(on_name_change)
    listener.register("object:property-change:accessible-name")
    GLib.timeout_add(500, loop.quit)
    loop.run()

    print("ready", flush=True)
    GLib.timeout_add_seconds(WAIT_SECONDS, loop.quit)
    loop.run()

    print(f"{role} names announced: {announced}")
    heard = announced.count(expected) == times
    return 0 if heard and find(root, role, expected) is not None else 1


def main(argv):
    if argv[1] == "check":
        return 0
    pid = int(argv[2])
    if argv[1] == "locate":
        print(centre(wait_for(pid, argv[3], argv[4])))
        return 0
    if argv[1] == "error-label":
        return watch_error_label(pid, argv[3])
    if argv[1] == "announced":
        return watch_announcement(pid, argv[3], argv[4], int(argv[5]))
    sys.exit(f"unknown command {argv[1]}")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
