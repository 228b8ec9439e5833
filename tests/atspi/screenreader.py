#!/usr/bin/python3
"""sorvik-config as a screen reader sees it: the AT-SPI tree of each dialog,
and real flows driven by accessible names only.

    screenreader.py --program SORVIK_CONFIG --server SORVIK --registry REGISTRY_INI SCENARIO

SCENARIO is one of the names in SCENARIOS. The script starts its own X
server (Xvfb), session bus (dbus-run-session) and accessibility bus, and
runs sorvik-config on a store of its own with Qt's accessibility on. It
exits 77 (a skip for ctest) and says why when a tool is missing.
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SESSION_MARK = "SORVIK_ATSPI_SESSION"
DEADLINE = 20.0
# A window's first appearance may wait for fontconfig to build its cache on a
# new machine.
WINDOW_DEADLINE = 60.0


def missing_tools():
    missing = [tool for tool in ("Xvfb", "dbus-run-session", "dbus-send", "xdotool") if not shutil.which(tool)]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi-bus-launcher (at-spi2-core)")
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("pyatspi (python3-pyatspi) for " + sys.executable)
    return missing


def poll(what, condition, within=DEADLINE):
    """condition's first true value; fails with what when none came in time."""
    end = time.monotonic() + within
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes while it is read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("in time, no " + what)
        time.sleep(0.1)


class Desktop:
    """An X server, the accessibility bus and the program's runs."""

    def __init__(self, program, server, registry):
        self.program = program
        self.server = server
        self.folder = tempfile.mkdtemp(prefix="sorvik-atspi-")
        self.processes = []
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    stderr=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=self.display))
        wait_for_registry()
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.environment = dict(os.environ, DISPLAY=self.display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                CORVANE_REGISTRY=registry, CORVANE_SORVIK_STORE=os.path.join(self.folder, "store"),
                                XDG_RUNTIME_DIR=runtime, CORVANE_RUNTIME_DIR=os.path.join(self.folder, "run"),
                                CORVANE_MUTEX_DIR=os.path.join(self.folder, "mutex"))
        self.environment.pop("QT_QPA_PLATFORM", None)
        os.environ["DISPLAY"] = self.display

    def run(self, *arguments):
        process = subprocess.Popen([self.program, "--no-wait", *arguments], env=self.environment,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.processes.append(process)
        return process

    def serve(self):
        """Starts the reference server on the store and waits until it has
        indexed the search areas once."""
        log = os.path.join(self.folder, "server.log")
        with open(log, "w") as output:
            self.processes.append(subprocess.Popen([self.server, "--idle-seconds", "0"], env=self.environment,
                                                   stdout=output, stderr=subprocess.STDOUT))
        poll("indexing by the server", lambda: "indexed: " in open(log).read(), within=60)

    def close(self):
        for process in self.processes + [self.bus, self.xvfb]:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def dbus(bus, method, *arguments, destination="org.freedesktop.DBus", path="/org/freedesktop/DBus"):
    """The reply of a call to destination on bus ("--session" or an address), or None."""
    bus_option = bus if bus.startswith("--") else "--bus=" + bus
    run = subprocess.run(["dbus-send", bus_option, "--print-reply=literal", "--dest=" + destination, path, method,
                          *arguments], capture_output=True, text=True, timeout=DEADLINE)
    return run.stdout.strip() if run.returncode == 0 else None


def wait_for_registry():
    """Waits until the accessibility bus and its registry serve. A program
    started before then may find no bus, or start a second one that the
    screen reader never sees, and its windows are missing from the tree."""
    poll("accessibility bus", lambda: dbus("--session", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")
         == "boolean true")
    address = poll("accessibility bus address",
                   lambda: dbus("--session", "org.a11y.Bus.GetAddress", destination="org.a11y.Bus",
                                path="/org/a11y/bus"))

    def registry_serves():
        # Started again when it is gone: now and then it ends at once, unable
        # to open a display that is there.
        dbus(address, "org.freedesktop.DBus.StartServiceByName", "string:org.a11y.atspi.Registry", "uint32:0")
        return dbus(address, "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.atspi.Registry") == "boolean true"
    poll("accessibility registry", registry_serves)


def ended(process):
    try:
        output, _ = process.communicate(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("sorvik-config did not end")
    return process.returncode, output


# --- The tree as a screen reader reads it -------------------------------------

def atspi():
    import pyatspi  # only inside the session, whose bus it connects to
    return pyatspi


def window(process, title):
    """The window titled title of the program's run."""
    pyatspi = atspi()

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is None or application.get_process_id() != process.pid:
                continue
            for child in application:
                if child is not None and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
                    return child
        return None
    return poll('window "%s"' % title, find, within=WINDOW_DEADLINE)


def find(root, role, name, showing=True):
    pyatspi = atspi()

    def match(acc):
        return (acc is not None and acc.getRoleName() == role and acc.name == name and
                (not showing or acc.getState().contains(pyatspi.STATE_SHOWING)))
    return poll('%s "%s"' % (role, name), lambda: pyatspi.findDescendant(root, match))


# Roles of what a user acts on, which need a name.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "text", "password text",
                 "spin button", "slider", "list", "tree", "table", "tree table", "page tab", "page tab list",
                 "table column header", "menu item", "image"}


def labelled_by(acc):
    pyatspi = atspi()
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return ""


def nameless_controls(root):
    """Every control of the window without a name or a role, as 'role path'."""
    pyatspi = atspi()
    faults = []

    def walk(acc, path):
        role = acc.getRoleName()
        if role in ("unknown", "invalid", ""):
            faults.append("no role: " + path)
        if role in CONTROL_ROLES and not acc.name.strip() and not labelled_by(acc):
            faults.append("no name: %s %s" % (role, path))
        if "&" in acc.name:
            faults.append("ampersand in the name: %s %s" % (acc.name, path))
        if role == "combo box":  # Qt's own popup list, read through the combo box
            return
        for index, child in enumerate(acc):
            if child is not None and child.getRoleName() != "table cell":
                walk(child, "%s/%s[%d]" % (path, child.getRoleName(), index))
    walk(root, root.name)
    return faults


def press(acc):
    action = acc.queryAction()
    action.doAction(0)


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def activate(title):
    """Gives the window titled title the keyboard, as a window manager would."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, "windowfocus", "--sync"],
                   check=True, timeout=DEADLINE, stdout=subprocess.DEVNULL)


def check_names(dialog):
    faults = nameless_controls(dialog)
    assert not faults, "\n".join(faults)


# --- Scenarios ----------------------------------------------------------------

def scenario_properties_tree(desktop):
    """Every page of the properties dialog: each control named, with a role."""
    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    for page in ("Search Areas", "Parselets", "File Extensions", "Indexer", "Advanced"):
        press(find(dialog, "page tab", page))
        find(dialog, "page tab list", page)  # the strip reads the chosen page
    check_names(dialog)
    press(find(dialog, "push button", "Cancel"))
    assert ended(host)[0] == 1


def scenario_add_search_area(desktop):
    """Add a search area: its alias typed by name, OK pressed by name."""
    folder = os.path.join(desktop.folder, "Projects")
    os.makedirs(folder)
    host = desktop.run("add-area", folder)
    dialog = window(host, "Add Search Area")
    check_names(dialog)
    set_text(find(dialog, "text", "Alias name"), "Reports")
    press(find(dialog, "push button", "OK"))
    code, output = ended(host)
    assert code == 0, output

    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    tree = find(dialog, "tree", "Search Areas")
    poll("the search area in the tree", lambda: any(cell.name.startswith("Reports") for cell in tree
                                                    if cell is not None and cell.getRoleName() != "table column header"))
    press(find(dialog, "push button", "Cancel"))
    ended(host)


def scenario_idle_time(desktop):
    """Change the idle time on the Indexer page; it is there when the dialog opens again."""
    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    press(find(dialog, "page tab", "Indexer"))
    set_text(find(dialog, "text", "Idle time before indexing [s]"), "75")
    press(find(dialog, "push button", "OK"))
    code, output = ended(host)
    assert code == 0, output

    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    press(find(dialog, "page tab", "Indexer"))
    idle = find(dialog, "text", "Idle time before indexing [s]")
    poll("the idle time 75", lambda: idle.queryText().getText(0, -1) == "75")
    press(find(dialog, "push button", "Cancel"))
    ended(host)


def key(title, name):
    """Presses the key name in the window titled title, as its user would."""
    activate(title)
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=DEADLINE)


def focused(acc):
    return acc.getState().contains(atspi().STATE_FOCUSED)


def move_focus(dialog, key_name, target, within=12):
    """Presses key_name until target has the keyboard focus, as a screen
    reader's user does until it reads target's name."""
    for _ in range(within):
        if poll_briefly(lambda: focused(target)):
            return
        key(dialog.name, key_name)
    raise AssertionError('%s never reached %s "%s"' % (key_name, target.getRoleName(), target.name))


def poll_briefly(condition):
    try:
        return poll("", condition, within=0.5)
    except AssertionError:
        return False


def parselet_cell(dialog, name):
    parselets = find(dialog, "tree", "Activate Parselet for the Sorvik")
    return parselets, find(parselets, "table cell", name)


def checked(acc):
    return acc.getState().contains(atspi().STATE_CHECKED)


def scenario_parselet_off(desktop):
    """Switch CSV off on the Parselets page by keys, steered by what a screen
    reader reads: Tab to the list by its name, Down to the row CSV, Space."""
    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    press(find(dialog, "page tab", "Parselets"))
    parselets, csv = parselet_cell(dialog, "CSV")
    assert checked(csv), "CSV reads as on at first"
    move_focus(dialog, "Tab", parselets)
    move_focus(dialog, "Down", csv, within=20)
    key(dialog.name, "space")
    poll("CSV read as off", lambda: not checked(csv))
    press(find(dialog, "push button", "OK"))
    code, output = ended(host)
    assert code == 0, output

    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    press(find(dialog, "page tab", "Parselets"))
    _, csv = parselet_cell(dialog, "CSV")
    assert not checked(csv), "CSV is still on"
    press(find(dialog, "push button", "Cancel"))
    ended(host)


def scenario_reset_index(desktop):
    """Reset the index: the box ticked and OK pressed by name, the question confirmed."""
    host = desktop.run("reset")
    dialog = window(host, "Reset My Sorvik")
    check_names(dialog)
    index = find(dialog, "check box", "Entire index")
    if not index.getState().contains(atspi().STATE_CHECKED):
        press(index)
    poll("Entire index ticked", lambda: index.getState().contains(atspi().STATE_CHECKED))
    press(find(dialog, "push button", "OK"))
    question = window(host, "Warning")
    check_names(question)
    press(find(question, "push button", "OK"))
    code, output = ended(host)
    assert code == 0 and "result: 1" in output, output


def scenario_triggers(desktop):
    """The Automatic Indexing Triggered By dialog, opened by its button's name."""
    host = desktop.run("properties")
    dialog = window(host, "Configure My Sorvik")
    press(find(dialog, "page tab", "Indexer"))
    press(find(dialog, "push button", "Automatic Indexing Triggered By"))
    triggers = window(host, "Automatic Indexing Triggered By")
    check_names(triggers)
    press(find(triggers, "push button", "Cancel"))
    press(find(dialog, "push button", "Cancel"))
    assert ended(host)[0] == 1


def optimization_of(grid, name):
    """The row of the property name, and its Optimization cell."""
    table = grid.queryTable()
    row = table.getRowAtIndex(find(grid, "table cell", name).getIndexInParent())
    return table, row, table.getAccessibleAt(row, 1)


def scenario_optimize_property(desktop):
    """Optimize the property "run" of the files a running server indexed:
    its row selected, "Optimized" and OK pressed, all by name; opened again,
    the dialog reads it from the server as optimized."""
    data = os.path.join(desktop.folder, "data")
    os.makedirs(data)
    for run in (1, 2):
        with open(os.path.join(data, "run%d.csv" % run), "w") as csv:
            csv.write("# operator = Ada\n# run = %d\ntime,speed\n#unit,s,km/h\n0,12.5\n" % run)
    code, output = ended(desktop.run("--answers", "ok", "add-area", data))
    assert code == 0, output
    desktop.serve()

    title = "Optimize Custom Properties for My Sorvik"
    host = desktop.run("optimize")
    dialog = window(host, title)
    check_names(dialog)
    grid = find(dialog, "table", "Custom Properties")  # the File tab's, the one showing
    table, row, optimization = optimization_of(grid, "run")
    assert optimization.name == "Not optimized", optimization.name
    table.addRowSelection(row)
    poll("the row run selected", lambda: table.isRowSelected(row))
    press(find(grid.parent, "push button", "Optimized"))
    poll("run read as optimized", lambda: optimization.name.startswith("Optimized"))
    press(find(dialog, "push button", "OK"))
    code, output = ended(host)
    assert code == 0, output

    host = desktop.run("optimize")
    dialog = window(host, title)
    _, _, optimization = optimization_of(find(dialog, "table", "Custom Properties"), "run")
    assert optimization.name.startswith("Optimized"), "the server holds run as " + optimization.name
    press(find(dialog, "push button", "Cancel"))
    ended(host)


SCENARIOS = {
    "optimize-property": scenario_optimize_property,
    "properties-tree": scenario_properties_tree,
    "add-search-area": scenario_add_search_area,
    "idle-time": scenario_idle_time,
    "parselet-off": scenario_parselet_off,
    "reset-index": scenario_reset_index,
    "triggers": scenario_triggers,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--registry", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    arguments = parser.parse_args()
    missing = missing_tools()
    if missing:
        print("skipped: this machine lacks " + ", ".join(missing) + " (scripts/setup installs them)")
        return SKIP
    if os.environ.get(SESSION_MARK) != "1":
        # A session bus of its own, ended with the scenario.
        return subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv],
                               env=dict(os.environ, **{SESSION_MARK: "1"}), stderr=None)
    desktop = Desktop(arguments.program, arguments.server, arguments.registry)
    try:
        SCENARIOS[arguments.scenario](desktop)
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        for process in desktop.processes:
            if process.poll() is None:
                process.kill()
        return 1
    finally:
        desktop.close()
    print("passed: " + arguments.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
