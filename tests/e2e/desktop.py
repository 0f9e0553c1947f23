"""A throw-away desktop for the end-to-end tests: a temporary home whose default browser is the
recorder, an X server (Xvfb) with openbox as the window manager, a session bus, and the Kovalin
program started and stopped in it. Also the small X11 look-ups and inputs the tests need, made
with xdotool, xprop, xwininfo and ImageMagick's import.

Every child is started in a process group of its own and ended by that group's id, on success
and on failure alike.
"""

import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDER = os.path.join(HERE, "recorder.py")

# Schemes the recorder is registered for: the web, and mail and phone, so that handing any of
# them to the desktop would be seen.
RECORDED_SCHEMES = ("http", "https", "mailto", "tel")

# Variables of the caller's environment that would let the program reach a desktop, a session
# or a proxy other than the ones made here.
DROPPED_VARIABLES = (
    "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_TYPE", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GTK_THEME", "GDK_SCALE",
    "GDK_DPI_SCALE", "BROWSER", "http_proxy", "https_proxy", "all_proxy", "no_proxy",
    "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY", "GIO_USE_VFS", "GIO_EXTRA_MODULES",
    "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
)


def poll(condition, timeout, what, interval=0.1):
    """Calls condition() until it returns something true; returns that, or raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# Looked up once here: the child between fork and exec should do as little as it can.
_prctl = ctypes.CDLL(None, use_errno=True).prctl
PR_SET_PDEATHSIG = 1


def _die_with_driver():
    """In a child before exec: be killed when the driver dies, however it dies (a test runner's
    timeout kills the driver without letting it clean up)."""
    _prctl(PR_SET_PDEATHSIG, int(signal.SIGKILL))


def end_group(process, grace=3.0):
    """Ends a child started with start_new_session=True, with all it started, by its group id."""
    if process is None:
        return
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    # Whatever is left of its group (helpers of a child that already exited) goes too.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        pass


class Desktop:
    def __init__(self, keep=False):
        self.keep = keep
        self.root = tempfile.mkdtemp(prefix="kovalin-e2e-")
        self.home = self._dir("home")
        self.config = self._dir("config")
        self.data = self._dir("data")
        self.cache = self._dir("cache")
        self.runtime = self._dir("runtime")
        os.chmod(self.runtime, 0o700)
        self.logs = self._dir("logs")
        self.record_file = os.path.join(self.logs, "recorded.jsonl")
        self.display = None
        self._xvfb = None
        self._openbox = None
        self._dbus = None
        self._children = []
        self.env = self._environment()

    def _dir(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path)
        return path

    def _environment(self):
        env = {k: v for k, v in os.environ.items() if k not in DROPPED_VARIABLES}
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": self.cache,
            "XDG_RUNTIME_DIR": self.runtime,
            "GSETTINGS_BACKEND": "memory",
            "GDK_BACKEND": "x11",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LC_ALL": "C.UTF-8",
        })
        return env

    # -- setting up ------------------------------------------------------------------------

    def start(self):
        self.install_recorder()
        self._start_x()
        self._start_window_manager()
        self._start_session_bus()

    def install_recorder(self):
        applications = os.path.join(self.data, "applications")
        os.makedirs(applications, exist_ok=True)
        exec_line = " ".join(_desktop_quote(a) for a in (sys.executable, RECORDER, self.record_file))
        with open(os.path.join(applications, "kovalin-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\n"
                    "Type=Application\n"
                    "Name=Kovalin test recorder\n"
                    f"Exec={exec_line} %u\n"
                    "NoDisplay=true\n"
                    "MimeType=" + "".join(f"x-scheme-handler/{s};" for s in RECORDED_SCHEMES)
                    + "\n")
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for scheme in RECORDED_SCHEMES:
                f.write(f"x-scheme-handler/{scheme}=kovalin-recorder.desktop\n")

    def _start_x(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.logs, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x1000x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            start_new_session=True, env=self.env,
            preexec_fn=_die_with_driver)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self._xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start; see " + log.name)
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not report its display; see " + log.name)
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def _start_window_manager(self):
        log = open(os.path.join(self.logs, "openbox.log"), "wb")
        self._openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            start_new_session=True, env=self.env,
            preexec_fn=_die_with_driver)
        poll(lambda: "window id" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), 20,
             "openbox to manage the screen")

    def _start_session_bus(self):
        log = open(os.path.join(self.logs, "dbus.log"), "wb")
        self._dbus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log,
            start_new_session=True, env=self.env,
            preexec_fn=_die_with_driver)
        address = self._dbus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not report its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def stop(self):
        for child in reversed(self._children):
            end_group(child)
        end_group(self._dbus)
        end_group(self._openbox)
        end_group(self._xvfb)
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # -- programs --------------------------------------------------------------------------

    def launch(self, argv, log_name):
        log = open(os.path.join(self.logs, log_name), "ab")
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                 start_new_session=True, env=self.env,
            preexec_fn=_die_with_driver)
        self._children.append(child)
        return child

    def run(self, argv, timeout=20, check=True):
        result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                env=self.env, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed ({result.returncode}): "
                               f"{result.stderr.strip() or result.stdout.strip()}")
        return result.stdout

    # -- the recorder ----------------------------------------------------------------------

    def recorded(self):
        """Every launch of the recorder so far: lists of the arguments it got."""
        try:
            with open(self.record_file) as f:
                return [json.loads(line)["args"] for line in f if line.strip()]
        except FileNotFoundError:
            return []

    # -- X11 -------------------------------------------------------------------------------

    def xprop_root(self, name):
        return self.run(["xprop", "-root", "-notype", name], check=False)

    def client_windows(self):
        """The windows openbox manages, from the root window's _NET_CLIENT_LIST."""
        text = self.xprop_root("_NET_CLIENT_LIST")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", text.split("#", 1)[-1])] \
            if "#" in text else []

    def window_property(self, window, name):
        text = self.run(["xprop", "-id", str(window), "-notype", name], check=False)
        return text.strip()

    def window_pid(self, window):
        m = re.search(r"=\s*(\d+)", self.window_property(window, "_NET_WM_PID"))
        return int(m.group(1)) if m else None

    def window_names(self, window):
        """The window's _NET_WM_NAME and WM_NAME, as written in xprop's output."""
        names = {}
        for prop in ("_NET_WM_NAME", "WM_NAME"):
            m = re.search(r'=\s*"(.*)"\s*$', self.window_property(window, prop))
            names[prop] = m.group(1) if m else None
        return names

    def search_name(self, pattern):
        out = self.run(["xdotool", "search", "--name", pattern], check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """The client area's width and height (xwininfo), without the window manager's frame."""
        text = self.run(["xwininfo", "-id", str(window)])
        width = int(re.search(r"Width:\s*(\d+)", text).group(1))
        height = int(re.search(r"Height:\s*(\d+)", text).group(1))
        return width, height

    def normal_hints(self, window):
        return self.window_property(window, "WM_NORMAL_HINTS")

    def resize(self, window, width, height):
        self.run(["xdotool", "windowsize", str(window), str(width), str(height)])

    def click(self, window, x, y, button=1):
        """A real click (XTEST) at a point of the window's client area; button 2 is the middle
        button."""
        # No --sync: it waits for the pointer to move, forever if it is already there. The
        # server handles the motion before the click either way.
        # Raised first, so that nothing else on the screen takes the click.
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", str(button)])

    def close_with_keyboard(self, window):
        """Alt+F4 on the window, as a person closes it: openbox turns it into WM_DELETE_WINDOW."""
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.run(["xdotool", "key", "--clearmodifiers", "alt+F4"])

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run(["import", "-window", "root", path], timeout=30, check=False)


def _desktop_quote(argument):
    """Quotes an argument for a .desktop file's Exec key."""
    if re.fullmatch(r"[A-Za-z0-9_@%+=:,./-]+", argument) and "%" not in argument:
        return argument
    escaped = "".join("\\" + c if c in '"`$\\' else c for c in argument)
    return '"' + escaped.replace("%", "%%") + '"'
