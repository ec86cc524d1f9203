"""What the editors' user-level tests share: the real velmora on an Xvfb server of the test's own,
driven with xdotool, a screenshot of each step saved in the build tree, and the checks they
collect.
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_server import start_xvfb  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


class Session:
    def __init__(self, work, velmora, probe, out, prefix, screen="640x480x24"):
        self.work = work
        self.velmora, self.out, self.prefix = velmora, out, prefix
        self.xvfb, self.display = start_xvfb(screen)
        self.env = dict(os.environ, DISPLAY=f":{self.display}", XDG_RUNTIME_DIR=work)
        self.env.pop("QT_QPA_PLATFORM", None)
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

    def shot(self, name):
        self.step += 1
        path = os.path.join(self.out, f"{self.prefix}_{self.step:02d}_{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def start(self, argument):
        self.program = subprocess.Popen([self.velmora, argument], cwd=self.work, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.work, "velmora.err"), "w"))

    def wait_window(self, name, seconds):
        end = time.time() + seconds
        while time.time() < end:
            found = self.xdo("search", "--onlyvisible", "--name", name).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        return None

    def pass_start_boxes(self):
        check(self.wait_window("^About Velmora$", 20) is not None, "the About box appears at the start")
        time.sleep(0.3)
        self.xdo("key", "Return")
        # Without a MIDI device chosen the program says so once.
        if self.wait_window("^Velmora$", 2):
            time.sleep(0.2)
            self.xdo("key", "Return")
        check(self.wait_window("^Velmora - ", 5) is not None, "the main window is shown")
        time.sleep(0.5)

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
