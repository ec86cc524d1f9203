"""An Xvfb server of the test's own. Xvfb picks a free display itself (-displayfd) and writes its
number once it accepts connections, so tests running at the same time never share a display and
nobody polls for the server to come up. It does not reset when its last client leaves (a probe
run before the program would otherwise make the program meet a server starting over)."""

import os
import subprocess


def start_xvfb(screen):
    """Starts Xvfb with one screen of `screen` (e.g. "1024x768x24"); returns (process, display)."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        process.kill()
        process.wait()
        raise RuntimeError("Xvfb did not start")
    return process, int(number)
