"""A session of the real program for the scenario tests.

One session is an X server (Xvfb), a window manager (openbox), a private
D-Bus session bus with the accessibility bus behind it, a JACK server on its
dummy backend under a unique name, and brevane started with a fresh HOME and
XDG folders. Everything is started here and killed at the end, also when a
step fails. Widgets are found over AT-SPI (dogtail over pyatspi) and clicked
or typed at with xdotool at their on-screen extents, as a person would.

Every wait is on a condition with a bound; no fixed sleep is longer than
POLL seconds.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
POLL = 0.05
TOOLS = ("Xvfb", "openbox", "dbus-daemon", "xdotool", "jackd", "jack_lsp", "jack_capture", "sox", "import")
A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip_unless_tools():
    """Exits with the skip code naming the first missing tool or module."""
    for tool in TOOLS:
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed (scripts/install-deps installs it)")
            sys.exit(SKIP)
    if not os.path.exists(A11Y_LAUNCHER):
        print("SKIP: at-spi2-core is not installed (scripts/install-deps installs it)")
        sys.exit(SKIP)
    for module in ("pyatspi", "dogtail"):
        try:
            __import__(module + ".config" if module == "dogtail" else module)
        except ImportError:
            print(f"SKIP: python3 module {module} is missing (scripts/install-deps installs it)")
            sys.exit(SKIP)


class StepFailed(AssertionError):
    pass


def wait_for(what, predicate, timeout=10.0):
    """Polls predicate until it answers something true; fails naming what."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Exception:  # a node that went away while being read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise StepFailed(f"gave up after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL)


def unmaximise_window(wid):
    """Asks the window manager (EWMH _NET_WM_STATE) to take the maximised
    state off a window of the session's display."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the display")
    try:
        ev = Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.send_event = 1
        ev.xclient.window = wid
        ev.xclient.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = 0  # remove
        ev.xclient.data[1] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
        ev.xclient.data[2] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
        ev.xclient.data[3] = 1  # a normal application
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, mask, ctypes.byref(ev))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kw).stdout


class Results:
    """Each step's outcome; steps named in known_faults are expected to fail
    until their mend is merged (a pass is reported, to remove the mark)."""

    def __init__(self, known_faults):
        self.known = dict(known_faults)
        self.failed = []
        self.fixed = []

    def check(self, name, ok, message):
        if name in self.known:
            if ok:
                # Not a failure: a mend may be merged already, or the fault
                # shows only now and then.
                self.fixed.append(name)
                print(f"UNEXPECTED PASS {name}: once mended, remove it from KNOWN_FAULTS ({self.known[name]})")
            else:
                print(f"known fault     {name}: {message} [{self.known[name]}]")
            return ok
        if ok:
            print(f"ok              {name}")
        else:
            self.failed.append(name)
            print(f"FAIL            {name}: {message}")
        return ok

    def step(self, name, fn, *args):
        """Runs fn; a StepFailed or other exception fails the step."""
        try:
            fn(*args)
            return self.check(name, True, "")
        except Exception as e:  # noqa: BLE001 - every fault is reported by its step
            return self.check(name, False, f"{type(e).__name__}: {e}")

    def exit_code(self):
        return 1 if self.failed else 0


class Desktop:
    """Xvfb, openbox, the session bus and the JACK server; their environment
    is this process's from then on, so pyatspi talks to this session."""

    def __init__(self, workdir, size=(1600, 1000)):
        self.workdir = workdir
        self.procs = []
        self.apps = []
        self.size = size

    def _spawn(self, args, env=None, **kw):
        log = open(os.path.join(self.workdir, os.path.basename(args[0]) + ".log"), "ab")
        p = subprocess.Popen(args, env=env or os.environ, stdout=kw.pop("stdout", log), stderr=log,
                             start_new_session=True, preexec_fn=_die_with_parent, **kw)
        self.procs.append(p)
        return p

    def start(self):
        home = os.path.join(self.workdir, "home")
        runtime = os.path.join(self.workdir, "runtime")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700, exist_ok=True)
        os.environ.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "NO_AT_BRIDGE": "0",
        })
        for key in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "XAUTHORITY"):
            os.environ.pop(key, None)
        # The X server says which display it took.
        rfd, wfd = os.pipe()
        w, h = self.size
        self._spawn(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp",
                     "-noreset"], pass_fds=(wfd,))
        os.close(wfd)
        display = b""
        end = time.monotonic() + 15
        while not display.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            display += chunk
        os.close(rfd)
        if not display.strip():
            raise StepFailed("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display.decode().strip()
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise StepFailed("dbus-daemon did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn(["openbox", "--sm-disable"])
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 15)
        self.jack = f"brev-scenario-{os.getpid()}"
        os.environ["JACK_DEFAULT_SERVER"] = self.jack
        os.environ["JACK_NO_START_SERVER"] = "1"
        release_jack_slot(self.jack)
        # JACK runs a few servers per user at most; one of another test's may
        # have to end before this one can start.
        end = time.monotonic() + 90
        server = None

        def up():
            nonlocal server
            if server is None or server.poll() is not None:
                if time.monotonic() > end:
                    raise StepFailed("jackd did not start (see jackd.log)")
                server = self._spawn(["jackd", "-n", self.jack, "-d", "dummy", "-r", "48000", "-p", "256"])
                return False
            return subprocess.run(["jack_lsp"], capture_output=True).returncode == 0
        wait_for("the JACK server", up, 95)

    def stop(self):
        # The program would ask about unsaved changes on SIGTERM: it is
        # killed outright. The JACK server gets time to leave its registry
        # (a server killed hard keeps its slot there).
        for p in self.apps:
            kill_group(p, signal.SIGKILL)
        if getattr(self, "jack", None):
            try:
                wait_for("the JACK server to drop the program's ports",
                         lambda: "brevane" not in subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout, 10)
            except StepFailed:
                pass
        for p in reversed(self.procs):
            kill_group(p, signal.SIGTERM, 20.0 if os.path.basename(p.args[0]) == "jackd" else 5.0)
        self.procs.clear()
        if getattr(self, "jack", None):
            release_jack_slot(self.jack)


def release_jack_slot(name):
    """A JACK server that had to be killed keeps its registry slot, segments,
    semaphores and sockets in /dev/shm, as does a client killed under it (the
    program is quit by a kill). The test tree's sweep removes what this
    session's server and any other dead server left, leaving live servers
    alone."""
    sweep = os.environ.get("BREV_JACK_SWEEP")
    if not sweep or not os.access(sweep, os.X_OK):
        print("note: BREV_JACK_SWEEP is not set; JACK's registry is left as it is")
        return
    subprocess.run([sweep, name], capture_output=True, timeout=30)


def _die_with_parent():
    """Runs in the child before exec: SIGTERM when this script dies, however
    it dies (its children have sessions of their own, out of reach of a kill
    of its process group)."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def kill_group(p, sig=signal.SIGTERM, grace=5.0):
    if p.poll() is not None:
        return
    try:
        os.killpg(p.pid, sig)
    except ProcessLookupError:
        return
    try:
        p.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.wait()


def make_session_dirs(name):
    """The scenario's scratch folder under the build's test folder."""
    root = os.environ.get("BREV_SCENARIO_OUT", os.path.join(tempfile.gettempdir(), "brev-scenarios"))
    os.makedirs(root, exist_ok=True)
    return root, tempfile.mkdtemp(prefix=name + "-", dir=root)


def _atspi():
    # dogtail's defaults sleep up to a second after each action and insist on
    # a desktop setting; the waits here are on conditions instead.
    from dogtail.config import config
    config.checkForA11y = False
    config.logDebugToFile = False
    config.logDebugToStdOut = False
    config.actionDelay = POLL
    config.defaultDelay = POLL
    config.typingDelay = 0.01
    config.searchBackoffDuration = POLL
    config.searchCutoffCount = 1
    import dogtail.tree
    import pyatspi
    return dogtail.tree, pyatspi


class App:
    """The running brevane, seen through AT-SPI and driven with xdotool."""

    def __init__(self, binary, desktop, name="brevane"):
        self.binary = binary
        self.desktop = desktop
        self.name = name
        self.proc = None
        self.tree, self.atspi = _atspi()
        self.log = os.path.join(desktop.workdir, "brevane.log")
        self._popups = None

    # -- the process

    def start(self, *args):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        with open(self.log, "ab") as log:
            self.proc = subprocess.Popen([self.binary, *args], env=env, stdout=log, stderr=log,
                                         start_new_session=True, preexec_fn=_die_with_parent)
        self.desktop.procs.append(self.proc)
        self.desktop.apps.append(self.proc)
        return self.proc

    def start_untitled(self, size=None):
        """Starts the program and answers its untitled project's window, moved
        to the screen's corner and given `size` (width, height) where asked."""
        self.start()
        window = self.window(title="Untitled", timeout=30)
        if size:
            run("xdotool", "search", "--name", "Untitled", "windowmove", "0", "0", "windowsize", str(size[0]),
                str(size[1]))
        return window

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=15):
        wait_for("brevane to exit", lambda: not self.running(), timeout)
        return self.proc.returncode

    def log_text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    # -- the accessible tree

    def root(self):
        for app in self.atspi.Registry.getDesktop(0):
            if app is not None and app.name.lower() == self.name.lower():
                return app
        return None

    def _walk(self, base, pred, first):
        """Breadth first over the shown nodes only: a hidden pane's subtree
        is skipped whole, which keeps a search to a fraction of a second."""
        showing = self.atspi.STATE_SHOWING
        queue, found = [base], []
        while queue:
            node = queue.pop(0)
            for i in range(node.childCount):
                c = node.getChildAtIndex(i)
                if c is None or not c.getState().contains(showing):
                    continue
                if pred(c):
                    if first:
                        return c
                    found.append(c)
                queue.append(c)
        return None if first else found

    @staticmethod
    def _matcher(role, name, contains, description=None):
        def match(n):
            if role and n.getRoleName() != role:
                return False
            if name is not None and n.name != name:
                return False
            if description is not None and n.description != description:
                return False
            return contains is None or contains.lower() in (n.name or "").lower()
        return match

    def find(self, role=None, name=None, within=None, contains=None, description=None):
        """The first shown node with the role and name (or a name holding contains)."""
        base = within if within is not None else self.root()
        if base is None:
            return None
        return self._walk(base, self._matcher(role, name, contains, description), True)

    def find_all(self, role=None, within=None, name=None, contains=None):
        base = within if within is not None else self.root()
        if base is None:
            return []
        return self._walk(base, self._matcher(role, name, contains), False)

    def wait_node(self, what, role=None, name=None, within=None, contains=None, description=None, timeout=10):
        return wait_for(what, lambda: self.find(role, name, within, contains, description), timeout)

    def frames(self):
        r = self.root()
        if r is None:
            return []
        return [c for c in r.children if c is not None and c.showing]

    def window(self, title=None, contains=None, timeout=10):
        """A shown top-level window of the program by its title."""
        def look():
            for w in self.frames():
                if title is not None and w.name == title:
                    return w
                if contains is not None and contains.lower() in w.name.lower():
                    return w
            return None
        return wait_for(f"a window titled {title or contains!r}", look, timeout)

    def alert(self, timeout=10):
        return wait_for("an alert", lambda: next((w for w in self.frames() if w.roleName == "alert"), None), timeout)

    def texts(self, node):
        """Every label text shown inside node."""
        return [n.name for n in self.find_all("label", within=node) if n.name]

    # -- a person's hands

    @staticmethod
    def centre(node):
        x, y = node.position
        w, h = node.size
        return x + w // 2, y + h // 2

    def click(self, node, button=1):
        x, y = self.centre(node)
        self.click_at(x, y, button)

    def click_at(self, x, y, button=1):
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))

    def drag(self, x0, y0, x1, y1):
        run("xdotool", "mousemove", "--sync", str(x0), str(y0), "mousedown", "1")
        steps = 8
        for i in range(1, steps + 1):
            run("xdotool", "mousemove", "--sync", str(x0 + (x1 - x0) * i // steps), str(y0 + (y1 - y0) * i // steps))
        run("xdotool", "mouseup", "1")

    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "8", text)

    def _listen_for_popups(self):
        if self._popups is None:
            from gi.repository import GLib
            self._popups = []
            self._context = GLib.MainContext.default()

            def shown(event):
                if event.source is not None and event.source.getRoleName() == "popup menu":
                    self._popups.append(event.source)
            self._popup_listener = shown
            self.atspi.Registry.registerEventListener(shown, "object:state-changed:showing")

    def _popup(self):
        """The popup menu shown last. A menu without a menu bar is no child
        of any window; it is announced when it shows, as to a screen reader."""
        while self._context.iteration(False):
            pass
        for m in reversed(self._popups):
            try:
                if m.getState().contains(self.atspi.STATE_SHOWING):
                    return m
            except Exception:
                continue
        return None

    def menu(self, *path, within=None, role=None):
        """Walks a menu path from the menu bar, or from a button that pops
        a menu up: menu("File", "Open..."), menu("Processing", "Fade In");
        role tells a button from a menu of the same name."""
        self._listen_for_popups()
        self._popups.clear()
        node = self.wait_node(f"the menu {path[0]!r}", role, path[0], within=within)
        self.click(node)
        for item in path[1:]:
            def look(item=item, node=node):
                popup = self._popup()
                return (self.find("menu item", item, within=popup) if popup is not None else None) or \
                    self.find("menu item", item, within=node)
            node = wait_for(f"the menu item {item!r}", look, 10)
            wait_for(f"the menu item {item!r} enabled",
                     lambda n=node: n.getState().contains(self.atspi.STATE_ENABLED), 5)
            self.click(node)
        wait_for("the menu to close", lambda: self._popup() is None, 5)

    def choose_file(self, path):
        """Types the path into the file panel that is open and takes it."""
        dialog = wait_for("a file panel", lambda: next((w for w in self.frames() if w.roleName == "dialog"), None), 10)
        field = self.wait_node("the file name field", "text", within=dialog)
        self.click(field)
        self.key("ctrl+a")
        self.type(path)
        wait_for(f"the typed path {path}", lambda: field.queryText().getText(0, -1) == path, 5)
        self.key("Return")

    def open_audio_file(self, path, tab):
        """File > Open... with the path typed into the panel, until the file's tab shows."""
        self.menu("File", "Open...")
        self.window(title="Open")
        self.choose_file(path)
        wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.frames()))
        self.wait_node("the file's tab", "check box", tab)

    def screenshot(self, path):
        run("import", "-window", "root", path)
        return path

    def no_sanitizer_report(self):
        """Fails with the first sanitizer report in the program's log."""
        text = self.log_text()
        for mark in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"):
            if mark in text:
                at = text.index(mark)
                raise StepFailed(f"the log reports {text[at:at + 2000]}")


def pixels(png):
    """The screenshot as a height x width x 3 array."""
    import numpy
    w, h = (int(v) for v in run("identify", "-format", "%w %h", png).split())
    raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(h, w, 3)


def sox_info(path):
    """sox --i's channels, rate and length in samples."""
    return (int(run("sox", "--i", "-c", path)), int(float(run("sox", "--i", "-r", path))),
            int(run("sox", "--i", "-s", path)))


def sox_stat(path, *effects):
    """sox's stat of the file (after the effects) as a dictionary."""
    out = subprocess.run(["sox", path, "-n", *effects, "stat"], capture_output=True, text=True).stderr
    stats = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.rsplit(":", 1)
            try:
                stats[key.strip()] = float(value)
            except ValueError:
                pass
    return stats


def sound(path):
    """The first channel's sounding part: its RMS and its frequency from the
    zero crossings, with numpy over sox's float output."""
    import numpy
    raw = subprocess.run(["sox", path, "-t", "f32", "-c", "1", "-"], check=True, capture_output=True).stdout
    x = numpy.frombuffer(raw, dtype=numpy.float32)
    rate = float(run("sox", "--i", "-r", path))
    loud = numpy.nonzero(numpy.abs(x) > 0.01)[0]
    if len(loud) < rate * 0.1:
        return 0.0, 0.0
    part = x[loud[0]:loud[-1]]
    crossings = numpy.count_nonzero(numpy.signbit(part[1:]) != numpy.signbit(part[:-1]))
    return float(numpy.sqrt(numpy.mean(part ** 2))), crossings / 2 / (len(part) / rate)


# Before ctest's bound of 240 s: a stuck run says where its program is. A
# benchmark's long run sets its own.
WATCHDOG_SECONDS = int(os.environ.get("BREV_WATCHDOG_SECONDS", "200"))


def _report_stuck(walk):
    """Prints each running program's threads and the session's logs, then
    kills the programs so the waits fail and the session is torn down."""
    print(f"watchdog: the scenario is still running after {WATCHDOG_SECONDS} s", flush=True)
    for p in list(walk.desktop.apps):
        if p.poll() is None and shutil.which("gdb"):
            try:
                out = subprocess.run(["gdb", "-batch", "-p", str(p.pid), "-ex", "thread apply all bt 30"],
                                     capture_output=True, text=True, timeout=20).stdout
                print(out[-20000:], flush=True)
            except subprocess.TimeoutExpired:
                print("watchdog: gdb did not answer within 20 s", flush=True)
    for name in sorted(os.listdir(walk.work)):
        if name.endswith(".log"):
            with open(os.path.join(walk.work, name), errors="replace") as f:
                print(f"--- {name} (last lines)\n" + "".join(f.readlines()[-15:]), flush=True)
    for p in list(walk.desktop.apps):
        kill_group(p, signal.SIGKILL)


class Scenario:
    """What every scenario holds: the binary, the output folder, its own
    session folder, desktop and results."""

    def __init__(self, binary, out, name, known_faults):
        self.binary, self.out = binary, out
        _, self.work = make_session_dirs(name)
        self.desktop = Desktop(self.work)
        self.results = Results(known_faults)


def main(scenario):
    """Runs a scenario class (made from the binary and the output folder; it
    has desktop, results and work, and run()) and exits with its outcome.
    A failed run keeps its session folder and a last screenshot."""
    skip_unless_tools()
    walk = scenario(sys.argv[1], sys.argv[2])
    watchdog = threading.Timer(WATCHDOG_SECONDS, _report_stuck, (walk,))
    watchdog.daemon = True
    watchdog.start()
    try:
        walk.run()
    finally:
        watchdog.cancel()
        app = getattr(walk, "app", None)
        if app is not None and app.running():
            app.screenshot(os.path.join(walk.work, "at-teardown.png"))
        walk.desktop.stop()
    code = walk.results.exit_code()
    if code == 0 and not os.environ.get("BREV_SCENARIO_KEEP"):
        shutil.rmtree(walk.work, ignore_errors=True)
    else:
        print(f"session files in {walk.work}")
    sys.exit(code)
