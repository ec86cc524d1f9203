"""What the user-level tests share: the real velmora on an Xvfb server of the test's own, driven
with xdotool, a screenshot of each step saved in the build tree, and the checks they collect.
A test outside this folder puts it on its path:
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editors")).
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_server import start_xvfb  # noqa: E402

failures = []

# Where the menu bar's titles are on the screen (the window lies at 0,0: no window manager).
MENU_TITLES = {"File": (18, 8), "Edit": (57, 8)}


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)
    return condition


def print_program_errors(work):
    """After a failed check: the end of what velmora printed (velmora.err in `work`)."""
    log = os.path.join(work, "velmora.err")
    if failures and os.path.exists(log):
        print("what the program printed:\n" + open(log, errors="replace").read()[-4000:])


def exit_status(test):
    """The test's exit status: 1 with the number of failed checks, else 0 with `test` passed."""
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print(f"{test} passed")
    return 0


class Session:
    """`probe` (the window probe, or None when the test needs no field places) gives the window
    font's units W and H and the client area's offset."""

    key_pause = 0.15  # seconds after each key, for the program to take it and draw

    def __init__(self, work, velmora, probe, out, prefix, screen="640x480x24"):
        self.work = work
        self.velmora, self.out, self.prefix = velmora, out, prefix
        self.xvfb, self.display = start_xvfb(screen)
        self.env = dict(os.environ, DISPLAY=f":{self.display}", XDG_RUNTIME_DIR=work)
        self.env.pop("QT_QPA_PLATFORM", None)
        if probe:
            probe = subprocess.run([probe], env=self.env, capture_output=True, text=True, check=True)
            height, width, leading, self.client_x, self.client_y = map(int, probe.stdout.split())
            # Zoom program 0 on a 640-pixel screen: no extra width or height.
            self.W = width + 1
            self.H = height + leading
        self.program = None
        self.step = 0

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
        self.xvfb.terminate()
        self.xvfb.wait()

    def xdo(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", k)
            time.sleep(self.key_pause)

    def type(self, text, delay=15):
        self.xdo("type", "--delay", str(delay), text)
        time.sleep(0.3)

    def shot(self, name, again=False):
        """The screen as it is now; `again` replaces the step's last picture."""
        if not again:
            self.step += 1
        path = os.path.join(self.out, f"{self.prefix}_{self.step:02d}_{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def start(self, argument=None):
        self.program = subprocess.Popen([self.velmora] + ([argument] if argument else []), cwd=self.work, env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "velmora.err"), "a"))

    def running(self):
        return self.program is not None and self.program.poll() is None

    def wait_window(self, name, seconds, settle=0.0):
        """The first visible window whose title matches `name`, `settle` seconds after it showed;
        None when none showed in time or the program has ended."""
        end = time.time() + seconds
        while time.time() < end:
            found = self.xdo("search", "--onlyvisible", "--name", name).stdout.split()
            if found:
                time.sleep(settle)
                return found[0]
            if not self.running():
                break
            time.sleep(0.05)
        return None

    def wait_title(self, name, seconds):
        """Whether a window titled `name` shows in time (and is drawn: mapped is not yet drawn)."""
        return self.wait_window(name, seconds, settle=0.3) is not None

    def wait_gone(self, name, seconds, settle=0.0):
        end = time.time() + seconds
        while time.time() < end:
            if not self.xdo("search", "--onlyvisible", "--name", name).stdout.split():
                time.sleep(settle)
                return True
            time.sleep(0.05)
        return False

    def visible_windows(self):
        return len(self.xdo("search", "--onlyvisible", "--class", "velmora").stdout.split())

    def wait_windows(self, count, seconds, settle=0.2):
        """Waits until `count` windows of the program are visible (a dialog opened or closed)."""
        end = time.time() + seconds
        while time.time() < end:
            if self.visible_windows() == count:
                time.sleep(settle)
                return True
            if not self.running():
                break
            time.sleep(0.05)
        return False

    def pass_start_boxes(self, seconds=30):
        """Closes the About box (shown within `seconds`) and, without a MIDI device chosen, the
        message that follows it, each once it is gone, however slow the start; then the main
        window has the keys."""
        check(self.wait_window("^About Velmora$", seconds) is not None, "the About box appears at the start")
        time.sleep(0.3)
        self.xdo("key", "Return")
        check(self.wait_gone("^About Velmora$", 10), "the About box closes")
        if self.wait_window("^Velmora$", 4):
            time.sleep(0.2)
            self.xdo("key", "Return")
            check(self.wait_gone("^Velmora$", 10), "the setup message closes")
        main = self.wait_window("^Velmora - ", 5)
        check(main is not None, "the main window is shown")
        if main:
            self.xdo("windowfocus", main)
        time.sleep(0.5)

    def quit_saving(self, path, seconds=15):
        """Ctrl+Q, Yes to the close question, `path` typed into the save dialog: the program saves
        and ends within `seconds`."""
        alone = self.visible_windows()
        self.xdo("key", "ctrl+q")
        check(self.wait_window("^Velmora$", 5) is not None, "the close question appears")
        time.sleep(0.3)
        self.xdo("key", "Return")  # Yes: save
        time.sleep(1.0)
        check(self.wait_windows(alone + 1, 10), "the save dialog opens")
        self.shot("save_dialog")
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", "10", path)
        self.xdo("key", "Return")
        try:
            self.program.wait(seconds)
        except subprocess.TimeoutExpired:
            self.shot("still_running")
            check(False, "the program ends after saving")

    def quit_without_saving(self, picture=None):
        """Ctrl+Q, No to the close question: the program ends; `picture` names a screenshot of
        the question."""
        self.key("ctrl+q")
        check(self.wait_title("^Velmora$", 5), "the close question appears")
        if picture:
            self.shot(picture)
        self.key("alt+n")
        try:
            self.program.wait(15)
        except subprocess.TimeoutExpired:
            check(False, "the program ends on No")

    def open_menu(self, title):
        """A click on the menu bar's `title` ("File", "Edit"); the menu opens."""
        self.xdo("mousemove", *MENU_TITLES[title])
        self.xdo("click", 1)
        time.sleep(0.6)

    def at(self, x, y):  # the window lies at 0,0: no window manager
        return self.client_x + int(x), self.client_y + int(y)

    def press(self, button, x, y, hold=0.12, to=None):
        """A press of `button` at (x, y), held `hold` seconds; with `to`, the pointer then moves
        there in small steps and the button goes up."""
        self.xdo("mousemove", *self.at(x, y))
        time.sleep(0.05)
        self.xdo("mousedown", button)
        time.sleep(hold)
        if to is not None:
            steps = 8
            for k in range(1, steps + 1):
                self.xdo("mousemove", *self.at(x + (to[0] - x) * k // steps, y + (to[1] - y) * k // steps))
                time.sleep(0.04)
            time.sleep(0.1)
        self.xdo("mouseup", button)
        time.sleep(0.3)
