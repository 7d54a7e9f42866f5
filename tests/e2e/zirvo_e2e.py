# SPDX-License-Identifier: MIT
"""Drives the real Zirvo in a private X server, as a person would: clicks and keys through xdotool.

No window manager runs unless a test asks for openbox, so a window's content starts at its
position; the main window's content area (300 wide) starts below its menu bar.
"""
import decimal
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

CONTENT_WIDTH = 300

# The title of the window that shows the window manager manages windows.
PROBE = "zirvo-e2e-probe"


# ctest's SKIP_RETURN_CODE for these tests: a test that cannot run is reported as not run.
SKIP = 77


def skip_unless_tools(extra=()):
    missing = [t for t in ("Xvfb", "xdotool", "xauth", "import", "xwininfo", "fc-cache", *extra) if shutil.which(t) is None]
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/bootstrap test installs them)")
        sys.exit(SKIP)


def log_text(what, path, limit=3000):
    """A log's tail for a test's output, as plain text whatever its bytes."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return "[%s: %s]" % (what, e.strerror)
    text = data[-limit:].decode("utf-8", "replace").strip()
    return "[%s]\n%s" % (what, text) if text else "[%s: empty]" % what


def warm_font_cache(env, folder):
    """Brings fontconfig's cache up to date before any timed wait. After fonts come or go, as on a
    new machine just set up, the first program to use fontconfig scans every font and writes the
    cache: there the window manager and the program, each inside its own wait, and every test of a
    parallel run at once. One lock in the build folder, so that parallel tests build it once."""
    import fcntl
    lock = os.open(os.path.join(folder, "e2e-fontconfig.lock"), os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o644)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        r = subprocess.run(["fc-cache"], env=env, capture_output=True, text=True, timeout=600)
    finally:
        os.close(lock)
    if r.returncode != 0:
        raise RuntimeError("fc-cache ended with status %d: %s" % (r.returncode, (r.stdout + r.stderr).strip()[-1000:]))


class Session:
    """An Xvfb of our own, a temporary home, and the program under test."""

    def __init__(self, program, window_manager=False, screen=(1280, 1024)):
        skip_unless_tools(("openbox", "xprop", "xclip", "xmessage") if window_manager else ())
        self.program = os.path.abspath(program)
        self.screen = screen
        self.home = tempfile.mkdtemp(prefix="zirvo-e2e-")
        os.makedirs(os.path.join(self.home, "Documents"))
        self.wm = None
        self.wm_log = os.path.join(self.home, "openbox.out")
        self.xvfb_log = os.path.join(self.home, "xvfb.out")
        rfd, wfd = os.pipe()
        # -noreset: by default the server starts over whenever its last client leaves, and refuses
        # whoever connects meanwhile. Our own xprop and xdotool calls come and go before openbox
        # or the program is in, so one of those would now and then find no display and end
        # (openbox: "Failed to open the display"), seen in about 1 of 50 connections made while
        # another client came and went.
        with open(self.xvfb_log, "wb") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(wfd,), stdout=log, stderr=subprocess.STDOUT)
        os.close(wfd)
        display = b""
        deadline = time.time() + 20
        while not display.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            display += chunk
        os.close(rfd)
        if not display.strip():
            reason = "Xvfb did not start%s\n%s" % (self._ended(self.xvfb), log_text("Xvfb", self.xvfb_log))
            self.xvfb.kill()
            self.xvfb.wait()
            shutil.rmtree(self.home, ignore_errors=True)
            raise RuntimeError(reason)
        self.env = dict(os.environ)
        for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            self.env.pop(k, None)
        self.env.update({
            "DISPLAY": ":" + display.decode().strip(),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="zirvo-run-"),
            "XDG_DOCUMENTS_DIR": os.path.join(self.home, "Documents"),
            "LC_ALL": "C.UTF-8",
        })
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.procs = []
        try:
            warm_font_cache(self.env, os.path.dirname(self.program))
            if window_manager:
                self.start_window_manager()
        except BaseException:
            self.close()
            raise

    def start_window_manager(self):
        """Starts openbox and waits until it manages windows. It names itself on the root
        (_NET_SUPPORTING_WM_CHECK, a window named "Openbox") early in its start, and a window
        mapped between then and the end of its start is never managed: it stays unmapped, and the
        program's window never shows. So the proof is a window of our own, mapped after openbox
        named itself, that openbox maps; mapped again while it is not. When none is, the reason
        goes into the error: whether openbox or the X server ended, what xprop said, and openbox's
        own output."""
        with open(self.wm_log, "wb") as log:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT)
        last = ""
        probe = None
        probe_window = None
        mapped_at = 0
        deadline = time.time() + 20
        try:
            while time.time() < deadline:
                ended = self._ended(self.wm) + self._ended(self.xvfb)
                if ended:
                    raise RuntimeError("openbox did not start managing windows%s\n%s" % (ended, self.wm_logs()))
                if probe is None:
                    last = self._wm_named()
                    if last is None:
                        probe = subprocess.Popen(["xmessage", "-title", PROBE, "-geometry", "+0+0", PROBE],
                                                 env=self.env, stdin=subprocess.DEVNULL,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                        last = "openbox named itself; no window of ours mapped yet"
                elif probe_window is None:
                    found = self.xdo("search", "--name", "^%s$" % PROBE, check=False).split()
                    if found:
                        probe_window = found[0]
                        mapped_at = time.time()
                else:
                    if self.xdo("search", "--onlyvisible", "--name", "^%s$" % PROBE, check=False):
                        return
                    if time.time() - mapped_at > 1:
                        # Its map came while openbox was still starting: asked again.
                        self.xdo("windowmap", probe_window, check=False)
                        mapped_at = time.time()
                    last = "openbox named itself but has not mapped a window of ours"
                time.sleep(0.1)
        finally:
            if probe is not None:
                probe.kill()
                probe.wait()
        raise RuntimeError("openbox did not start managing windows within 20 s (it still runs; %s)\n%s"
                           % (last[-300:], self.wm_logs()))

    def _wm_named(self):
        """None once openbox has named itself on the root, else what xprop says."""
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True, timeout=10)
        if "window id # " not in r.stdout:
            return "xprop said: " + (r.stdout + r.stderr).strip()
        check = r.stdout.split("window id # ", 1)[1].split()[0]
        name = subprocess.run(["xprop", "-id", check, "_NET_WM_NAME"], env=self.env,
                              capture_output=True, text=True, timeout=10)
        return None if '"Openbox"' in name.stdout else "xprop said: " + (name.stdout + name.stderr).strip()

    @staticmethod
    def _ended(process):
        """", or what ended the process."""
        status = process.poll()
        if status is None:
            return ""
        name = os.path.basename(process.args[0])
        return "; %s ended %s" % (name, "by signal %d" % -status if status < 0 else "with status %d" % status)

    def wm_logs(self):
        """What openbox wrote: its standard output and error, and the log it keeps under
        XDG_CACHE_HOME, which takes its messages once it runs."""
        if self.wm is None:
            return ""
        return "\n".join((log_text("openbox output", self.wm_log),
                          log_text("openbox log", os.path.join(self.env["XDG_CACHE_HOME"], "openbox", "openbox.log")),
                          log_text("Xvfb", self.xvfb_log)))

    def frame(self, window):
        """The window's rectangle with its window-manager frame: x, y, width, height."""
        x, y, w, h = self.geometry(window)
        r = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=self.env,
                           capture_output=True, text=True, timeout=10)
        left = right = top = bottom = 0
        if "=" in r.stdout:
            left, right, top, bottom = (int(v) for v in r.stdout.split("=", 1)[1].split(","))
        return x - left, y - top, w + left + right, h + top + bottom

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], env=self.env,
                           capture_output=True, text=True, timeout=10)
        return r.stdout if r.returncode == 0 else None

    def start(self, *args):
        p = subprocess.Popen([self.program, *args], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(p)
        return p

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout.strip()

    def find_window(self, title="^Zirvo$", timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.xdo("search", "--onlyvisible", "--name", title, check=False)
            ids = [i for i in out.split() if i]
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise RuntimeError("no window named %s appeared" % title)

    def geometry(self, window):
        """The window's content rectangle on the screen: x, y, width, height. xwininfo's absolute
        position stays right under a reparenting window manager, where xdotool's counts the frame
        offset twice."""
        r = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                           timeout=10)
        if r.returncode != 0:
            raise RuntimeError("xwininfo -id %s failed: %s" % (window, r.stderr.strip()))
        g = {}
        for line in r.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            g[key] = value.strip()
        return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]),
                int(g["Width"]), int(g["Height"]))

    def focus(self, window):
        self.xdo("windowactivate", window, check=False)
        self.xdo("windowfocus", "--sync", window)
        time.sleep(0.2)

    def key(self, window, *keys):
        self.focus(window)
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.15)

    def type_text(self, text):
        self.xdo("type", "--delay", "20", text)

    def click_content(self, window, content_height, x, y):
        """Clicks at content-area coordinates of the main window."""
        _, _, _, wh = self.geometry(window)
        menu = wh - content_height
        self.xdo("mousemove", "--sync", "--window", window, str(x), str(menu + y))
        self.xdo("click", "1")
        time.sleep(0.2)

    def save_through_dialog(self, title, path, timeout=15, written=None):
        """In the file dialog of that title: the path typed over its name field, Return; the bytes
        of the file written (path, or the written one where the dialog names it otherwise)."""
        self.focus(self.find_window(title))
        self.xdo("key", "--clearmodifiers", "ctrl+a")
        self.type_text(path)
        self.xdo("key", "Return")
        path = written or path
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(path):
                time.sleep(0.3)  # written whole by a rename; let the dialog go
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.1)
        raise AssertionError("%s was not written" % path)

    def quit(self, window, program, keys="ctrl+q"):
        """The keys in the window (Ctrl+Q, or Ctrl+W in the main window): the program ends within
        ten seconds, with status 0."""
        name = "+".join(k.capitalize() for k in keys.split("+"))
        self.key(window, keys)
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not end the program: the window does not answer" % name)
        expect(status == 0, "the program ended with status %d after %s" % (status, name))

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=30)

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        if self.wm and self.wm.poll() is None:
            self.wm.kill()
            self.wm.wait()
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.env["XDG_RUNTIME_DIR"], ignore_errors=True)


# The series, worked out here apart from the program to check its numbers by: in decimal
# arithmetic of this many digits, whatever context a test sets for its own.
DIGITS = 70


def _arctan_inverse(n):
    """arctan(1/n) by its Taylor series, to the context's precision."""
    D = decimal.Decimal
    x = D(1) / n
    x2 = x * x
    term, total, k = x, x, 1
    eps = D(10) ** -(decimal.getcontext().prec + 2)
    while abs(term) > eps:
        term *= -x2
        k += 2
        total += term / k
    return total


def _euler_numbers(count):
    """E_0, E_2, E_4, ...: E_2n = -sum_{k<n} C(2n, 2k) E_2k."""
    e = [1]
    for n in range(1, count):
        e.append(-sum(math.comb(2 * n, 2 * k) * e[k] for k in range(n)))
    return e


with decimal.localcontext() as _context:
    _context.prec = DIGITS
    PI = 16 * _arctan_inverse(5) - 4 * _arctan_inverse(239)  # Machin
_EULER = _euler_numbers(40)


def partial_sum(n):
    """S_n = 4 * sum_{k<n} (-1)^k / (2k+1), the sum of n terms, to about 60 digits: term by term for
    small n, else pi less the Euler-Boole expansion of the rest, (-1)^n * 2 * sum_m E_2m / (2n)^(2m+1)."""
    D = decimal.Decimal
    with decimal.localcontext() as context:
        context.prec = DIGITS
        if n <= 3000:
            return 4 * sum(D((-1) ** k) / (2 * k + 1) for k in range(n))
        x = D(1) / (2 * n)
        x2 = x * x
        tail, power = D(0), x
        for e in _EULER:
            term = e * power
            tail += term
            if abs(term) < D(10) ** -65:
                break
            power *= x2
        return PI - (-1) ** n * 2 * tail


def series(upto):
    """The approximation at denominator upto, stepped as the program steps it."""
    value, tier = 4.0, 1
    while tier < upto:
        s = value / 4
        tier += 2
        s = s - 1.0 / tier
        tier += 2
        s = s + 1.0 / tier
        value = s * 4
    return value, tier


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def overlap(a, b):
    """Whether two rectangles (x, y, width, height) share any pixel."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def run(test, window_manager=False, screen=(1280, 1024)):
    """Runs test(session) with the program given on the command line on a screen of that size;
    prints the closing line."""
    try:
        session = Session(sys.argv[1], window_manager, screen)
    except Exception as e:  # the X server or the window manager did not start: report and fail
        print("FAIL:", e)
        print("0 passed, 1 failed")
        sys.exit(1)
    try:
        test(session)
    except Exception as e:  # report and fail
        for p in session.procs:
            if p.poll() is not None:
                err = p.stderr.read() if p.stderr else ""
                if err:
                    print("program stderr:", err[-2000:])
        print("FAIL:", e)
        if session.wm is not None:
            print(session.wm_logs())
        print("0 passed, 1 failed")
        session.close()
        sys.exit(1)
    session.close()
    print("1 passed, 0 failed")
